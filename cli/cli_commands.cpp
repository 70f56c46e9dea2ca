#include "cli/cli_commands.h"

#include <QCoreApplication>
#include <QVariant>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "cli/program_check.h"
#include "language/command_table.h"
#include "features/firmware_actions.h"
#include "link/link_session.h"
#include "link/poll_tables.h"
#include "tower/tower_choice.h"
#include "link/tower_ports.h"
#include "link/tower_spirit.h"
#include "features/watch_command.h"
#include "features/watch_csv.h"

namespace {

void Say(const QString& line) {
  std::fprintf(stderr, "kelvaro-cli: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

void Print(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

int Usage(const QString& what) {
  Say(what + " (see kelvaro-cli --help)");
  return ExitUsage;
}

const char* const HelpText =
    "usage: kelvaro-cli [--tower DEVICE] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  check FILE            check a program file and its user strings; changes no file\n"
    "  send FILE             check, test the link and send the program to the RCX\n"
    "  poll SOURCE NUMBER    print one value (e.g. \"poll 0 3\" or \"poll 1-Timer timer_2\")\n"
    "  setvar NUMBER VALUE   set variable NUMBER (0 to 31) to VALUE\n"
    "  alive                 test the link: tower and RCX answer\n"
    "  battery               print the RCX battery in mV\n"
    "  datalog [--csv]       print the datalog entries, one \"TYPE VALUE\" a line, or as CSV\n"
    "  watch SOURCE:NUMBER... [--interval MS] [--duration S]\n"
    "                        poll the values in turn and print each sample as a CSV line\n"
    "                        (time_ms,source,number,value); SOURCE as a number or VAR, TIMER,\n"
    "                        MOTSTA, SENVAL, SENRAW, BOOL, WATCH, PBMESS\n"
    "  ports                 list ports 1 to 4 with their devices and why one cannot be used\n"
    "  firmware FILE         download a firmware image (S-records) to the RCX\n"
    "\n"
    "Options:\n"
    "  --tower DEVICE        the tower's device (port 1); also KELVARO_TOWER, else the\n"
    "                        device chosen in the window's tower dialog\n"
    "  --help                this text\n"
    "\n"
    "Exit codes: 0 success, 1 the check found an error, 2 bad usage,\n"
    "3 no tower or no brick answered, 4 the brick refused (memory, download error).\n";

// The tower driver on the chosen device and the ports of the machine, with the link session.
struct TBrickLink {
  std::shared_ptr<TTowerPorts> Ports;
  std::unique_ptr<TSpirit> Spirit;
  std::unique_ptr<TLinkSession> Session;

  explicit TBrickLink(const QString& chosen)
      : Ports(std::make_shared<TTowerPorts>(chosen)), Spirit(MakeTowerSpirit(Ports)),
        Session(std::make_unique<TLinkSession>(*Spirit, Ports)) {
    QObject::connect(Spirit.get(), &TSpirit::OnDownloadDone, Session.get(), &TLinkSession::DownloadDone);
  }

  // The link test; on failure the red lines as the test left them, each with its reasons, and false.
  bool Test() {
    std::map<TLinkLine, std::pair<QString, QString>> failed;  // line: its text, the reasons
    QObject::connect(Session.get(), &TLinkSession::LineShown, Session.get(),
                     [&failed](TLinkLine line, const QString& text, bool passed, const QString& why) {
                       if (passed)
                         failed.erase(line);
                       else
                         failed[line] = {text, why};
                     });
    const TLinkTestResult result = Session->TestLink();
    QObject::disconnect(Session.get(), &TLinkSession::LineShown, nullptr, nullptr);
    if (result.Passed) return true;
    for (const auto& [line, failure] : failed) {
      const QStringList reasons = failure.second.split(u'\n', Qt::SkipEmptyParts);
      if (reasons.isEmpty()) Say(failure.first);
      for (const QString& reason : reasons) Say(failure.first + ": " + reason);
    }
    if (!result.ControlError.isEmpty()) Say(result.ControlError);
    Say("no RCX answered: check the tower's device (--tower DEVICE), that the RCX is on and in range");
    return false;
  }
};

// The check's outcome said as the command line says it; the exit code.
int Report(const QString& path, const TFileCheck& check) {
  if (!check.ReadError.isEmpty()) {
    Say(check.ReadError);
    return ExitUsage;
  }
  if (!check.Message.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", check.Location.toLocal8Bit().constData(), check.Message.toLocal8Bit().constData());
    return ExitCheckError;
  }
  if (!check.Passed) {
    Say(path + ": the check did not pass");
    return ExitCheckError;
  }
  Print(QStringLiteral("%1: %2 statements checked").arg(path).arg(check.Statements));
  return ExitSuccess;
}

int Check(const QString& path) { return Report(path, CheckProgramFile(path)); }

QString CommandName(const TCommandRecord& record) {
  return QString::fromLatin1(CommandRow(record.Command).Name.data(), qsizetype(CommandRow(record.Command).Name.size()));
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
    why = diagnostic.isEmpty() ? QStringLiteral("the RCX cannot hold this program; nothing of it was sent") : diagnostic;
  Say(QStringLiteral("the RCX refused the download of task %1 (code %2%3)").arg(downloadNo).arg(code).arg(why.isEmpty() ? "" : ": " + why));
  return ExitRefused;
}

int Send(const QString& path, const QString& chosen) {
  const TFileCheck check = CheckProgramFile(path);
  if (int code = Report(path, check); code != ExitSuccess) return code;
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  // A brick without firmware would refuse every download: say why at once instead.
  if (!link.Session->FirmwareAdvice().isEmpty()) {
    Say(link.Session->FirmwareAdvice());
    return ExitRefused;
  }
  TLinkSession& session = *link.Session;
  int blocks = 0;
  QObject::connect(&session, &TLinkSession::RecordSending, &session, [&](int index, int count) {
    Say(QStringLiteral("record %1/%2 %3").arg(index + 1).arg(count).arg(CommandName(check.Program.CommandList[index])));
  });
  QObject::connect(&session, &TLinkSession::DownloadedChanged, &session, [&](bool downloaded) {
    if (downloaded) Say(QStringLiteral("block %1 downloaded").arg(++blocks));
  });
  int16_t failedDownload = 0;
  QObject::connect(&session, &TLinkSession::TransferFailed, &session,
                   [&](int16_t, int16_t downloadNo) { failedDownload = downloadNo; });
  const TSendResult sent = session.Send(check.Program, {.TestLink = false, .TakePostedEvents = true});
  if (sent.End == TSendEnd::Refused) {  // nothing of the program went out
    Say(sent.Refusal);
    return ExitRefused;
  }
  if (sent.DownloadsFailed > 0)
    return DownloadExit(sent.LastDownloadError, failedDownload, link.Spirit->PortDiagnostic());
  // Immediate records report nothing: the brick still answering says that it heard them.
  if (!link.Spirit->PBAlive()) {
    Say("the brick stopped answering during the send");
    return ExitNoBrick;
  }
  Say(QStringLiteral("sent %1 records, %2 blocks downloaded").arg(check.Program.CommandCount).arg(blocks));
  return ExitSuccess;
}

// A poll panel's choice given as its number or as its item ("1-Timer", "timer_2"), -1 for none.
int Choice(const QStringList& items, const QString& text) {
  int32_t number = 0;
  if (TextToInteger(text, number)) return number >= 0 && number < items.size() ? number : -1;
  const int index = ItemIndex(items, text);
  if (index >= 0) return index;
  for (qsizetype i = 0; i < items.size(); ++i)  // "Timer" for "1-Timer"
    if (items[i].section(u'-', 1).compare(text, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int Poll(const QString& sourceText, const QString& numberText, const QString& chosen) {
  const int source = Choice(PollSourceItems(), sourceText);
  if (source < 0) return Usage("source not selected: '" + sourceText + "' is none of the poll sources");
  const int number = Choice(PollNumberItems(source), numberText);
  if (number < 0) return Usage("number not specified: '" + numberText + "' is none of the numbers of " + PollSourceItems()[source]);
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  const std::optional<int16_t> value = link.Session->Poll(int16_t(source), int16_t(number));
  if (!value) {
    Say("Communication problem: the RCX did not answer the poll");
    return ExitNoBrick;
  }
  Print(QString::number(*value));
  return ExitSuccess;
}

int SetVar(const QString& numberText, const QString& valueText, const QString& chosen) {
  const int number = Choice(PollNumberItems(0), numberText);
  if (number < 0) return Usage("'" + numberText + "' is no variable number (0 to 31)");
  int32_t value = 0;
  if (!TextToInteger(valueText, value)) return Usage("Variable entry wrong: '" + valueText + "' is not an integer");
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  if (!link.Session->SetVar(int16_t(number), int16_t(value))) {
    Say("Transmission did not work - Check the communication");
    return ExitNoBrick;
  }
  return ExitSuccess;
}

int Alive(const QString& chosen) {
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  Print(QStringLiteral("RCX-Activated on port %1 (%2)").arg(link.Spirit->ComPortNo()).arg(link.Ports->Device(link.Spirit->ComPortNo())));
  // The ROM alone answers Alive: a brick without firmware is alive but takes no program.
  if (!link.Session->FirmwareAdvice().isEmpty()) Say(link.Session->FirmwareAdvice());
  return ExitSuccess;
}

int Battery(const QString& chosen) {
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  link.Spirit->BeginUserAction();
  Print(QString::number(link.Spirit->BatteryLevel()));
  return ExitSuccess;
}

int Datalog(const QString& chosen) {
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  link.Spirit->BeginUserAction();
  const QVariant entries = link.Spirit->UploadDatalog(1, INT16_MAX);
  if (!entries.isValid()) {
    Say("the RCX did not send its datalog");
    return ExitNoBrick;
  }
  for (const TDatalogEntry& entry : DecodeDatalog(entries)) Print(QStringLiteral("%1 %2").arg(entry.Type).arg(entry.Value));
  return ExitSuccess;
}

// The watch and the CSV datalog print what the watch window exports; a wrong argument is told
// before the link is tried.
int Watch(const QStringList& arguments, const QString& chosen) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--interval") || arguments[i] == QLatin1String("--duration")) {
      ++i;
      continue;
    }
    if (arguments[i].startsWith(QLatin1String("--"))) return Usage("unknown option " + arguments[i]);
    if (!ParseWatchSource(arguments[i])) return Usage("'" + arguments[i] + "' is no SOURCE:NUMBER the watch offers");
  }
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  link.Spirit->BeginUserAction();
  QTextStream out(stdout), err(stderr);
  return RunWatchCommand(*link.Spirit, arguments, out, err);
}

int DatalogCsv(const QString& chosen) {
  TBrickLink link(chosen);
  if (!link.Test()) return ExitNoBrick;
  link.Spirit->BeginUserAction();
  QTextStream out(stdout), err(stderr);
  return RunDatalogCommand(*link.Spirit, {"--csv"}, out, err);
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

int Firmware(const QString& path, const QString& chosen) {
  TBrickLink link(chosen);
  QTextStream err(stderr);
  const int code = RunFirmwareCommand(*link.Session, path, err);
  err.flush();
  if (code == kFirmwareDone) return ExitSuccess;
  if (code == kFirmwareFileRefused) return ExitUsage;
  return code == kFirmwareNoBrick ? ExitNoBrick : ExitRefused;
}

// The arguments after the program's name without `--tower DEVICE`; false on a bare `--tower`.
bool CommandWords(const QStringList& arguments, QStringList& words) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--tower")) {
      if (++i >= arguments.size() || arguments[i].isEmpty()) return false;
      continue;
    }
    if (argument.startsWith(QLatin1String("--tower="))) {
      if (argument.size() == 8) return false;
      continue;
    }
    words << argument;
  }
  return true;
}

}  // namespace

int RunCommandLine(const QStringList& arguments) {
  QStringList words;
  if (!CommandWords(arguments, words)) return Usage("--tower needs a DEVICE");
  if (words.contains("--help") || words.contains("-h")) {
    std::fputs(HelpText, stdout);
    return ExitSuccess;
  }
  if (words.isEmpty()) return Usage("no command given");
  const QString command = words.takeFirst();
  const QString chosen = ChosenTowerDevice(arguments);
  try {
    if (command == QLatin1String("watch")) {
      if (words.isEmpty()) return Usage("watch takes at least one SOURCE:NUMBER");
      return Watch(words, chosen);
    }
    if (command == QLatin1String("datalog") && words == QStringList{"--csv"}) return DatalogCsv(chosen);
  } catch (const TSpiritError& error) {
    Say(QString::fromUtf8(error.what()));
    return ExitNoBrick;
  }
  for (const QString& word : words)
    if (word.startsWith(QLatin1String("--"))) return Usage("unknown option " + word);

  struct TCommand {
    const char* Name;
    qsizetype Arguments;
    std::function<int()> Run;
  };
  const TCommand commands[] = {
      {"check", 1, [&] { return Check(words.value(0)); }},
      {"send", 1, [&] { return Send(words.value(0), chosen); }},
      {"poll", 2, [&] { return Poll(words.value(0), words.value(1), chosen); }},
      {"setvar", 2, [&] { return SetVar(words.value(0), words.value(1), chosen); }},
      {"alive", 0, [&] { return Alive(chosen); }},
      {"battery", 0, [&] { return Battery(chosen); }},
      {"datalog", 0, [&] { return Datalog(chosen); }},
      {"ports", 0, [&] { return Ports(chosen); }},
      {"firmware", 1, [&] { return Firmware(words.value(0), chosen); }},
  };
  for (const TCommand& entry : commands) {
    if (command != QLatin1String(entry.Name)) continue;
    if (words.size() != entry.Arguments)
      return Usage(QStringLiteral("%1 takes %2 argument%3").arg(command).arg(entry.Arguments).arg(entry.Arguments == 1 ? "" : "s"));
    try {
      return entry.Run();
    } catch (const TSpiritError& error) {  // the tower lost mid-call, or a call the control refused
      Say(QString::fromUtf8(error.what()));
      return ExitNoBrick;
    }
  }
  return Usage("unknown command '" + command + "'");
}
