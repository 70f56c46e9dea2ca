// "Firmware...": the image file, the download with its progress window, and the versions the
// RCX reports afterwards.

#include "window/firmware_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "features/firmware_actions.h"
#include "base/on_exit.h"
#include "window/form_edit_program.h"

TFormFirmware::TFormFirmware(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Firmware download");
  setWindowModality(Qt::ApplicationModal);  // nothing else may talk to the brick or close the window meanwhile
  auto* layout = new QVBoxLayout(this);
  auto* what = new QLabel("Downloading the firmware to the RCX. Keep the RCX in front of the tower.", this);
  what->setWordWrap(true);
  layout->addWidget(what);
  LabelBlocks = new QLabel(this);
  layout->addWidget(LabelBlocks);
  ProgressBar1 = new QProgressBar(this);
  layout->addWidget(ProgressBar1);
  ButtonCancel = new QPushButton("Cancel", this);
  layout->addWidget(ButtonCancel, 0, Qt::AlignRight);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormFirmware::Cancel);
  // 360 wide where there is room; the user may make it narrower or wider.
  setMinimumWidth(240);
  resize(360, sizeHint().height());
}

void TFormFirmware::ShowProgress(const TFirmwareProgress& progress) {
  ProgressBar1->setRange(0, std::max(progress.Blocks, 1));
  ProgressBar1->setValue(progress.BlocksSent);
  LabelBlocks->setText(Cancelling ? QStringLiteral("Cancelling after this block...") : FirmwareProgressText(progress));
}

void TFormFirmware::Cancel() {
  Cancelling = true;
  ButtonCancel->setEnabled(false);
  LabelBlocks->setText(QStringLiteral("Cancelling after this block..."));
}

void TFormFirmware::closeEvent(QCloseEvent* event) {
  event->ignore();
  Cancel();
}

namespace {

QString ChooseFirmwareFile(QWidget* owner) {
  QFileDialog dialog(owner, "Firmware image");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"All files (*)", "S-record files (*.srec *.s19 *.mot)"});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// The download under its progress window. The window stays painted and its button answers during
// each block's wait too; it is modal, so nothing else can start a call on the control meanwhile.
TFirmwareOutcome DownloadWithProgress(TLinkSession& link, const TFirmwareImage& image, QWidget* owner) {
  TFormFirmware progress(owner);
  progress.show();
  TFirmwareCallbacks callbacks;
  callbacks.Progress = [&progress](const TFirmwareProgress& step) {
    progress.ShowProgress(step);
    QApplication::processEvents();
  };
  callbacks.Cancelled = [&progress] {
    QApplication::processEvents();
    return progress.CancelRequested();
  };
  const TBrickCalls::TUserInputLetIn inputLetIn(link.Calls);
  link.Spirit.BeginUserAction();
  return link.Calls.Run([&] { return link.Spirit.DownloadFirmware(image, callbacks); });
}

// True when the RCX has no firmware to lose, or the user chose to replace the firmware it has.
bool ReplacingAgreed(TLinkSession& link, const QString& path, QWidget* owner) {
  const std::optional<TRcxVersions> installed = InstalledFirmware(link);
  if (!installed) return true;
  const QString question = QStringLiteral(" Replace firmware %1.%2 with %3? The firmware it has is deleted first.")
                               .arg(installed->FirmwareMajor)
                               .arg(installed->FirmwareMinor)
                               .arg(QFileInfo(path).fileName());
  QMessageBox box(QMessageBox::Question, "Firmware", InstalledFirmwareText(*installed) + question,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

// A damaged file is refused before the link is touched; the RCX must answer, and firmware it has
// is replaced only when the user says so, before its old firmware is deleted. The link stays held
// for the whole download.
void TFormEditProgram::Firmware1Click() {
  if (Link.Busy()) {
    LinkErrorDialog("already occupied");
    return;
  }
  const QString path = ChooseFirmwareFile(this);
  if (path.isEmpty()) return;
  const TFirmwareFile file = LoadFirmwareImage(path);
  if (!file.Ok) {
    LinkErrorDialog(file.Error);
    return;
  }
  if (!TestLink()) {
    LinkErrorDialog("RCX not online");
    return;
  }
  if (!ReplacingAgreed(Link, path, this)) return;
  if (!Link.HoldLink()) {
    LinkErrorDialog("already occupied");
    return;
  }
  TOnExit closing([this] { Link.ReleaseLink(); });
  const TFirmwareOutcome outcome = DownloadWithProgress(Link, file.Image, this);
  if (outcome.Versions && outcome.Versions->HasFirmware()) {
    Link.FirmwareArrived();
    LabelPBAlive->setToolTip({});
  }
  if (outcome.Ok) {
    QMessageBox box(QMessageBox::Information, "Firmware", outcome.Message, QMessageBox::Ok, this);
    box.exec();
  } else if (outcome.Cancelled) {
    LinkWarningBox(outcome.Message);
  } else {
    LinkErrorDialog(outcome.Message);
  }
}
