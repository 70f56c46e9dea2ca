#include "cli/cli_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QVariant>
#include <cstdio>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "cli/brick_connection.h"
#include "cli/cli_help.h"
#include "cli/cli_messages.h"
#include "cli/cli_remote.h"
#include "cli/cli_trace.h"
#include "cli/command_line_words.h"
#include "cli/program_check.h"
#include "cli/send_history.h"
#include "cli/value_names.h"
#include "document/document_files.h"
#include "document/whole_files.h"
#include "features/firmware_actions.h"
#include "features/watch_command.h"
#include "features/watch_csv.h"
#include "language/command_table.h"
#include "link/firmware_advice.h"
#include "link/poll_tables.h"
#include "driver/tower_spirit.h"

namespace {

constexpr int kPollMotorStatus = 3;  // the source whose values are state bytes

// A command line that is wrong: the reason and where to read how it goes.
int Usage(const QString& what, const QString& command = {}) {
  Say(what + QStringLiteral(" (see kelvaro-cli %1--help)").arg(command.isEmpty() ? QString() : command + u' '));
  return ExitUsage;
}

bool StandardInputClosed = false;

// The program named FILE, or read from standard input for "-", checked as Open and Check check it:
// the bytes that Open refuses as a file are refused on standard input too.
TFileCheck CheckedProgram(const QString& path) {
  if (path != QLatin1String("-")) return CheckProgramFile(path);
  QByteArray bytes;
  QString reason = StandardInputClosed ? QStringLiteral("It is closed.") : ReadWholeInput(STDIN_FILENO, bytes);
  QStringList lines;
  if (reason.isEmpty()) {
    lines = LinesOfFileBytes(bytes);
    reason = OpenRefusal({}, lines, bytes.size()).section(u'\n', 1);
  }
  if (!reason.isEmpty()) {
    TFileCheck unread;
    unread.ReadError = QStringLiteral("Cannot read the standard input: ") + reason;
    return unread;
  }
  return CheckProgramLines(lines, QStringLiteral("<stdin>"));
}

QString ShownName(const QString& path) { return path == QLatin1String("-") ? QStringLiteral("<stdin>") : path; }

// The check's outcome said as the command line says it; the exit code. An error in the program
// goes out as FILE:LINE:COLUMN: MESSAGE, the form editors jump to, with what is wrong in plain
// words as a note on the same place.
int Report(const QString& path, const TFileCheck& check, bool quiet = false) {
  if (!check.ReadError.isEmpty()) {
    Say(check.ReadError);
    return ExitUsage;
  }
  if (!check.Message.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", check.Location.toLocal8Bit().constData(), check.Message.toLocal8Bit().constData());
    if (!check.Note.isEmpty())
      std::fprintf(stderr, "%s: note: %s\n", check.Location.toLocal8Bit().constData(),
                   check.Note.toLocal8Bit().constData());
    return ExitCheckError;
  }
  if (!check.Passed) {
    Say(ShownName(path) + ": the check did not pass");
    return ExitCheckError;
  }
  if (!quiet) Print(ShownName(path) + ": " + Counted(check.Statements, "statement", "statements") + " checked");
  return ExitSuccess;
}

int Check(const QString& path) { return Report(path, CheckedProgram(path)); }

QString CommandName(const TCommandRecord& record) {
  return QString::fromLatin1(CommandRow(record.Command).Name.data(), qsizetype(CommandRow(record.Command).Name.size()));
}

// A request the brick did not answer after it answered the Alive: a brick without firmware is
// told what to do, else the reason.
int Unanswered(TBrickConnection& brick, const QString& what) {
  if (const QString advice = brick.AdviceAfterSilence(); !advice.isEmpty()) {
    Say(advice);
    return ExitRefused;
  }
  Say(what);
  return ExitNoBrick;
}

// A download's code: negative codes are the host's (the link failed), positive ones the brick's.
int DownloadExit(int16_t code, int16_t downloadNo, const QString& diagnostic) {
  if (code == TTowerSpirit::kLinkFailed || code == TTowerSpirit::kNotOpen) {
    Say(QStringLiteral("the brick stopped answering while task %1 was transmitted").arg(downloadNo));
    return ExitNoBrick;
  }
  static const char* const reasons[] = {"", "not enough memory on the RCX", "bad task or sub number",
                                        "block checksum wrong", "", "", "no valid download started"};
  QString why = code > 0 && code < 7 ? reasons[code] : "";
  if (code == TTowerSpirit::kCannotHold)
    why =
        diagnostic.isEmpty() ? QStringLiteral("the RCX cannot hold this program; nothing of it was sent") : diagnostic;
  Say(QStringLiteral("the RCX refused the download of task %1 (code %2%3)")
          .arg(downloadNo)
          .arg(code)
          .arg(why.isEmpty() ? "" : ": " + why));
  return ExitRefused;
}

// How much a send tells on its way.
enum class TTelling { Quiet, Normal, Verbose };

int Send(const QString& path, const TTowerRequest& tower, TTelling telling) {
  const TFileCheck check = CheckedProgram(path);
  if (int code = Report(path, check, telling == TTelling::Quiet); code != ExitSuccess) return code;
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  // A brick without firmware would refuse every download: say why at once instead.
  if (const QString advice = MissingFirmwareAdvice(*brick.Spirit); !advice.isEmpty()) {
    Say(advice);
    return ExitRefused;
  }
  TSendHistory history(brick, check.Program);  // earlier runs' sends count in the loop-counter check
  TLinkSession& session = *brick.Session;
  int blocks = 0;
  QObject::connect(&session, &TLinkSession::RecordSending, &session, [&](int index, int count) {
    if (telling == TTelling::Verbose)
      Say(QStringLiteral("record %1/%2 %3")
              .arg(index + 1)
              .arg(count)
              .arg(CommandName(check.Program.CommandList[index])));
  });
  QObject::connect(&session, &TLinkSession::DownloadedChanged, &session, [&](bool downloaded) {
    if (!downloaded) return;
    ++blocks;
    if (telling != TTelling::Quiet) Say(QStringLiteral("block %1 downloaded").arg(blocks));
  });
  int16_t failedDownload = 0;
  QObject::connect(&session, &TLinkSession::TransferFailed, &session,
                   [&](int16_t, int16_t downloadNo) { failedDownload = downloadNo; });
  const TSendResult sent = session.Send(check.Program, {.TestLink = false, .TakePostedEvents = true});
  history.Sent(sent);
  if (sent.End == TSendEnd::Refused) {  // nothing of the program went out
    Say(sent.Refusal);
    return ExitRefused;
  }
  if (sent.DownloadsFailed > 0)
    return DownloadExit(sent.LastDownloadError, failedDownload, brick.Spirit->PortDiagnostic());
  // Immediate records report nothing: the brick still answering says that it heard them.
  if (!brick.Spirit->PBAlive()) {
    Say("the brick stopped answering during the send");
    return ExitNoBrick;
  }
  if (telling != TTelling::Quiet)
    Say("sent " + Counted(check.Program.CommandCount, "record", "records") + ", " +
        Counted(blocks, "block", "blocks") + " downloaded");
  return ExitSuccess;
}

int Poll(const QString& sourceText, const QString& numberText, const TTowerRequest& tower) {
  const int source = SourceNamed(sourceText);
  if (source < 0) return Usage("source not selected: '" + sourceText + "' is none of the poll sources", "poll");
  const int number = NumberNamed(source, numberText);
  if (number < 0)
    return Usage("number not specified: '" + numberText + "' is none of the numbers of " + PollSourceItems()[source],
                 "poll");
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  const std::optional<int16_t> value = brick.Session->Poll(int16_t(source), int16_t(number));
  if (!value) return Unanswered(brick, "the RCX did not answer the poll: " + brick.Spirit->PortDiagnostic());
  Print(source == kPollMotorStatus ? QStringLiteral("%1 (%2)").arg(*value).arg(MotorStatusText(*value))
                                   : QString::number(*value));
  return ExitSuccess;
}

int SetVar(const QString& numberText, const QString& valueText, const TTowerRequest& tower) {
  const int number = NumberNamed(0, numberText);
  if (number < 0) return Usage("'" + numberText + "' is no variable number (0 to 31)", "setvar");
  int32_t value = 0;
  if (!TextToInteger(valueText, value))
    return Usage("Variable entry wrong: '" + valueText + "' is not an integer", "setvar");
  if (value < INT16_MIN || value > INT16_MAX)
    return Usage("Variable entry wrong: " + valueText + " is outside -32768 to 32767, what a variable holds", "setvar");
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  if (!brick.Session->SetVar(int16_t(number), int16_t(value)))
    return Unanswered(brick, "Transmission did not work - Check the communication: " + brick.Spirit->PortDiagnostic());
  return ExitSuccess;
}

// The link test, on a tower that answered first: a missing one is told by its own reason.
int Alive(const TTowerRequest& tower) {
  TBrickConnection brick(tower);
  if (!brick.Connect() || !brick.Test()) return ExitNoBrick;
  Print(QStringLiteral("RCX-Activated on port %1 (%2)")
            .arg(brick.Spirit->ComPortNo())
            .arg(brick.Ports->Device(brick.Spirit->ComPortNo())));
  // The ROM alone answers Alive: a brick without firmware is alive but takes no program.
  if (!brick.Session->FirmwareAdvice().isEmpty()) Say(brick.Session->FirmwareAdvice());
  return ExitSuccess;
}

int Battery(const TTowerRequest& tower) {
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  try {
    Print(QString::number(brick.Spirit->BatteryLevel()));
  } catch (const TSpiritError& error) {
    return Unanswered(brick, QString::fromUtf8(error.what()));
  }
  return ExitSuccess;
}

int Datalog(const TTowerRequest& tower) {
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  QVariant entries;
  try {
    entries = brick.Spirit->UploadDatalog(1, INT16_MAX);
  } catch (const TSpiritError& error) {
    return Unanswered(brick, QString::fromUtf8(error.what()));
  }
  if (!entries.isValid()) return Unanswered(brick, "the RCX did not send its datalog");
  for (const TDatalogEntry& entry : DecodeDatalog(entries))
    Print(QStringLiteral("%1 %2").arg(entry.Type).arg(entry.Value));
  return ExitSuccess;
}

int DatalogCsv(const TTowerRequest& tower) {
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  TMessageLines messages;
  QTextStream out(stdout), err(&messages);
  return RunDatalogCommand(*brick.Spirit, {"--csv"}, out, err);
}

// The watch prints what the watch window exports; its values may be named as poll names them.
// A wrong argument is told before the tower is tried.
int Watch(const QStringList& words, const TTowerRequest& tower) {
  QStringList arguments;
  for (const QString& word : words) arguments << (word.startsWith(QLatin1String("--")) ? word : WatchArgument(word));
  if (const QString wrong = WatchArgumentsError(arguments); !wrong.isEmpty()) return Usage(wrong, "watch");
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  TMessageLines messages;
  QTextStream out(stdout), err(&messages);
  return RunWatchCommand(*brick.Spirit, arguments, out, err);
}

int Ports(const QString& chosen) {
  TTowerPorts ports(chosen);
  ports.Enumerate();
  for (int port = 1; port <= TTowerPorts::kPortCount; ++port) {
    if (port > ports.Ports().size()) {
      Print(QStringLiteral("port %1: none").arg(port));
      continue;
    }
    const TPortInfo info = DescribeTowerDevice(ports.Device(port));
    QStringList known;
    for (const QString& detail : {info.Description, info.Manufacturer, info.SerialNumber, info.ById})
      if (!detail.isEmpty()) known << detail;
    if (port == 1 && !chosen.isEmpty()) known.prepend("chosen");
    if (info.UsbTower) known.prepend("USB tower");
    QString line = QStringLiteral("port %1: %2").arg(port).arg(info.Device);
    if (!known.isEmpty()) line += " (" + known.join(", ") + ")";
    if (!info.Unusable.isEmpty()) line += " - cannot be used: " + info.Unusable;
    Print(line);
  }
  return ExitSuccess;
}

// A file that cannot be an image is told before the tower is tried.
int Firmware(const QString& path, const TTowerRequest& tower, bool replace) {
  if (const TFirmwareFile image = LoadFirmwareImage(path); !image.Ok) {
    Say(image.Error);
    return ExitUsage;
  }
  TBrickConnection brick(tower);
  if (!brick.Connect()) return ExitNoBrick;
  TMessageLines messages;
  QTextStream err(&messages);
  const int code = RunFirmwareCommand(*brick.Session, path, err, replace);
  err.flush();
  if (code == kFirmwareDone) return ExitSuccess;
  if (code == kFirmwareFileRefused || code == kFirmwareNotReplaced) return ExitUsage;
  return code == kFirmwareNoBrick ? ExitNoBrick : ExitRefused;
}

struct TCommand {
  const char* Name;
  qsizetype Arguments;  // -1: one or more
  QStringList Options;  // the options it takes
  std::function<int(const TInvocation&)> Run;
};

TTelling Telling(const QStringList& options) {
  if (options.contains("--quiet")) return TTelling::Quiet;
  return options.contains("--verbose") ? TTelling::Verbose : TTelling::Normal;
}

const std::vector<TCommand>& Commands() {
  // clang-format off
  static const std::vector<TCommand> commands = {
      {"check", 1, {}, [](const TInvocation& r) { return Check(r.Arguments[0]); }},
      {"send", 1, {"--quiet", "--verbose"}, [](const TInvocation& r) { return Send(r.Arguments[0], r.Tower, Telling(r.Options)); }},
      {"poll", 2, {}, [](const TInvocation& r) { return Poll(r.Arguments[0], r.Arguments[1], r.Tower); }},
      {"setvar", 2, {}, [](const TInvocation& r) { return SetVar(r.Arguments[0], r.Arguments[1], r.Tower); }},
      {"alive", 0, {}, [](const TInvocation& r) { return Alive(r.Tower); }},
      {"battery", 0, {}, [](const TInvocation& r) { return Battery(r.Tower); }},
      {"datalog", 0, {"--csv"}, [](const TInvocation& r) { return r.Options.isEmpty() ? Datalog(r.Tower) : DatalogCsv(r.Tower); }},
      {"watch", -1, {"--interval", "--duration"}, [](const TInvocation& r) { return Watch(r.Arguments + r.OptionWords, r.Tower); }},
      {"ports", 0, {}, [](const TInvocation& r) { return Ports(r.Tower.Device); }},
      {"do", -1, {}, [](const TInvocation& r) { return DoStatements(r.Arguments, r.Tower); }},
      {"memory", 0, {}, [](const TInvocation& r) { return PrintMemory(r.Tower); }},
      {"message", 1, {}, [](const TInvocation& r) { return SendMessage(r.Arguments[0], r.Tower); }},
      {"trace", -1, {"--duration"}, [](const TInvocation& r) { return Trace(r.Arguments + r.OptionWords, r.Tower); }},
      {"firmware", 1, {"--replace"}, [](const TInvocation& r) { return Firmware(r.Arguments[0], r.Tower, r.Options.contains("--replace")); }},
  };
  // clang-format on
  return commands;
}

// Why the words do not fit the command ("" when they do).
QString Misfit(const TCommand& command, const TInvocation& run) {
  for (const QString& option : run.Options)
    if (!command.Options.contains(option)) return "unknown option " + option;
  if (run.Options.contains("--quiet") && run.Options.contains("--verbose")) return "--quiet or --verbose, not both";
  if (command.Arguments < 0)
    return run.Arguments.isEmpty() ? QStringLiteral("%1 takes at least one argument").arg(command.Name) : QString();
  if (run.Arguments.size() == command.Arguments) return {};
  return QStringLiteral("%1 takes %2").arg(command.Name).arg(Counted(command.Arguments, "argument", "arguments"));
}

int Run(const TCommand& command, const TInvocation& run) {
  if (const QString misfit = Misfit(command, run); !misfit.isEmpty()) return Usage(misfit, command.Name);
  try {
    return command.Run(run);
  } catch (const TSpiritError& error) {  // the tower lost mid-call, or a call the control refused
    Say(QString::fromUtf8(error.what()));
    return ExitNoBrick;
  }
}

}  // namespace

int SendProgramQuietly(const QString& path, const TTowerRequest& tower) { return Send(path, tower, TTelling::Quiet); }

int RunCommandLine(const QStringList& arguments) {
  TInvocation run;
  if (const QString wrong = ParseInvocation(arguments, run); !wrong.isEmpty())
    return Usage(wrong, wrong.startsWith("--tower") || CommandHelp(run.Command).isEmpty() ? QString() : run.Command);
  if (run.Version) {
    Print(VersionText());
    return ExitSuccess;
  }
  const QString help = CommandHelp(run.Command);
  if (run.Help && (run.Command.isEmpty() || !help.isEmpty())) {
    std::fputs((help.isEmpty() ? GeneralHelp() : help).toLocal8Bit().constData(), stdout);
    return ExitSuccess;
  }
  if (run.Command.isEmpty()) return Usage("no command given");
  for (const TCommand& command : Commands())
    if (run.Command == QLatin1String(command.Name)) return Run(command, run);
  return Usage("unknown command '" + run.Command + "'");
}

void NoteStandardInput() {
  if (::fcntl(STDIN_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  StandardInputClosed = true;
  const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (placeholder > STDIN_FILENO) ::close(placeholder);
}
