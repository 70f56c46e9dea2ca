// kelvaro-cli's command line: the option table every command's options come from, and the parse.

#include "cli/command_line_words.h"

#include "base/command_options.h"
#include "tower/tower_choice.h"

namespace {

// Every option of every command; which command takes which is in the command table of
// cli_commands.cpp. A command that gains an option adds its row here and its name there.
constexpr TOptionRow CliOptionTable[] = {
    {"tower", 0, true, "a DEVICE"}, {"help", 'h'},  {"version"},
    {"quiet"},                      {"verbose"},    {"csv"},
    {"replace"},                    {"interval", 0, true, "a whole number of ms"},
    {"duration", 0, true, "a number of seconds"},
};

bool GivesValue(const TGivenOption& option) {
  for (const TOptionRow& row : CliOptionTable)
    if (row.Name == option.Name) return row.TakesValue;
  return false;
}

}  // namespace

QString ParseInvocation(const QStringList& arguments, TInvocation& run) {
  std::vector<std::string> words;
  for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
  const TCommandLine line = ParseCommandLine(words, CliOptionTable);
  for (const std::string& operand : line.Operands) run.Arguments << QString::fromStdString(operand);
  if (!run.Arguments.isEmpty()) run.Command = run.Arguments.takeFirst();
  if (!line.Error.empty()) return QString::fromStdString(line.Error);
  for (const TGivenOption& option : line.Options) {
    const QString name = "--" + QString::fromStdString(option.Name);
    run.Help = run.Help || option.Name == "help";
    run.Version = run.Version || option.Name == "version";
    if (option.Name == "tower" || option.Name == "help" || option.Name == "version") continue;
    run.Options << name;
    run.OptionWords << (GivesValue(option) ? name + "=" + QString::fromStdString(option.Value) : name);
  }
  if (line.Has("tower") && line.Value("tower").empty()) return "--tower needs a DEVICE";
  const QStringList tower = {arguments.value(0), "--tower=" + QString::fromStdString(line.Value("tower"))};
  const QStringList towerGiven = line.Has("tower") ? tower : QStringList{arguments.value(0)};
  run.Tower.Device = ChosenTowerDevice(towerGiven);
  run.Tower.Named = !NamedTowerDevice(towerGiven).isEmpty();
  return {};
}
