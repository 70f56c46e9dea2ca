#include "window/memory_bar.h"

#include <QPainter>
#include <array>

#include "features/memory_table.h"

namespace {

// Slots 1 to 5, then the datalog.
constexpr std::array<QRgb, TBrickMemoryMap::kSlots + 1> kColours = {0x1f77b4, 0xff7f0e, 0x2ca02c,
                                                                    0xd62728, 0x9467bd, 0x8c8c8c};

}  // namespace

TMemoryBar::TMemoryBar(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TMemoryBar::ShowMap(const std::optional<TBrickMemoryMap>& map) {
  Shown = map;
  update();
}

double TMemoryBar::UsedShare() const {
  if (!Shown || Shown->TotalBytes() <= 0) return 0;
  return 1.0 - double(Shown->FreeBytes()) / Shown->TotalBytes();
}

void TMemoryBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(frame, palette().base());
  if (Shown && Shown->TotalBytes() > 0) {
    const double scale = double(frame.width()) / Shown->TotalBytes();
    double x = frame.left();
    auto part = [&](int bytes, QRgb colour) {
      const double width = bytes * scale;
      painter.fillRect(QRectF(x, frame.top(), width, frame.height()), QColor(colour));
      x += width;
    };
    for (int slot = 0; slot < TBrickMemoryMap::kSlots; ++slot) part(Shown->SlotBytes(slot), kColours[size_t(slot)]);
    part(Shown->DatalogBytes(), kColours.back());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(frame, Qt::AlignCenter, FreeText(*Shown));
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame);
}
