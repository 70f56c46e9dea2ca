#include "cli/cli_trace.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <array>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_messages.h"
#include "cli/program_check.h"
#include "document/program_document.h"
#include "features/debug_client.h"
#include "features/statement_map.h"

namespace {

constexpr double kDefaultSeconds = 10, kMostSeconds = 86400;
constexpr int kReadMs = 50;

// The program editor's lines, to tell a statement's place and text; a line break counts two, as
// the check counts it.
struct TEditorText {
  QStringList Lines;
  QString Joined;         // Lines with the line breaks the positions count
  int FirstFileLine = 0;  // lines on top that come from the former comments, not the file
  QString Place(int32_t position) const;
  QString Statement(const TMappedStatement& s) const;
};

QString TEditorText::Place(int32_t position) const {
  const TEditorSpot spot = StatementSpot(Lines, position);
  if (spot.Line < 0) return QStringLiteral("?");
  return QStringLiteral("%1:%2").arg(spot.Line + 1 - FirstFileLine).arg(spot.Column + 1);
}

QString TEditorText::Statement(const TMappedStatement& s) const {
  return Joined.mid(s.StartPos - 1, s.EndPos - s.StartPos + 1).simplified();
}

// A statement is reached when a task comes to it from another, or goes back into it (a loop's
// next turn); the same place told twice is one arrival.
struct TFollower {
  const TStatementMap& Map;
  const TEditorText& Text;
  std::array<const TMappedStatement*, 10> Last{};
  std::array<long, 10> LastOffset{};
  long FirstMs = -1;

  void Arrive(const TDebugEvent& e) {
    if (e.Task < 0 || e.Task >= 10) return;
    const TMappedStatement* s = Map.At(e.Sub, e.Number, e.Offset, e.Waiting);
    const long offset = static_cast<long>(e.Offset);
    const bool again = s == Last[e.Task] && offset < LastOffset[e.Task];
    const bool same = s == Last[e.Task] && offset == LastOffset[e.Task];
    LastOffset[e.Task] = offset;
    if (!s || same || (s == Last[e.Task] && !again)) return;
    Last[e.Task] = s;
    if (FirstMs < 0) FirstMs = e.Ms;
    std::printf("%.3f %d %s %s\n", (e.Ms - FirstMs) / 1000.0, e.Task, qPrintable(Text.Place(s->StartPos)),
                qPrintable(Text.Statement(*s)));
    std::fflush(stdout);
  }
  void Ended(int task) {
    if (task >= 0 && task < 10) Last[task] = nullptr;
  }
};

bool ReadDuration(const QStringList& arguments, QString& file, double& seconds) {
  seconds = kDefaultSeconds;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    bool number = false;
    if (arguments[i].startsWith(QLatin1String("--duration="))) {
      seconds = arguments[i].section(u'=', 1).toDouble(&number);
      if (!number || seconds <= 0 || seconds > kMostSeconds) return false;
    } else if (file.isEmpty() && !arguments[i].startsWith(QLatin1String("--"))) {
      file = arguments[i];
    } else {
      return false;
    }
  }
  return !file.isEmpty() && file != QLatin1String("-");
}

TEditorText EditorText(const QString& path) {
  TProgramDocument document;
  document.Open(path, TOpenWrites::None);
  TEditorText text;
  text.Lines = document.Opened().CommentBlock + document.Opened().Program;
  text.Joined = text.Lines.join(QStringLiteral("\r\n"));
  text.FirstFileLine = int(document.Opened().CommentBlock.size());
  return text;
}

QDateTime Stamp(const QString& path) { return QFileInfo(path).lastModified(); }

// Reads the brick's lines for the seconds given, the trace's from its "ok trace" on; ExitUsage
// when `unchanged` says the file changed, ExitNoBrick when the brick went.
template <class TUnchanged>
int FollowFor(TDebugClient& client, TFollower& follower, double seconds, TUnchanged unchanged) {
  bool tracing = false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < qint64(seconds * 1000)) {
    std::vector<std::string> lines;
    if (!client.Read(kReadMs, lines)) {
      Say("the simulated brick closed its debugging socket");
      return ExitNoBrick;
    }
    for (const std::string& line : lines) {
      const TDebugEvent e = ParseDebugEvent(line);
      if (e.Kind == TDebugEvent::TKind::Ok && e.Text == "trace") tracing = true;
      if (!tracing) continue;
      if (e.Kind == TDebugEvent::TKind::At) follower.Arrive(e);
      if (e.Kind == TDebugEvent::TKind::End) follower.Ended(e.Task);
      if (e.Kind == TDebugEvent::TKind::Lost) Say(QStringLiteral("%1 trace lines were lost").arg(e.Value));
    }
    if (!unchanged()) return ExitUsage;
  }
  client.Send("trace off");
  return ExitSuccess;
}

}  // namespace

// The brick is held while the program goes out, so that the trace misses none of its first
// statements, and let go once the trace is on.
int Trace(const QStringList& arguments, const TTowerRequest& tower) {
  QString path;
  double seconds = 0;
  if (!ReadDuration(arguments, path, seconds)) {
    Say("trace takes FILE and --duration S (S above 0) (see kelvaro-cli trace --help)");
    return ExitUsage;
  }
  if (tower.Device.isEmpty()) {
    Say("trace needs --tower PATH, the simulated brick's device (see kelvaro-cli trace --help)");
    return ExitUsage;
  }
  const TFileCheck check = CheckProgramFile(path);
  if (!check.ReadError.isEmpty() || !check.Passed) return SendProgramQuietly(path, tower);  // says why
  const TStatementMap map = TStatementMap::Build(check.Program);
  const TEditorText text = EditorText(path);
  const std::string socket = DebugSocketBeside(tower.Device.toStdString());
  TDebugClient client;
  if (std::string error; !client.Connect(socket, error)) {
    if (ParseDebugEvent(error).Kind == TDebugEvent::TKind::Error)  // the brick is there, but held
      Say(QStringLiteral("the simulated brick at %1 is already followed by another debugger (a window or another "
                         "trace): end that one, then trace again").arg(tower.Device));
    else
      Say(QStringLiteral("no simulated brick's debugging socket at %1 (%2): trace follows a program on "
                         "kelvaro-rcxsim or kelvaro-brick only")
              .arg(QString::fromStdString(socket), QString::fromStdString(error)));
    return ExitNoBrick;
  }
  const QDateTime sent = Stamp(path);
  client.Send("pause");
  if (const int code = SendProgramQuietly(path, tower); code != ExitSuccess) return code;
  client.Send("trace on");
  client.Send("continue");
  TFollower follower{map, text};
  const int code = FollowFor(client, follower, seconds, [&path, sent] { return Stamp(path) == sent; });
  if (code == ExitUsage) {
    Say(path + " changed since it was sent; the trace ends");
    return ExitSuccess;
  }
  return code;
}
