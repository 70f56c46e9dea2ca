#include "window/program_options.h"

#include <QFileInfo>
#include <array>
#include <cstdio>

#include "base/command_options.h"

namespace {

// Qt's options that take a value, written with one dash or two.
constexpr std::array QtValueOptions{"platform", "platformpluginpath", "platformtheme", "plugin",
                                    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                    "style", "stylesheet", "display", "geometry"};

bool IsQtValueOption(const QString& argument) {
  QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
  for (const char* option : QtValueOptions)
    if (name == QLatin1String(option)) return true;
  return false;
}

// Qt's flags (-reverse, -widgetcount, -nograb, ...) take no value and are passed on as well.
bool IsQtFlag(const QString& argument) {
  static const QStringList flags{"reverse", "widgetcount", "nograb", "dograb", "sync"};
  return flags.contains(argument.mid(argument.startsWith("--") ? 2 : 1));
}

TProgramOptions Finish(int code, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), code == 0 ? stdout : stderr);
  return {true, code, {}};
}

TProgramOptions BadUsage(const QString& why) {
  return Finish(2, "kelvaro: " + why + " (kelvaro --help lists the options)\n");
}

}  // namespace

QString ProgramHelp() {
  return "usage: kelvaro [--tower DEVICE] [FILE]\n"
         "       kelvaro --help | --version\n"
         "\n"
         "Write, check and send RCX Code programs to the RCX brick.\n"
         "\n"
         "  FILE                  the program file to open at start-up, with its user strings\n"
         "  --tower DEVICE        the tower's device, tried as port 1 of the link test (also\n"
         "                        --tower=DEVICE); else KELVARO_TOWER, else the device chosen\n"
         "                        in Project / Tower port...\n"
         "  --version             print the version and exit\n"
         "  --help, -h            print this text and exit\n"
         "  --                    ends the options: a FILE after it may begin with \"-\"\n"
         "\n"
         "Qt's own options, such as -platform NAME or -style NAME, are passed on to Qt.\n";
}

namespace {

constexpr TOptionRow ProgramOptionTable[] = {{"tower", 0, true, "a DEVICE"}, {"help", 'h'}, {"version"}};

// The words that are the program's own: Qt's options, with their values, are left for Qt, up to
// a "--" that ends the options.
std::vector<std::string> OwnWords(const QStringList& arguments) {
  std::vector<std::string> words;
  bool ended = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    ended = ended || argument == "--";
    if (!ended && IsQtValueOption(argument) && i + 1 < arguments.size())
      ++i;
    else if (ended || !IsQtFlag(argument))
      words.push_back(argument.toLocal8Bit().toStdString());
  }
  return words;
}

}  // namespace

TProgramOptions ReadProgramOptions(const QStringList& arguments) {
  const TCommandLine line = ParseCommandLine(OwnWords(arguments), ProgramOptionTable);
  if (!line.Error.empty()) return BadUsage(QString::fromLocal8Bit(line.Error.c_str()));
  if (line.Has("help")) return Finish(0, ProgramHelp());
  if (line.Has("version")) return Finish(0, "kelvaro " KELVARO_VERSION "\n");
  if (line.Operands.size() > 1)
    return BadUsage("one program file at a time, not " + QString::fromLocal8Bit(line.Operands[1].c_str()) + " as well");
  TProgramOptions options;
  if (!line.Operands.empty())
    options.File = QFileInfo(QString::fromLocal8Bit(line.Operands[0].c_str())).absoluteFilePath();
  return options;
}

TProgramOptions ReadProgramOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return ReadProgramOptions(arguments);
}
