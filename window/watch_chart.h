#pragma once
// The watch window's picture: each value a line over time (or over the datalog's entries), its
// name and current value beside it in the line's colour. A gap in the data breaks the line; no
// point is drawn where nothing arrived.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

#include "features/watch_lines.h"


class TWatchChart : public QWidget {
  Q_OBJECT

 public:
  // xUnit labels the horizontal axis ("s", "entry"); its grid steps are never below xSmallestStep
  // (1 for whole entries, 0 for none).
  explicit TWatchChart(const QString& xUnit, double xSmallestStep = 0, QWidget* parent = nullptr);

  void SetLines(std::vector<TChartLine> lines);
  const std::vector<TChartLine>& Lines() const { return Shown; }
  // The value axis's labels, bottom to top, as drawn: whole units, each once.
  QStringList ValueLabels() const;
  // The colour of the line at this index (16 colours, then again from the first).
  static QColor LineColour(size_t index);
  // The pen of the line at this index: solid, then dashed, dotted, dash-dotted, and again.
  static Qt::PenStyle LineStyle(size_t index);
  // Where the horizontal axis's unit is written, and the labels of that axis as drawn.
  QRectF UnitPlace(const QRectF& area) const;
  std::vector<std::pair<QRectF, QString>> TimeLabels() const;
  QRectF PlotArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int LegendWidth() const;
  void DrawGrid(class QPainter& painter, const QRectF& area) const;
  void DrawLines(QPainter& painter, const QRectF& area) const;
  void DrawLegend(QPainter& painter) const;

  QString XUnit;
  double XSmallestStep = 0;  // the horizontal grid's smallest step
  std::vector<TChartLine> Shown;
  QRectF Bounds;  // of every point shown: x left to right, y bottom to top
};
