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
#include <optional>

#include "features/firmware_actions.h"
#include "features/firmware_flow.h"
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

// Firmware the RCX has is replaced only when the user says so.
bool ReplacingAgreed(const TRcxVersions& installed, const QString& path, QWidget* owner) {
  const QString question = QStringLiteral(" Replace firmware %1.%2 with %3? The firmware it has is deleted first.")
                               .arg(installed.FirmwareMajor)
                               .arg(installed.FirmwareMinor)
                               .arg(QFileInfo(path).fileName());
  QMessageBox box(QMessageBox::Question, "Firmware", InstalledFirmwareText(installed) + question,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

// The flow decides (features/firmware_flow.h); the window chooses the file, asks, shows the
// progress window and tells the end. The progress window stays painted and its button answers
// during each block's wait too; it is modal, so nothing else can start a call meanwhile.
void TFormEditProgram::Firmware1Click() {
  std::optional<TFormFirmware> progress;
  TFirmwareFlowHooks hooks;
  hooks.ChooseFile = [this] { return ChooseFirmwareFile(this); };
  hooks.ReplaceAgreed = [this](const TRcxVersions& installed, const QString& path) {
    return ReplacingAgreed(installed, path, this);
  };
  hooks.Starting = [&progress, this] { progress.emplace(this).show(); };
  hooks.Download.Progress = [&progress](const TFirmwareProgress& step) {
    progress->ShowProgress(step);
    QApplication::processEvents();
  };
  hooks.Download.Cancelled = [&progress] {
    QApplication::processEvents();
    return progress->CancelRequested();
  };
  hooks.LetUserInputIn = true;
  hooks.Told = [&progress, this](const TFirmwareFlowResult& flow) {
    progress.reset();
    ShowFirmwareEnd(flow);
  };
  RunFirmwareFlow(Session, hooks);
}

void TFormEditProgram::ShowFirmwareEnd(const TFirmwareFlowResult& flow) {
  switch (flow.End) {
    case TFirmwareEnd::Occupied: return LinkErrorDialog("already occupied");
    case TFirmwareEnd::FileRefused: return LinkErrorDialog(flow.Refusal);
    case TFirmwareEnd::NoBrick: return LinkErrorDialog("RCX not online");
    case TFirmwareEnd::NoFile:
    case TFirmwareEnd::NotReplaced: return;
    case TFirmwareEnd::Downloaded: break;
  }
  const TFirmwareOutcome& outcome = flow.Outcome;
  if (outcome.Versions && outcome.Versions->HasFirmware()) LabelPBAlive->setToolTip({});
  if (outcome.Ok) {
    QMessageBox box(QMessageBox::Information, "Firmware", outcome.Message, QMessageBox::Ok, this);
    box.exec();
  } else if (outcome.Cancelled) {
    LinkWarningBox(outcome.Message);
  } else {
    LinkErrorDialog(outcome.Message);
  }
}
