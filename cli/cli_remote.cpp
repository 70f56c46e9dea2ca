#include "cli/cli_remote.h"

#include <QFile>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_messages.h"
#include "features/memory_table.h"
#include "features/remote_control.h"
#include "link/poll_tables.h"

namespace {

// The line's first error as NAME:LINE:COLUMN: MESSAGE, the form editors jump to.
bool Checked(const TStatementCheck& check, const QString& name, int line) {
  if (check.Passed) return true;
  std::fprintf(stderr, "%s:%d:%d: %s\n", name.toLocal8Bit().constData(), line, check.SelStart + 1,
               check.Message.toLocal8Bit().constData());
  return false;
}

// A brick that answered the Alive and then stayed silent may have no firmware: it is told what to do.
int Carried(TBrickConnection& link, const TRemoteResult& result) {
  if (result.Done) return ExitSuccess;
  if (!result.Reason.startsWith("The RCX did not answer")) {
    Say(result.Reason);
    return ExitRefused;
  }
  if (const QString advice = link.AdviceAfterSilence(); !advice.isEmpty()) {
    Say(advice);
    return ExitRefused;
  }
  Say(result.Reason);
  return ExitNoBrick;
}

// Each line goes out once it is read, so that a person typing or a script piping sees the brick
// answer line by line; a line with an error is told and the next one read.
int DoLinesOfInput(TBrickConnection& link, TRemoteControl& control) {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) {
    Say("Cannot read the standard input");
    return ExitUsage;
  }
  int worst = ExitSuccess;
  for (int line = 1;; ++line) {
    const QByteArray bytes = input.readLine();
    if (bytes.isEmpty()) break;
    // The line's indentation stays, so that an error's column is the one in the line as typed.
    QString text = QString::fromUtf8(bytes);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    if (text.trimmed().isEmpty()) continue;
    const TStatementCheck check = CheckStatementLine(text);
    const int code =
        !Checked(check, "<stdin>", line) ? ExitCheckError : Carried(link, control.Statements(check.Program));
    if (code == ExitNoBrick) return code;
    worst = std::max(worst, code);
  }
  return worst;
}

}  // namespace

// The statements of the command line are checked before the tower is tried.
int DoStatements(const QStringList& statements, const TTowerRequest& tower) {
  const bool fromInput = statements == QStringList{"-"};
  TStatementCheck check;
  if (!fromInput && !Checked(check = CheckStatementLine(statements.join(u' ')), "<statements>", 1))
    return ExitCheckError;
  TBrickConnection link(tower);
  if (!link.Connect()) return ExitNoBrick;
  TRemoteControl control(*link.Session);
  return fromInput ? DoLinesOfInput(link, control) : Carried(link, control.Statements(check.Program));
}

int PrintMemory(const TTowerRequest& tower) {
  TBrickConnection link(tower);
  if (!link.Connect()) return ExitNoBrick;
  TRemoteControl control(*link.Session);
  QString reason;
  const std::optional<TBrickMemoryMap> map = control.Memory(reason);
  if (!map)
    return Carried(
        link, {false, reason.isEmpty() ? QStringLiteral("The RCX did not answer: it sent no memory map") : reason});
  for (const QString& row : MemoryTable(*map)) Print(row);
  return ExitSuccess;
}

// A wrong message is told before the tower is tried.
int SendMessage(const QString& message, const TTowerRequest& tower) {
  int32_t number = 0;
  if (!TextToInteger(message, number) || number < 1 || number > 255) {
    Say("a message is 1 to 255: '" + message + "' (see kelvaro-cli message --help)");
    return ExitUsage;
  }
  TBrickConnection link(tower);
  if (!link.Connect()) return ExitNoBrick;
  TRemoteControl control(*link.Session);
  return Carried(link, control.Message(number));
}
