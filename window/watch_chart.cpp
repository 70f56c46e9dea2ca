#include "window/watch_chart.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sixteen colours that stay apart from each other on white, each at a contrast of 3:1 or more
// against it, so that the legend's names read.
constexpr std::array<QRgb, 16> Palette{
    0x1f77b4, 0xd62728, 0x2ca02c, 0xc05a00, 0x9467bd, 0x8c564b, 0xb0388f, 0x0a8ea0,
    0x737373, 0x6b8e00, 0x000080, 0x800000, 0x008080, 0x808000, 0xc000c0, 0x000000,
};
// A line drawn over another of the same values leaves the one below seen through its gaps.
constexpr std::array<Qt::PenStyle, 4> LineStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
constexpr int kLegendWidth = 180;  // names and current values, left of the plot, on a wide chart
constexpr int kAxisWidth = 48;     // the value labels
constexpr int kMargin = 10;
constexpr int kXLabelHeight = 22;
constexpr int kGridSteps = 5;

// Grid values at a round step (1, 2 or 5 times a power of ten, never below smallest), about
// kGridSteps of them.
struct TTicks {
  std::vector<double> At;
  double Step = 1;
};
TTicks RoundTicks(double low, double high, double smallest) {
  const double rough = (high - low) / kGridSteps;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  for (double factor : {1.0, 2.0, 5.0})
    if (rough <= factor * power) {
      step = factor * power;
      break;
    }
  TTicks ticks{{}, std::max(step, smallest)};
  for (double at = std::ceil(low / ticks.Step) * ticks.Step; at <= high + ticks.Step * 1e-9; at += ticks.Step)
    ticks.At.push_back(at);
  return ticks;
}

// As many decimals as the step needs, so that no two labels read the same.
QString AxisText(double value, double step) {
  if (std::abs(value) < step * 1e-9) value = 0;  // never "-0"
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return QString::number(value, 'f', decimals);
}

QRectF BoundsOf(const std::vector<TChartLine>& lines) {
  double left = 0, right = 0, bottom = 0, top = 0;
  bool any = false;
  for (const TChartLine& line : lines)
    for (const auto& stroke : line.Strokes)
      for (const QPointF& p : stroke) {
        if (!any) left = right = p.x(), bottom = top = p.y();
        any = true;
        left = std::min(left, p.x()), right = std::max(right, p.x());
        bottom = std::min(bottom, p.y()), top = std::max(top, p.y());
      }
  if (right - left < 1) right = left + 1;
  if (top - bottom < 2) bottom -= 1, top += 1;
  const double pad = (top - bottom) * 0.05;
  return QRectF(QPointF(left, bottom - pad), QPointF(right, top + pad));
}

// The stroke on the screen with at most four points per pixel column (its first, lowest, highest
// and last there): the picture stays the same and a five-minute record draws in a few ms.
template <class TMap>
void Decimate(const std::vector<QPointF>& stroke, TMap map, std::vector<QPointF>& out) {
  out.clear();
  long column = 0;
  QPointF first, low, high, last;
  auto flush = [&] {
    out.push_back(first);
    const bool lowFirst = low.x() <= high.x();
    for (const QPointF& q : {lowFirst ? low : high, lowFirst ? high : low, last})
      if (q != out.back()) out.push_back(q);
  };
  for (size_t i = 0; i < stroke.size(); ++i) {
    const QPointF q = map(stroke[i]);
    const long c = std::lround(std::floor(q.x()));
    if (i > 0 && c == column) {
      last = q;
      if (q.y() < low.y()) low = q;
      if (q.y() > high.y()) high = q;
      continue;
    }
    if (i > 0) flush();
    column = c;
    first = low = high = last = q;
  }
  if (!stroke.empty()) flush();
}

}  // namespace

TWatchChart::TWatchChart(const QString& xUnit, double xSmallestStep, QWidget* parent)
    : QWidget(parent), XUnit(xUnit), XSmallestStep(xSmallestStep) {
  // Small enough to share a small screen with the list beside it; the axes and the lines scale.
  setMinimumSize(200, 120);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TWatchChart::LineColour(size_t index) { return QColor(Palette[index % Palette.size()]); }

void TWatchChart::SetLines(std::vector<TChartLine> lines) {
  Shown = std::move(lines);
  Bounds = BoundsOf(Shown);
  update();
}

// The unit of the horizontal axis, at its right end below the plot.
QRectF TWatchChart::UnitPlace(const QRectF& area) const {
  const double w = QFontMetrics(font()).horizontalAdvance(XUnit) + 4;
  return QRectF(area.right() + kMargin - w, area.bottom() + 2, w, kXLabelHeight);
}

// A label that would run into the unit, the label before it or off the chart is left out; its
// grid line stays.
std::vector<std::pair<QRectF, QString>> TWatchChart::TimeLabels() const {
  const QRectF area = PlotArea(), unit = UnitPlace(area);
  const TTicks times = RoundTicks(Bounds.left(), Bounds.right(), XSmallestStep);
  std::vector<std::pair<QRectF, QString>> labels;
  for (double at : times.At) {
    const double x = area.left() + (at - Bounds.left()) / Bounds.width() * area.width();
    const QString text = AxisText(at, times.Step);
    const double w = QFontMetrics(font()).horizontalAdvance(text) + 4;
    const QRectF place(x - w / 2, area.bottom() + 2, w, kXLabelHeight);
    if (place.intersects(unit) || place.right() > width() || (!labels.empty() && place.intersects(labels.back().first)))
      continue;
    labels.emplace_back(place, text);
  }
  return labels;
}

// The brick's values are whole numbers: so are the value axis's steps.
QStringList TWatchChart::ValueLabels() const {
  const TTicks values = RoundTicks(Bounds.top(), Bounds.bottom(), 1);
  QStringList labels;
  for (double value : values.At) labels << AxisText(value, values.Step);
  return labels;
}

// The legend gives up width on a narrow chart, so that the plot keeps more than half of it.
int TWatchChart::LegendWidth() const { return std::min(kLegendWidth, width() / 4); }

QRectF TWatchChart::PlotArea() const {
  return QRectF(LegendWidth() + kAxisWidth, kMargin, width() - LegendWidth() - kAxisWidth - kMargin,
                height() - 2 * kMargin - kXLabelHeight);
}

Qt::PenStyle TWatchChart::LineStyle(size_t index) { return LineStyles[index % LineStyles.size()]; }

void TWatchChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRectF area = PlotArea();
  DrawGrid(painter, area);
  DrawLines(painter, area);
  DrawLegend(painter);
}

void TWatchChart::DrawGrid(QPainter& painter, const QRectF& area) const {
  const QFontMetrics metrics(font());
  const QColor grid(0xdd, 0xdd, 0xdd);
  const TTicks values = RoundTicks(Bounds.top(), Bounds.bottom(), 1);
  const QStringList labels = ValueLabels();
  for (size_t i = 0; i < values.At.size(); ++i) {
    const double y = area.bottom() - (values.At[i] - Bounds.top()) / Bounds.height() * area.height();
    painter.setPen(grid);
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter.setPen(Qt::darkGray);
    painter.drawText(QRectF(area.left() - kAxisWidth, y - 8, kAxisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                     labels[qsizetype(i)]);
  }
  const TTicks times = RoundTicks(Bounds.left(), Bounds.right(), XSmallestStep);
  for (double at : times.At) {
    const double x = area.left() + (at - Bounds.left()) / Bounds.width() * area.width();
    painter.setPen(grid);
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
  painter.setPen(Qt::darkGray);
  for (const auto& [place, text] : TimeLabels()) painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop, text);
  painter.drawText(UnitPlace(area), Qt::AlignRight | Qt::AlignTop, XUnit);
  painter.setPen(Qt::gray);
  painter.drawRect(area);
}

void TWatchChart::DrawLines(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setClipRect(area.adjusted(-2, -2, 2, 2));
  painter.setRenderHint(QPainter::Antialiasing);
  const double sx = area.width() / Bounds.width(), sy = area.height() / Bounds.height();
  std::vector<QPointF> mapped;
  for (size_t i = 0; i < Shown.size(); ++i) {
    const QColor colour = LineColour(i);
    for (const auto& stroke : Shown[i].Strokes) {
      Decimate(stroke, [&](const QPointF& p) {
        return QPointF(area.left() + (p.x() - Bounds.left()) * sx, area.bottom() - (p.y() - Bounds.top()) * sy);
      }, mapped);
      if (mapped.size() == 1) {  // a lone value between two gaps
        painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(mapped.front());
      } else {
        // A cosmetic pen: the raster engine draws it without stroking a path.
        painter.setPen(QPen(colour, 1, LineStyle(i)));
        painter.drawPolyline(mapped.data(), static_cast<int>(mapped.size()));
      }
    }
  }
  painter.restore();
}

void TWatchChart::DrawLegend(QPainter& painter) const {
  const QFontMetrics metrics(font());
  const int row = metrics.height() + 2;
  if (Shown.empty()) {
    painter.setPen(Qt::darkGray);
    painter.drawText(PlotArea(), Qt::AlignCenter, "Nothing to show yet");
    return;
  }
  for (size_t i = 0; i < Shown.size(); ++i) {
    const QRectF line(kMargin, kMargin + row * double(i), LegendWidth() - 2 * kMargin, row);
    painter.fillRect(QRectF(line.left(), line.center().y() - 4, 8, 8), LineColour(i));
    painter.setPen(LineColour(i));
    const int value = metrics.horizontalAdvance(Shown[i].Current) + 6;
    const QString name = metrics.elidedText(Shown[i].Name, Qt::ElideRight, int(line.width()) - 12 - value);
    painter.drawText(line.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.setPen(Qt::black);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, Shown[i].Current);
  }
}
