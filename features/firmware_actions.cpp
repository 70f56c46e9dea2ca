/*
 * Reads firmware image files and carries out the command-line download, turning each way it can
 * end into text on err and an exit code. RunFirmwareCommand fills the hooks through which
 * RunFirmwareFlow gets the file name, the consent to replace and a place to report progress. While
 * the flow runs, FailedLines collects the link test lines that did not pass, and they are printed
 * only if no brick was found.
 */
#include "features/firmware_actions.h"

#include <QFile>
#include <QFileInfo>

#include "base/on_exit.h"
#include "features/firmware_flow.h"

TFirmwareFile LoadFirmwareImage(const QString& path) {
  constexpr qint64 kLargestText = 1 << 20;  // S-records of the brick's whole 32 KB of RAM take about 80 KB
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {false, {}, QStringLiteral("Cannot open file %1").arg(path)};
  // Checked before readAll, so a large file picked by mistake is not loaded into memory; exactly
  // 1,048,576 bytes is still accepted.
  if (file.size() > kLargestText)
    return {false, {}, QStringLiteral("%1 is too large to be a firmware image for the RCX. Nothing was sent.")
                           .arg(QFileInfo(path).fileName())};
  const QByteArray text = file.readAll();
  // The view points into text without copying it, so text must stay alive during the call. The
  // explicit length keeps a zero byte from cutting the input short.
  const TSRecordResult read = ReadSRecords(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (read.Ok) return {true, read.Image, {}};
  const QString name = QFileInfo(path).fileName();
  const QString what = QString::fromStdString(read.Error);
  // A Line of 0 means the error belongs to no single line, and then the reason stands alone.
  const QString where = read.Line > 0 ? QStringLiteral("line %1 has %2").arg(read.Line).arg(what) : what;
  return {false, {}, QStringLiteral("%1 is not a usable firmware image: %2. Nothing was sent.").arg(name, where)};
}

QString FirmwareProgressText(const TFirmwareProgress& progress) {
  // The seconds are padded to two digits: 125 gives "2:05" and 151 gives "2:31".
  const long long seconds = progress.TimeLeft.count();
  return QStringLiteral("Block %1 of %2 sent, about %3:%4 left")
      .arg(progress.BlocksSent)
      .arg(progress.Blocks)
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// The link test's failed lines, with their reasons, as they come.
QStringList FailedLines(TLinkSession& session, const std::function<void()>& run) {
  QStringList failed;
  // The handler holds failed by reference, so the connection must not outlive this call; a later
  // line would write to a list that is gone.
  const QMetaObject::Connection watch = QObject::connect(
      &session, &TLinkSession::LineShown, [&failed](TLinkLine, const QString& text, bool passed, const QString& why) {
        if (!passed) failed << (why.isEmpty() ? text : text + QStringLiteral(" (") + why + QStringLiteral(")"));
      });
  TOnExit over([&watch] { QObject::disconnect(watch); });
  run();
  return failed;
}

void SayNoBrick(const TLinkTestResult& result, const QStringList& failed, QTextStream& err) {
  err << "RCX not online" << Qt::endl;
  if (result.Occupied) err << "already occupied" << Qt::endl;
  for (const QString& line : failed) err << line << Qt::endl;
  if (!result.ControlError.isEmpty()) err << result.ControlError << Qt::endl;
}

}  // namespace

std::optional<TRcxVersions> InstalledFirmware(TLinkSession& session) {
  session.Spirit.BeginUserAction();
  const std::optional<TRcxVersions> versions = session.Calls.Run([&session] { return session.Spirit.ReadVersions(); });
  if (!versions || !versions->HasFirmware()) return std::nullopt;
  return versions;
}

QString InstalledFirmwareText(const TRcxVersions& versions) {
  return QStringLiteral("The RCX has firmware %1.%2.").arg(versions.FirmwareMajor).arg(versions.FirmwareMinor);
}

int RunFirmwareCommand(TLinkSession& session, const QString& file, QTextStream& err, bool replace) {
  TFirmwareFlowHooks hooks;
  hooks.ChooseFile = [&file] { return file; };
  // Nobody is asked on the command line: the flag given at the start is the answer.
  hooks.ReplaceAgreed = [replace](const TRcxVersions&, const QString&) { return replace; };
  hooks.Download.Progress = [&err](const TFirmwareProgress& progress) {
    err << FirmwareProgressText(progress) << Qt::endl;
  };
  TFirmwareFlowResult flow;
  const QStringList failed = FailedLines(session, [&] { flow = RunFirmwareFlow(session, hooks); });
  switch (flow.End) {
    case TFirmwareEnd::Occupied: err << "already occupied" << Qt::endl; return kFirmwareFailed;
    // The reason is obtained by loading the file again here: a name that cannot be opened yields
    // "Cannot open file" with the path.
    case TFirmwareEnd::NoFile: err << LoadFirmwareImage(file).Error << Qt::endl; return kFirmwareFileRefused;
    case TFirmwareEnd::FileRefused: err << flow.Refusal << Qt::endl; return kFirmwareFileRefused;
    case TFirmwareEnd::NoBrick: SayNoBrick(flow.LinkTest, failed, err); return kFirmwareNoBrick;
    case TFirmwareEnd::NotReplaced:
      // Relies on the flow having filled Installed whenever it ends this way.
      err << InstalledFirmwareText(*flow.Installed) << " Nothing was sent: give --replace to delete it and download "
          << QFileInfo(file).fileName() << " in its place." << Qt::endl;
      return kFirmwareNotReplaced;
    // Downloaded says only that the download was run; Outcome tells whether it worked. Its message
    // is printed either way, and a failure because the brick stopped answering returns 3 rather
    // than 1.
    case TFirmwareEnd::Downloaded: break;
  }
  err << flow.Outcome.Message << Qt::endl;
  if (flow.Outcome.Ok) return kFirmwareDone;
  return flow.Outcome.NoAnswer ? kFirmwareNoBrick : kFirmwareFailed;
}
