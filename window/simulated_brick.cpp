#include "window/simulated_brick.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include "window/form_edit_program.h"

namespace {

constexpr int kStartWaitMs = 5000;  // until the simulated brick has said where it is served
const char* const kProcessName = "SimulatedBrickProcess";

// Reads the device path that kelvaro-brick prints first; empty when none came in time.
QString DeviceOf(QProcess& brick) {
  const QDeadlineTimer deadline(kStartWaitMs);
  if (!brick.waitForStarted(kStartWaitMs)) return {};
  while (!brick.canReadLine() && brick.state() == QProcess::Running && !deadline.hasExpired())
    brick.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  return brick.canReadLine() ? QString::fromLocal8Bit(brick.readLine()).trimmed() : QString();
}

// The brick started from this window ends with it.
QProcess* StartBrick(TFormEditProgram& form, const QString& program) {
  auto* brick = new QProcess(&form);
  brick->setObjectName(kProcessName);
  brick->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(&form, &QObject::destroyed, brick, [brick] {
    brick->terminate();
    if (!brick->waitForFinished(2000)) brick->kill();
    brick->waitForFinished(1000);
  });
  // The debugging socket in a folder of this user's alone, which ends with the brick.
  auto* folder = new QTemporaryDir(QDir::tempPath() + "/kelvaro-debug-XXXXXX");
  QObject::connect(brick, &QObject::destroyed, [folder] { delete folder; });
  const QString socket = folder->filePath("brick.debug");
  brick->start(program, {"--debug-socket", socket});
  const QString device = DeviceOf(*brick);
  brick->setProperty("device", device);
  brick->setProperty("debugSocket", socket);
  return brick;
}

void Refuse(TFormEditProgram& form, const QString& why) {
  QMessageBox::warning(&form, "Simulated brick",
                       QStringLiteral("The simulated brick could not be started: %1").arg(why));
}

}  // namespace

QString SimulatedBrickProgram() {
  const QString here = QCoreApplication::applicationDirPath();
  for (const QString& candidate : {here + "/kelvaro-brick", here + "/../brick/kelvaro-brick"})
    if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).canonicalFilePath();
  return {};
}

void TFormEditProgram::SimulatedBrick1Click() {
  if (!Session.Ports) return Refuse(*this, "this window talks to its brick through a control of its own.");
  auto* brick = findChild<QProcess*>(kProcessName, Qt::FindDirectChildrenOnly);
  if (brick && brick->state() != QProcess::Running) {
    delete brick;
    brick = nullptr;
  }
  if (!brick) {
    const QString program = SimulatedBrickProgram();
    if (program.isEmpty()) return Refuse(*this, "kelvaro-brick was not found beside this program.");
    brick = StartBrick(*this, program);
  }
  const QString device = brick->property("device").toString();
  if (device.isEmpty()) {
    const QString why = brick->errorString();
    delete brick;
    return Refuse(*this, why);
  }
  Session.Ports->SetChosen(device);  // port 1 for this run only: the stored choice stays
  SpeedButtonInitClick();
}
