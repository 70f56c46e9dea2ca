// The watch window's chart drawn offscreen: the axis's labels against its unit at every width,
// two lines of the same values both seen, the legend's colours against the white ground, and the
// timers named by the numbers the commands use.
#include <QImage>
#include <QTest>

#include "features/watch_sampler.h"
#include "window/watch_chart.h"

namespace {

double Luminance(QColor colour) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

TChartLine Line(const QString& name, double from, double to, double value) {
  std::vector<QPointF> points;
  for (double x = from; x <= to; x += (to - from) / 50) points.emplace_back(x, value + (x > to / 2 ? 3 : 0));
  return {name, QString::number(value), {points}};
}

// Pixels where the colour's strongest channel leads the others clearly: the line's own, or the
// line blended into the white ground by antialiasing.
int PixelsLeaning(const QImage& picture, int channel) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor seen(picture.pixel(x, y));
      const int rgb[3] = {seen.red(), seen.green(), seen.blue()};
      if (rgb[channel] > rgb[(channel + 1) % 3] + 20 && rgb[channel] > rgb[(channel + 2) % 3] + 20) ++count;
    }
  return count;
}

}  // namespace

class TstWatchChart : public QObject {
  Q_OBJECT

 private slots:
  void timeLabelsNeverRunIntoTheUnit_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("seconds");
    for (const char* unit : {"s", "entry"})
      for (int width : {200, 260, 330, 480, 900})
        for (double seconds : {0.9, 7.0, 95.0, 1234.5})
          QTest::newRow(qPrintable(QString("%1 px, %2 %3").arg(width).arg(seconds).arg(unit)))
              << QString(unit) << width << seconds;
  }

  void timeLabelsNeverRunIntoTheUnit() {
    QFETCH(QString, unit);
    QFETCH(int, width);
    QFETCH(double, seconds);
    TWatchChart chart(unit, unit == "entry" ? 1 : 0);
    chart.resize(width, 200);
    chart.SetLines({Line("Variable 0", 0, seconds, 10)});
    const QRectF unitPlace = chart.UnitPlace(chart.PlotArea());
    QVERIFY(chart.rect().contains(unitPlace.toAlignedRect()));
    const auto labels = chart.TimeLabels();
    QVERIFY(!labels.empty());
    for (size_t i = 0; i < labels.size(); ++i) {
      QVERIFY2(!labels[i].first.intersects(unitPlace), qPrintable(labels[i].second));
      QVERIFY(labels[i].first.right() <= width);
      if (i > 0) QVERIFY(!labels[i].first.intersects(labels[i - 1].first));
    }
    QVERIFY(chart.PlotArea().width() > width / 3);
  }

  // The second of two lines with the same values is dashed: the first shows through its gaps.
  void twoLinesOfTheSameValuesAreBothSeen() {
    TWatchChart chart("s");
    chart.resize(480, 240);
    chart.SetLines({Line("Timer 0 (timer_1)", 0, 10, 5), Line("Variable 3", 0, 10, 5)});
    QVERIFY(TWatchChart::LineStyle(0) != TWatchChart::LineStyle(1));
    const QImage picture = chart.grab(chart.PlotArea().toAlignedRect()).toImage();
    QCOMPARE(TWatchChart::LineColour(0).blue() > 150 && TWatchChart::LineColour(1).red() > 150, true);
    QVERIFY2(PixelsLeaning(picture, 2) > 40, "the first line is hidden under the second");
    QVERIFY(PixelsLeaning(picture, 0) > 40);
  }

  void legendColoursReadOnTheWhiteGround() {
    QSet<QRgb> seen;
    for (size_t i = 0; i < 16; ++i) {
      const QColor colour = TWatchChart::LineColour(i);
      const double contrast = 1.05 / (Luminance(colour) + 0.05);
      QVERIFY2(contrast >= 3.0, qPrintable(QString("%1: %2").arg(colour.name()).arg(contrast)));
      seen << colour.rgb();
    }
    QCOMPARE(seen.size(), 16);
  }

  // The commands number the timers 0 to 3 (TIMER 0..3, timer_1 standing for 0).
  void timersCarryTheCommandsNumbers() {
    for (int16_t n = 0; n < 4; ++n)
      QCOMPARE(WatchSourceName({1, n}), QString("Timer %1 (timer_%2)").arg(n).arg(n + 1));
  }
};

QTEST_MAIN(TstWatchChart)
#include "tst_watch_chart.moc"
