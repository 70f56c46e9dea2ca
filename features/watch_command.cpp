/*
 * Runs the watch and datalog commands against a driver it is given, with data going to one stream
 * and messages to another. Arguments are parsed completely before the brick is asked for anything.
 * The watch then loops: reopen a lost port, let the sampler take its step, report changes, sleep
 * for as long as the sampler says. Samples come back through a callback that writes CSV lines and
 * counts the arrivals, and that count helps to decide the exit code.
 */
#include "features/watch_command.h"

#include <QThread>
#include <algorithm>
#include <cmath>

#include "language/identifier_tables.h"
#include "features/watch_csv.h"

namespace {

const char* const WatchUsage = "usage: watch SOURCE:NUMBER... [--interval MS] [--duration S]\n";
const char* const DatalogUsage = "usage: datalog [--csv]\n";

struct TWatchArguments {
  std::vector<TWatchSource> Sources;
  int IntervalMs = kDefaultWatchInterval;
  // Unset means that the watch has no end of its own.
  std::optional<int64_t> DurationMs;
};

std::optional<int16_t> SourceNumber(const QString& text) {
  bool whole = false;
  const int number = text.toInt(&whole);
  // A whole number outside 0 to 15 is refused here and not tried as a name.
  if (whole) return number >= 0 && number <= 15 ? std::optional<int16_t>(number) : std::nullopt;
  const auto names = IdentifierEntries(icSources);
  // The position in the table is the source's number, so the order of the entries matters.
  for (size_t i = 0; i < names.size(); ++i)
    if (text.compare(QLatin1String(names[i].data(), qsizetype(names[i].size())), Qt::CaseInsensitive) == 0)
      return static_cast<int16_t>(i);
  return std::nullopt;
}

QString ValuesText(size_t count) { return count == 1 ? QString("1 value") : QString::number(count) + " values"; }

// "--name VALUE" or "--name=VALUE"; advances over the value.
std::optional<QString> OptionValue(const QStringList& args, qsizetype& at, const QString& name) {
  const QString& word = args[at];
  // "--interval=500" holds its value in the same word, so at stays put; "--interval 500" moves it
  // on by one. A name with nothing after it, or a longer word such as "--intervals", gives
  // nullopt.
  if (word.startsWith(name + "=")) return word.mid(name.size() + 1);
  if (word != name || at + 1 >= args.size()) return std::nullopt;
  return args[++at];
}

// Returns the complaint, or an empty string when all is well. After a complaint parsed may be half
// filled and must not be used.
QString ParseWatchArguments(const QStringList& args, TWatchArguments& parsed) {
  for (qsizetype at = 0; at < args.size(); ++at) {
    const QString& word = args[at];
    if (word.startsWith("--interval")) {
      bool whole = false;
      const std::optional<QString> value = OptionValue(args, at, "--interval");
      parsed.IntervalMs = value ? value->toInt(&whole) : 0;
      // whole stays false when the value is missing, so that case is refused here too.
      if (!whole || parsed.IntervalMs < 1) return "--interval takes a whole number of ms";
    } else if (word.startsWith("--duration")) {
      bool number = false;
      const std::optional<QString> value = OptionValue(args, at, "--duration");
      const double seconds = value ? value->toDouble(&number) : 0;
      // Written as !(seconds > 0) so that NaN is refused as well. The cap of 1e9 seconds makes at
      // most 1e12 ms, which fits the int64_t below.
      if (!number || !(seconds > 0) || seconds > 1e9) return "--duration takes a number of seconds above 0";
      parsed.DurationMs = static_cast<int64_t>(std::llround(seconds * 1000));
    } else if (const std::optional<TWatchSource> source = ParseWatchSource(word)) {
      // A value named twice is kept once, so it does not count twice towards the shortest
      // interval.
      if (std::find(parsed.Sources.begin(), parsed.Sources.end(), *source) == parsed.Sources.end())
        parsed.Sources.push_back(*source);
    } else {
      return "'" + word + "' is neither a value to watch nor an option";
    }
  }
  if (parsed.Sources.empty()) return "name at least one value to watch";
  // Comes after the loop because it depends on the number of sources, and the options may stand
  // before or after them.
  const int shortest = MinimumWatchInterval(static_cast<int>(parsed.Sources.size()));
  if (parsed.IntervalMs < shortest)
    return QStringLiteral("an interval of %1 ms is shorter than the line allows for %2 (%3 ms)")
        .arg(parsed.IntervalMs).arg(ValuesText(parsed.Sources.size())).arg(shortest);
  return {};
}

void ReportSilence(const TWatchSampler& sampler, bool& wasSilent, QTextStream& err) {
  // Speaks on a change only, so a long silence gives one line and not one per round.
  if (sampler.Silent() == wasSilent) return;
  wasSilent = sampler.Silent();
  if (wasSilent)
    err << "the RCX stopped answering (" << sampler.SilenceReason() << "); still asking\n";
  else
    err << "the RCX answers again\n";
  err.flush();
}

// Once, when the measured round trip of a poll makes the rounds longer than asked.
void ReportInterval(const TWatchSampler& sampler, int asked, bool& told, QTextStream& err) {
  if (told || sampler.Interval() <= asked) return;
  told = true;
  err << "one poll takes " << sampler.RoundTripMs() << " ms: " << ValuesText(sampler.Sources().size())
      << " every " << sampler.Interval() << " ms\n";
  err.flush();
}

// A device that went away mid-watch (an adapter pulled out, a simulator restarted) is opened again
// once it is back, as the window's link test reopens it; the rounds then find the brick again.
class TPortWatch {
 public:
  void Step(TSpirit& spirit, QTextStream& err) {
    if (spirit.PortOpen()) return;
    // Set before the attempt, so it stays true when the port cannot be opened and the end of the
    // watch can tell.
    Gone = true;
    if (!spirit.OpenPort()) return;
    Gone = false;
    err << "the tower's port is back and open again\n";
    err.flush();
  }
  bool Gone = false;  // the port is closed since its device went away
};

}  // namespace

std::optional<TWatchSource> ParseWatchSource(const QString& argument) {
  // Exactly one colon is accepted: "9:0" is source 9, number 0, and is returned if IsWatchable
  // agrees.
  const QStringList parts = argument.split(u':');
  if (parts.size() != 2) return std::nullopt;
  const std::optional<int16_t> source = SourceNumber(parts[0].trimmed());
  bool whole = false;
  const int number = parts[1].trimmed().toInt(&whole);
  if (!source || !whole || number < 0 || number > 255) return std::nullopt;
  const TWatchSource named{*source, static_cast<int16_t>(number)};
  return IsWatchable(named) ? std::optional(named) : std::nullopt;
}

QString WatchArgumentsError(const QStringList& args) {
  TWatchArguments parsed;
  return ParseWatchArguments(args, parsed);
}

int RunWatchCommand(TSpirit& spirit, const QStringList& args, QTextStream& out, QTextStream& err) {
  TWatchArguments parsed;
  if (const QString wrong = ParseWatchArguments(args, parsed); !wrong.isEmpty()) {
    err << wrong << "\n" << WatchUsage;
    err.flush();
    return kWatchUsage;
  }
  TWatchSampler sampler;
  sampler.SetSources(parsed.Sources);
  sampler.SetInterval(parsed.IntervalMs);
  int arrived = 0;
  sampler.OnSample = [&](TWatchSource source, const TWatchSample& sample) {
    out << CsvLine(source, sample);
    // Flushed line by line, so a reader at the other end of a pipe sees each sample as it comes.
    out.flush();
    arrived += sample.Arrived ? 1 : 0;
  };
  out << kCsvHeader;
  bool wasSilent = false, toldInterval = false;
  TPortWatch port;
  while (!parsed.DurationMs || sampler.NowMs() < *parsed.DurationMs) {
    // Before the sampler's step, so that a port that is back serves this same round.
    port.Step(spirit, err);
    int64_t wait = sampler.Step(spirit);
    ReportSilence(sampler, wasSilent, err);
    ReportInterval(sampler, parsed.IntervalMs, toldInterval, err);
    // The last sleep is cut to what remains: with 300 ms left, a wait of 1000 becomes 300. The
    // result can be 0 or less, hence the test before sleeping.
    if (parsed.DurationMs) wait = std::min(wait, *parsed.DurationMs - sampler.NowMs());
    if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
  }
  out.flush();
  // Takes precedence over the count: a port still gone at the end gives kWatchNoBrick even if
  // samples arrived earlier.
  if (port.Gone) {
    err << "the tower's port did not come back within the watch: " << spirit.PortDiagnostic() << "\n";
    err.flush();
    return kWatchNoBrick;
  }
  return arrived > 0 ? kWatchDone : kWatchNoBrick;
}

int RunDatalogCommand(TSpirit& spirit, const QStringList& args, QTextStream& out, QTextStream& err) {
  const bool csv = args == QStringList{"--csv"};
  if (!csv && !args.isEmpty()) {
    err << "'" << args.join(' ') << "' is not an option\n" << DatalogUsage;
    err.flush();
    return kWatchUsage;
  }
  std::vector<TDatalogEntry> entries;
  try {
    // The upload finishes before anything is printed, so a failure leaves no partial list in out.
    entries = UploadWholeDatalog(spirit);
  } catch (const TSpiritError& error) {
    err << "the RCX did not answer: " << QString::fromUtf8(error.what()) << "\n";
    err.flush();
    return kWatchNoBrick;
  }
  // Goes to err to keep out for data alone; an empty datalog still ends in kWatchDone.
  if (entries.empty()) err << "the RCX holds no datalog entries\n";
  if (csv) {
    out << DatalogCsv(entries);
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      const TDatalogEntry& entry = entries[i];
      // An entry that has no source is shown by its bare type number.
      const QString name = entry.Source ? WatchSourceName(*entry.Source) : QStringLiteral("type %1").arg(entry.Type);
      out << (i + 1) << ". " << name << " = " << entry.Value << "\n";
    }
  }
  out.flush();
  err.flush();
  return kWatchDone;
}
