#pragma once
// The brick's memory at a glance: one bar across the whole program memory, a part per slot in its
// own colour, the datalog after them, and the free bytes left plain.

#include <QWidget>
#include <optional>

#include "link/memory_map.h"

class TMemoryBar : public QWidget {
  Q_OBJECT

 public:
  explicit TMemoryBar(QWidget* parent = nullptr);

  void ShowMap(const std::optional<TBrickMemoryMap>& map);
  const std::optional<TBrickMemoryMap>& Map() const { return Shown; }
  // The part of the bar the used bytes fill, 0 to 1.
  double UsedShare() const;

  QSize sizeHint() const override { return {420, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<TBrickMemoryMap> Shown;
};
