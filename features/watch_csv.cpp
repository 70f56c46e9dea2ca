/*
 * Reads the brick's datalog in parts, decodes it, and writes datalogs and live records in one CSV
 * format. An upload arrives as a list of pairs, becomes TDatalogEntry values and collects in a
 * TDatalogReader, which must be called until it returns false. Both kinds of CSV pass through the
 * same CsvLine, so their columns cannot drift apart.
 */
#include "features/watch_csv.h"

#include <QSaveFile>
#include <QVariantList>
#include <algorithm>

namespace {

constexpr int kSizeEntryType = 0xFF;

std::optional<TDatalogEntry> DecodeEntry(const QVariant& item) {
  const QVariantList pair = item.toList();
  if (pair.size() < 2) return std::nullopt;
  TDatalogEntry entry;
  entry.Type = pair[0].toInt();
  // Keeps the low 16 bits as a signed number, so 65535 becomes -1.
  entry.Value = static_cast<int16_t>(pair[1].toInt());
  entry.Source = DatalogSource(entry.Type);
  return entry;
}

}  // namespace

const char* const kCsvHeader = "time_ms,source,number,value\n";

std::optional<TWatchSource> DatalogSource(int type) {
  auto named = [](int source, int number) { return TWatchSource{int16_t(source), int16_t(number)}; };
  if (type >= 0x00 && type <= 0x1F) return named(0, type);
  if (type >= 0x20 && type <= 0x23) return named(1, type - 0x20);
  if (type >= 0x40 && type <= 0x42) return named(9, type - 0x40);
  if (type == 0x80) return named(14, 0);
  return std::nullopt;
}

std::vector<TDatalogEntry> DecodeDatalog(const QVariant& upload) {
  std::vector<TDatalogEntry> entries;
  for (const QVariant& item : upload.toList()) {
    const std::optional<TDatalogEntry> entry = DecodeEntry(item);
    if (entry && entry->Type != kSizeEntryType) entries.push_back(*entry);
  }
  return entries;
}

bool TDatalogReader::ReadNext(TSpirit& spirit) {
  if (!Started) {
    Started = true;
    const QVariantList head = spirit.UploadDatalog(0, 1).toList();
    const std::optional<TDatalogEntry> size = head.isEmpty() ? std::nullopt : DecodeEntry(head[0]);
    // The size counts the size entry itself.
    Size = size && size->Type == kSizeEntryType ? std::max(0, size->Value - 1) : 0;
    return Size > 0;
  }
  // Entry 0 is the size entry, so the log itself starts at 1. With 120 entries the calls ask for
  // 50 from 1, 50 from 51 and 20 from 101.
  const int from = 1 + static_cast<int>(Entries.size());
  const int count = std::min(kEntriesPerPart, Size - static_cast<int>(Entries.size()));
  // Makes a further call after the end, or on an empty log, return without asking the brick.
  if (count <= 0) return false;
  // If this throws, Entries is still unchanged and the next call asks for the same part again.
  const std::vector<TDatalogEntry> part = DecodeDatalog(spirit.UploadDatalog(int16_t(from), int16_t(count)));
  Entries.insert(Entries.end(), part.begin(), part.end());
  // A brick that sends fewer entries than it announced has no more to send.
  return static_cast<int>(part.size()) == count && static_cast<int>(Entries.size()) < Size;
}

std::vector<TDatalogEntry> UploadWholeDatalog(TSpirit& spirit) {
  TDatalogReader reader;
  while (reader.ReadNext(spirit)) {
  }
  return reader.Entries;
}

QByteArray CsvLine(std::optional<int64_t> timeMs, std::optional<TWatchSource> source, int number,
                   std::optional<int16_t> value) {
  QByteArray line;
  if (timeMs) line += QByteArray::number(qint64(*timeMs));
  line += ',';
  if (source) line += QByteArray::number(source->Source);
  line += ',' + QByteArray::number(number) + ',';
  if (value) line += QByteArray::number(*value);
  return line + '\n';
}

QByteArray CsvLine(TWatchSource source, const TWatchSample& sample) {
  return CsvLine(sample.TimeMs, source, source.Number,
                 sample.Arrived ? std::optional<int16_t>(sample.Value) : std::nullopt);
}

QByteArray RecordCsv(const TWatchRecord& record) {
  struct TRow {
    int64_t TimeMs;
    size_t Line;
    QByteArray Text;
  };
  std::vector<TRow> rows;
  for (size_t i = 0; i < record.Lines.size(); ++i)
    for (const TWatchSample& sample : record.Lines[i].Samples)
      rows.push_back({sample.TimeMs, i, CsvLine(record.Lines[i].Source, sample)});
  // The line index settles equal times between lines; the stable sort keeps samples of one line
  // with equal times in the order they were recorded.
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
    return a.TimeMs != b.TimeMs ? a.TimeMs < b.TimeMs : a.Line < b.Line;
  });
  QByteArray csv = kCsvHeader;
  for (const TRow& row : rows) csv += row.Text;
  return csv;
}

// An entry whose type names no source leaves the source field empty and puts the type byte in the
// number field, so type 0x50 with value 7 gives ",,80,7".
QByteArray DatalogCsv(const std::vector<TDatalogEntry>& entries) {
  QByteArray csv = kCsvHeader;
  for (const TDatalogEntry& entry : entries)
    csv += CsvLine(std::nullopt, entry.Source, entry.Source ? entry.Source->Number : entry.Type, entry.Value);
  return csv;
}

QString SaveCsv(const QString& path, const QByteArray& csv) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return "Cannot create file " + path + ": " + file.errorString();
  // A short write skips commit, and QSaveFile then discards its temporary file, leaving an
  // existing file at the path as it was.
  if (file.write(csv) != csv.size() || !file.commit()) return "Cannot create file " + path + ": " + file.errorString();
  return {};
}
