/*
 * Turns sampled or logged brick values into chart lines. LiveLine walks one value's samples and
 * starts a new stroke after a gap or a pause, while DatalogLines sorts the entries by source in
 * one pass and joins each source's entries in a single stroke. Neither changes the record it
 * reads.
 */
#include "features/watch_lines.h"

#include <map>

namespace {

const QString NotKnown = QStringLiteral("\u2014");  // no value arrived last

}  // namespace

TChartLine LiveLine(TWatchSource source, const TWatchLine* record) {
  TChartLine line{WatchSourceName(source), NotKnown, {}};
  if (!record) return line;
  bool joined = false;
  for (const TWatchSample& sample : record->Samples) {
    if (!sample.Arrived) {
      joined = false;
      continue;
    }
    if (!joined || sample.AfterPause) line.Strokes.emplace_back();
    line.Strokes.back().emplace_back(sample.TimeMs / 1000.0, sample.Value);
    joined = true;
  }
  if (!record->Samples.empty() && record->Samples.back().Arrived)
    line.Current = QString::number(record->Samples.back().Value);
  return line;
}

std::vector<TChartLine> LiveLines(const std::vector<TWatchSource>& sources, const TWatchRecord& record) {
  std::vector<TChartLine> lines;
  for (TWatchSource source : sources) lines.push_back(LiveLine(source, record.Line(source)));
  return lines;
}

// An entry of a type the brick does not define gets a line of its own per type.
std::vector<TChartLine> DatalogLines(const std::vector<TDatalogEntry>& datalog) {
  std::vector<TChartLine> lines;
  std::map<int, size_t> lineOf;  // source key or -type to line index
  for (size_t i = 0; i < datalog.size(); ++i) {
    const TDatalogEntry& entry = datalog[i];
    // Sensor value 1 gives 9 * 256 + 1 = 2305, while type 80 without a source gives -81, so
    // unknown types stay below zero.
    const int key = entry.Source ? entry.Source->Source * 256 + entry.Source->Number : -entry.Type - 1;
    auto [at, added] = lineOf.try_emplace(key, lines.size());
    if (added) {
      const QString name = entry.Source ? WatchSourceName(*entry.Source) : QStringLiteral("Type %1").arg(entry.Type);
      // The line starts with one empty stroke, so front() below has something to append to.
      lines.push_back({name, {}, {{}}});
    }
    lines[at->second].Strokes.front().emplace_back(double(i + 1), entry.Value);
    lines[at->second].Current = QString::number(entry.Value);
  }
  return lines;
}
