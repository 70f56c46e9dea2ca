#pragma once
// The brick's datalog read and decoded, and both the live record and a datalog as CSV: one line
// per value with the time in ms, the source number, the number and the value. A value that did
// not arrive has an empty value field; a datalog entry has an empty time, the brick logging none.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "link/spirit.h"
#include "features/watch_sampler.h"

struct TDatalogEntry {
  int Type = 0;                        // the entry's type byte as the brick stores it
  std::optional<TWatchSource> Source;  // what the type names; none for a type the brick does not define
  int16_t Value = 0;
};

// The source a datalog type byte names: 0x00-0x1F variable, 0x20-0x23 timer, 0x40-0x42 sensor
// value, 0x80 the watch. The size entry (0xFF) and anything else name none.
std::optional<TWatchSource> DatalogSource(int type);
// The entries of an upload (a list of [type, value] pairs), the size entry left out.
std::vector<TDatalogEntry> DecodeDatalog(const QVariant& upload);
// Reads the brick's datalog a part at a time, so that a window stays usable between the parts
// (a full datalog takes more than a minute at 2400 baud). Each call raises TSpiritError when the
// brick does not answer.
class TDatalogReader {
 public:
  static constexpr int kEntriesPerPart = 50;

  // The first call reads the size entry, each later one the next entries; true while more remain.
  bool ReadNext(TSpirit& spirit);
  int Total() const { return Size; }  // entries in the log, the size entry not counted
  std::vector<TDatalogEntry> Entries;  // read so far

 private:
  bool Started = false;
  int Size = 0;
};

// The whole datalog at once; empty when the brick holds none.
std::vector<TDatalogEntry> UploadWholeDatalog(TSpirit& spirit);

extern const char* const kCsvHeader;  // "time_ms,source,number,value\n"
// One CSV line, its line break included.
QByteArray CsvLine(std::optional<int64_t> timeMs, std::optional<TWatchSource> source, int number,
                   std::optional<int16_t> value);
QByteArray CsvLine(TWatchSource source, const TWatchSample& sample);
// The whole live record in time order (lines in their order at equal times), with its header.
QByteArray RecordCsv(const TWatchRecord& record);
// A datalog in the brick's order, with its header.
QByteArray DatalogCsv(const std::vector<TDatalogEntry>& entries);

// Writes the whole file or nothing (a copy beside it replaces it at the end); the error text, or
// empty on success.
QString SaveCsv(const QString& path, const QByteArray& csv);
