#include "window/termination_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "document/recovery.h"
#include "window/form_edit_program.h"
#include "window/recovery_notice.h"

namespace {

constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr auto BusyRetry = std::chrono::milliseconds(50);

// The handler only writes the signal's number into a pipe (the one thing it may safely do); the
// event loop under way, the main one or that of a box, reads it and ends the program in order.
int SignalPipe[2] = {-1, -1};
std::optional<int> AskedExitCode;

void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &number, 1);
  errno = saved;
}

// The texts are kept at once: a call on the brick may last minutes (a firmware download), longer
// than a desktop that is logging out waits before it kills the program.
void KeepTexts(TFormEditProgram& window) {
  bool lost = false;
  const QStringList kept =
      window.Document.KeepForRecovery(TFormEditProgram::EditorText(window.Memo1),
                                      TFormEditProgram::EditorText(window.Memo2), QDir::homePath(),
                                      ProgramStateFolder(), &lost);
  for (const QString& line : kept) std::fprintf(stderr, "kelvaro: %s\n", line.toLocal8Bit().constData());
  if (lost) NotifyDesktop("The unsaved program was lost", kept.join('\n'));
}

// A call on the brick that is running ends first, as it does before a close; the user's input
// waits during a call, so the texts kept before it ends are the last ones.
void EndForSignal(QPointer<TFormEditProgram> window, int signal, const std::function<void(int)>& leave,
                  bool kept = false) {
  if (!window) return;
  if (!kept) KeepTexts(*window);
  if (window->Session.Calls.Busy()) {
    QTimer::singleShot(BusyRetry, window, [window, signal, leave] { EndForSignal(window, signal, leave, true); });
    return;
  }
  window->Guarded([&] { window->Session.ClosePort(); });
  leave(128 + signal);
}

}  // namespace

void LeaveEventLoop(int exitCode) {
  AskedExitCode = exitCode;
  QCoreApplication::exit(exitCode);
}

std::optional<int> TerminationExitCode() { return AskedExitCode; }

bool CatchTerminationSignals() {
  if (SignalPipe[0] >= 0) return true;
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : TerminationSignals) ::sigaction(signal, &action, nullptr);
  return true;
}

void EndOnTerminationSignals(TFormEditProgram& window, std::function<void(int)> leave) {
  if (!CatchTerminationSignals()) return;
  auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [notifier, leave, target = QPointer(&window)] {
    unsigned char number = 0;
    if (::read(SignalPipe[0], &number, 1) != 1) return;
    notifier->setEnabled(false);  // the first signal ends the program; later ones change nothing
    EndForSignal(target, number, leave);
  });
}
