#include "cli/cli_help.h"

#include <QStringList>
#include <string_view>

#ifndef KELVARO_VERSION
#define KELVARO_VERSION "unknown"
#endif

namespace {

struct TCommandHelp {
  std::string_view Name;
  std::string_view Synopsis;  // the arguments after the name
  std::string_view Summary;   // the overview's line
  std::string_view Details;   // what the command's own help adds, lines ending in \n
};

// The commands in the order the overview lists them.
constexpr TCommandHelp Commands[] = {
    // Name      Synopsis                                          Summary / Details
    {"check", "FILE", "check a program file and its user strings; changes no file",
     "The check that Open and Check run: the program with its user strings (FILE's .klN companion),\n"
     "former comment and variable files read as Open reads them. FILE - reads the program from\n"
     "standard input, without user strings. Prints the number of statements checked, or the first\n"
     "error as FILE:LINE:COLUMN: MESSAGE, at the faulty text's first character, and below it what\n"
     "is wrong in plain words as FILE:LINE:COLUMN: note: EXPLANATION.\n"},
    {"send", "[--quiet | --verbose] FILE", "check the program and send it to the RCX",
     "Checks FILE (- for standard input) as check does, then sends every record to the RCX: the\n"
     "statements outside a task or sub at once, each task and sub downloaded as a block. Says at the\n"
     "end how many records and blocks went out. --quiet: nothing but errors. --verbose: a line for\n"
     "every record as it goes out.\n"},
    {"poll", "SOURCE NUMBER", "print one value of the RCX",
     "SOURCE as a number (0 to 16), the poll panel's item or its name (\"1-Timer\", \"timer\") or the\n"
     "brick's name (VAR, TIMER, MOTSTA, PROGRAM, SENVAL, SENTYPE, SENMODE, SENRAW, BOOL, WATCH,\n"
     "PBMESS); NUMBER as a number or the panel's item (\"timer_2\", \"Motor_a\", \"sensor_1\").\n"
     "A motor status is printed with what it means: \"135 (on, forward, power 7)\".\n"
     "Examples: poll 0 3, poll TIMER timer_2, poll MOTSTA Motor_a.\n"},
    {"setvar", "NUMBER VALUE", "set variable NUMBER (0 to 31) to VALUE",
     "VALUE is a whole number from -32768 to 32767, decimal or $hexadecimal.\n"},
    {"alive", "", "test the link: tower and RCX answer",
     "The window's link test: the port, the tower, the RCX and its battery. Prints the port and its\n"
     "device, and what to do when the RCX has no firmware.\n"},
    {"battery", "", "print the RCX battery in mV", ""},
    {"datalog", "[--csv]", "print the datalog entries",
     "One \"TYPE VALUE\" a line, or with --csv the watch window's CSV\n"
     "(time_ms,source,number,value).\n"},
    {"watch", "SOURCE:NUMBER... [--interval MS] [--duration S]", "poll values in turn, a CSV line each",
     "Polls the values in turn every MS milliseconds (default 250) for S seconds (default: until\n"
     "stopped) and prints each sample as a CSV line, time_ms,source,number,value. SOURCE and NUMBER\n"
     "take the names poll takes (VAR:3, SENRAW:sensor_1, MOTSTA:Motor_a). A tower whose device goes\n"
     "away is opened again once it is back; one that stays away ends the watch with exit 3.\n"},
    {"do", "STATEMENTS... | -", "carry out statements at once, as the remote control's line does",
     "The statements (joined by blanks into one line) are checked as a program of their own, then\n"
     "sent at once: kelvaro-cli do 'SetPower(Motor_a,CON,3) On(Motor_a)'. - reads them from\n"
     "standard input, each line carried out when it is read; a line with an error is told as\n"
     "<stdin>:LINE:COLUMN: MESSAGE and the next one read.\n"},
    {"memory", "", "print the RCX's memory: each slot's tasks and subs, the datalog, the free bytes", ""},
    {"message", "N", "send message N (1 to 255) as another RCX would", ""},
    {"trace", "FILE [--duration S]", "send the program to a simulated brick and follow it, a line a statement",
     "Sends FILE as send --quiet does to a simulated brick (kelvaro-rcxsim or kelvaro-brick, whose\n"
     "device --tower names) and, for S seconds (default 10), prints a line for every statement a\n"
     "task reaches: the brick's time in seconds, the task, LINE:COLUMN in FILE and the statement.\n"
     "The brick is followed through its debugging socket, the tower's path with .debug added; a\n"
     "real brick has none. A change of FILE ends the trace.\n"},
    {"ports", "", "list ports 1 to 4 with their devices",
     "The devices the link test tries as ports 1 to 4, what is known of each, and why one cannot be\n"
     "used.\n"},
    {"firmware", "[--replace] FILE", "download a firmware image to the RCX",
     "FILE is a firmware image of your own as S-records; a download takes minutes at 2400 baud.\n"
     "An RCX that has firmware of its own keeps it, and the command ends with exit 2 and its\n"
     "version, unless --replace is given.\n"},
};

QString Text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

QString Usage(const TCommandHelp& command) {
  const QString line = QStringLiteral("kelvaro-cli [--tower DEVICE] ") + Text(command.Name);
  return command.Synopsis.empty() ? line : line + u' ' + Text(command.Synopsis);
}

const char* const Options =
    "Options:\n"
    "  --tower DEVICE, --tower=DEVICE\n"
    "                 the tower's device, the only one tried (also KELVARO_TOWER); a relative path\n"
    "                 is taken from the current folder. Without either: the device chosen in the\n"
    "                 window's tower dialog, then the machine's serial ports.\n"
    "  --help         this text; COMMAND --help: that command's own\n"
    "  --version      the program's version\n"
    "  --             ends the options: a FILE after it may begin with \"-\"\n"
    "Every option with a value takes --name=VALUE or --name VALUE.\n";

const char* const ExitCodes =
    "Exit codes: 0 success; 1 the check found an error in the program; 2 bad usage, or a file\n"
    "that cannot be read; 3 no tower or no RCX answered; 4 the RCX refused (memory, a download\n"
    "error, no firmware).\n";

}  // namespace

QString GeneralHelp() {
  QString text = QStringLiteral("usage: kelvaro-cli [--tower DEVICE] COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const TCommandHelp& command : Commands) {
    const QString call = Text(command.Name) + u' ' + Text(command.Synopsis);
    text += QStringLiteral("  %1\n      %2\n").arg(call.trimmed(), Text(command.Summary));
  }
  return text + u'\n' + QLatin1String(Options) + u'\n' + QLatin1String(ExitCodes);
}

QString CommandHelp(const QString& name) {
  for (const TCommandHelp& command : Commands) {
    if (Text(command.Name) != name) continue;
    QString text = QStringLiteral("usage: %1\n\n%2.\n").arg(Usage(command), Text(command.Summary));
    if (!command.Details.empty()) text += u'\n' + Text(command.Details);
    return text + u'\n' + QLatin1String(ExitCodes);
  }
  return {};
}

QString VersionText() { return QStringLiteral("kelvaro-cli " KELVARO_VERSION); }
