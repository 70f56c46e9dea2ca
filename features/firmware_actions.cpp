/*
 * Turns an S-record file into a firmware image and sends it to the brick over a link session,
 * reporting on a text stream and through an exit code. The command goes from the cheapest check to
 * the irreversible step: file, link test, installed firmware, then the download with the link
 * held. Each stage that refuses prints its reason where it has one and returns, so a later stage
 * can rely on the earlier ones.
 */
#include "features/firmware_actions.h"

#include <QFile>
#include <QFileInfo>

#include "base/on_exit.h"

TFirmwareFile LoadFirmwareImage(const QString& path) {
  constexpr qint64 kLargestText = 1 << 20;  // S-records of the brick's whole 32 KB of RAM take about 80 KB
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {false, {}, QStringLiteral("Cannot open file %1").arg(path)};
  // Checked before readAll, so an oversized file is never loaded into memory; exactly 1048576
  // bytes still passes.
  if (file.size() > kLargestText)
    return {false, {}, QStringLiteral("%1 is too large to be a firmware image for the RCX. Nothing was sent.")
                           .arg(QFileInfo(path).fileName())};
  const QByteArray text = file.readAll();
  const TSRecordResult read = ReadSRecords(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (read.Ok) return {true, read.Image, {}};
  const QString name = QFileInfo(path).fileName();
  const QString what = QString::fromStdString(read.Error);
  // A line number of 0 stands for an error that belongs to no single line, so the reason is then
  // given alone.
  const QString where = read.Line > 0 ? QStringLiteral("line %1 has %2").arg(read.Line).arg(what) : what;
  // Both texts go in with one arg call, so a "%2" inside a file name stays as it is instead of
  // being filled in.
  return {false, {}, QStringLiteral("%1 is not a usable firmware image: %2. Nothing was sent.").arg(name, where)};
}

// Splits the remaining seconds into minutes and two-digit seconds: 65 gives 65 / 60 = 1 and 65 %
// 60 = 5, shown as 1:05.
QString FirmwareProgressText(const TFirmwareProgress& progress) {
  const long long seconds = progress.TimeLeft.count();
  return QStringLiteral("Block %1 of %2 sent, about %3:%4 left")
      .arg(progress.BlocksSent)
      .arg(progress.Blocks)
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// The link test, its failed lines on err with their reasons.
bool RcxAnswers(TLinkSession& session, QTextStream& err) {
  QStringList failed;
  const QMetaObject::Connection watch = QObject::connect(
      &session, &TLinkSession::LineShown, [&failed](TLinkLine, const QString& text, bool passed, const QString& why) {
        if (!passed) failed << (why.isEmpty() ? text : text + QStringLiteral(" (") + why + QStringLiteral(")"));
      });
  const TLinkTestResult result = session.TestLink();
  // The lambda holds a reference to the local list, and the session outlives this call, so the
  // connection must end before any return.
  QObject::disconnect(watch);
  if (result.Passed) return true;
  err << "RCX not online" << Qt::endl;
  if (result.Occupied) err << "already occupied" << Qt::endl;
  for (const QString& line : failed) err << line << Qt::endl;
  if (!result.ControlError.isEmpty()) err << result.ControlError << Qt::endl;
  return false;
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
  const TFirmwareFile image = LoadFirmwareImage(file);
  if (!image.Ok) {
    err << image.Error << Qt::endl;
    return kFirmwareFileRefused;
  }
  if (!RcxAnswers(session, err)) return kFirmwareNoBrick;
  if (const std::optional<TRcxVersions> installed = InstalledFirmware(session); installed && !replace) {
    err << InstalledFirmwareText(*installed) << " Nothing was sent: give --replace to delete it and download "
        << QFileInfo(file).fileName() << " in its place." << Qt::endl;
    return kFirmwareNotReplaced;
  }
  // From here on the link is held; the guard is made only after success, so the returns above
  // release nothing.
  if (!session.HoldLink()) return kFirmwareFailed;
  TOnExit release([&session] { session.ReleaseLink(); });
  TFirmwareCallbacks callbacks;
  callbacks.Progress = [&err](const TFirmwareProgress& progress) { err << FirmwareProgressText(progress) << Qt::endl; };
  session.Spirit.BeginUserAction();
  const TFirmwareOutcome outcome = session.Spirit.DownloadFirmware(image.Image, callbacks);
  // Tested apart from Ok: a brick that reports firmware is made known to the session even when the
  // outcome counts as failed.
  if (outcome.Versions && outcome.Versions->HasFirmware()) session.FirmwareArrived();
  err << outcome.Message << Qt::endl;
  if (outcome.Ok) return kFirmwareDone;
  return outcome.NoAnswer ? kFirmwareNoBrick : kFirmwareFailed;
}
