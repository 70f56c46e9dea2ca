#pragma once
// The watch's records as the lines a chart draws: the live record's samples of each value as runs
// of joined points (a gap or a pause ends a run), and the datalog's entries one line per source,
// over their places in the log.

#include <QPointF>
#include <QString>
#include <vector>

#include "features/watch_csv.h"
#include "features/watch_sampler.h"

struct TChartLine {
  QString Name;
  QString Current;                            // shown beside the name
  std::vector<std::vector<QPointF>> Strokes;  // runs of joined points, a gap between two runs
};

// One value of the live record, seconds across; its current value is the last one that arrived,
// or a dash when the last sample was a gap (none: no sample yet).
TChartLine LiveLine(TWatchSource source, const TWatchLine* record);
// The ticked values of the live record, in the order given.
std::vector<TChartLine> LiveLines(const std::vector<TWatchSource>& sources, const TWatchRecord& record);
// One line per source in the datalog, in the order each first appears, over the entries' places.
std::vector<TChartLine> DatalogLines(const std::vector<TDatalogEntry>& datalog);
