#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>

#include <algorithm>

#include "document/example_programs.h"
#include "document/program_document.h"
#include "document/recovery.h"
#include "window/form_edit_program.h"

namespace {

const QString TitledCaption = QLatin1String(TFormEditProgram::kCaption) + QStringLiteral(" # ");

constexpr int WideQuestionWidth = 720;

// A message box is as narrow as half the screen: a long question about two files wraps into more
// lines than a small screen holds, its buttons below the screen's edge. A row as wide as most of
// the screen lets it wrap into fewer.
void Widen(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || !box.screen()) return;
  const int width = std::min(WideQuestionWidth, box.screen()->availableGeometry().width() * 4 / 5);
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// Puts text into an editor only when it changes, so that loading nothing leaves Modified alone.
void Load(QPlainTextEdit* editor, const QString& text) {
  if (TFormEditProgram::EditorText(editor) != text) editor->setPlainText(text);
}

// A save dialog whose path must exist: a name in a folder that is not there is refused in the
// dialog, which stays open.
class TFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (acceptMode() == AcceptSave && !chosen.isEmpty() && !QFileInfo(chosen.first()).dir().exists()) {
      QMessageBox::warning(this, windowTitle(), QString("%1\nThe path does not exist.").arg(chosen.first()));
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

QString TFormEditProgram::RunFileDialog(const TFileDialogSetup& setup, QString& lastChosen) {
  TFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(setup.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(setup.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(setup.Filter);
  dialog.setDefaultSuffix(setup.DefaultSuffix);
  if (!lastChosen.isEmpty()) dialog.selectFile(lastChosen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  lastChosen = dialog.selectedFiles().first();
  return lastChosen;
}

void TFormEditProgram::ShowFileError(const QString& message) { ReportApplicationError(message); }

// Cancel, like a Save As dialog cancelled after Yes, keeps the text and the document as they were.
bool TFormEditProgram::AskToSave() {
  if (!Document.Modified()) return true;
  QMessageBox box(QMessageBox::Question, "Confirm", "Do you want to save changes?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::No) return true;
  return answer == QMessageBox::Yes && SaveDocument();
}

void TFormEditProgram::New1Click() {
  if (!AskToSave()) return;
  Memo1->clear();
  // A print or export that is running works in the scratch buffer until it ends.
  if (!PrintBusy && !RtfExportBusy) RichEdit1->clear();
  Memo2->clear();
  Document.New();
  Checker.Program.CommandCount = 0;
  setWindowTitle(TitledCaption);
  Memo1->setFocus();
}

void TFormEditProgram::Open1Click() {
  if (!AskToSave()) return;
  const QString path = RunFileDialog(OpenDialog1, OpenDialog1FileName);
  if (!path.isEmpty()) OpenDocument(path);
}

void TFormEditProgram::OpenExample1Click() {
  if (!AskToSave()) return;
  const QDir folder(ExampleProgramsFolder());
  const QStringList examples = folder.entryList({"*.klx", "*.KLX"}, QDir::Files, QDir::Name);
  if (ExampleFileName.isEmpty() && !examples.isEmpty()) ExampleFileName = folder.filePath(examples.first());
  if (ExampleFileName.isEmpty()) ExampleFileName = folder.path() + "/";
  const QString path = RunFileDialog(ExampleDialog, ExampleFileName);
  if (path.isEmpty()) return;
  Memo1->clear();
  Memo2->clear();
  Checker.Program.CommandCount = 0;
  ShowDocumentSteps(Document.OpenCopy(path));
  setWindowTitle(TitledCaption);
}

// Open after its dialog, and the reload of a file changed on disk.
void TFormEditProgram::OpenDocument(const QString& path) {
  Memo1->clear();
  Memo2->clear();
  QCoreApplication::processEvents();
  Checker.Program.CommandCount = 0;
  setWindowTitle(TitledCaption + path);
  const TDocumentSteps steps = Document.Open(path);
  if (!Document.IsTitled()) setWindowTitle(TitledCaption);
  ShowDocumentSteps(steps);
  OfferLeftovers();
}

// Each hidden file a cut-off save or a signal left is said, with Open, Delete and Keep.
void TFormEditProgram::OfferLeftovers() {
  for (const TLeftoverFile& leftover : QList(Document.LeftoverFilesFound())) {
    const int answer = AskOpenDeleteKeep(TProgramDocument::LeftoverQuestion(leftover));
    if (answer == QMessageBox::Open) {
      ShowDocumentSteps(Document.OpenLeftover(leftover));
      if (!Document.IsTitled()) setWindowTitle(TitledCaption);
    }
    if (answer != QMessageBox::Discard) continue;
    if (const QString error = TProgramDocument::DeleteLeftover(leftover); !error.isEmpty()) ShowFileError(error);
  }
}

void TFormEditProgram::OfferRecoveries(const QString& homeFolder, const QString& stateFolder) {
  for (const TRecoveryFile& recovery : RecoveriesToOffer(homeFolder, stateFolder)) {
    const int answer = AskOpenDeleteKeep(RecoveryQuestion(recovery));
    if (answer == QMessageBox::Open && AskToSave()) {
      ShowDocumentSteps(Document.OpenRecovery(recovery.Path));
      setWindowTitle(TitledCaption);
    }
    if (answer != QMessageBox::Discard) continue;
    if (const QString error = DeleteRecovery(recovery); !error.isEmpty()) ShowFileError(error);
  }
}

// Keep is the default and the escape: nothing is lost by a key pressed without reading.
int TFormEditProgram::AskOpenDeleteKeep(const QString& question) {
  QMessageBox box(QMessageBox::Question, "Confirm", question,
                  QMessageBox::Open | QMessageBox::Discard | QMessageBox::Ignore, this);
  box.button(QMessageBox::Open)->setText("&Open");
  box.button(QMessageBox::Discard)->setText("&Delete");
  box.button(QMessageBox::Ignore)->setText("&Keep");
  box.setDefaultButton(QMessageBox::Ignore);
  box.setEscapeButton(QMessageBox::Ignore);
  Widen(box);
  return box.exec();
}

void TFormEditProgram::Save1Click() { SaveDocument(); }

void TFormEditProgram::SaveAs1Click() { SaveDocumentAs(); }

// Save keeps the checked command list: the text did not change, so "Checked" still holds and a
// Send right after the save sends what was checked.
bool TFormEditProgram::SaveDocument() {
  if (!Document.IsTitled()) return SaveDocumentAs();
  switch (AskAboutChangedFile()) {
    case QMessageBox::Save:
      break;
    case QMessageBox::SaveAll:
      return SaveDocumentAs();
    case QMessageBox::Reset:
      OpenDocument(Document.ProgramFileName());
      return false;
    default:
      return false;
  }
  if (!ShowDocumentSteps(Document.Save(EditorText(Memo1), EditorText(Memo2)))) return false;
  Memo1->setFocus();
  return true;
}

bool TFormEditProgram::SaveDocumentAs() {
  const QString path = RunFileDialog(SaveDialog1, SaveDialog1FileName);
  if (path.isEmpty() || !Confirmed(TProgramDocument::CompanionNameWarning(path))) return false;
  setWindowTitle(TitledCaption + path);
  return ShowDocumentSteps(Document.SaveAs(path, EditorText(Memo1), EditorText(Memo2)));
}

// A file changed on disk since it was opened or saved here: Overwrite, Reload, Save As or
// Cancel, which is the default. Save when nothing changed.
int TFormEditProgram::AskAboutChangedFile() {
  const QString question = Document.ChangedOnDiskQuestion();
  if (question.isEmpty()) return QMessageBox::Save;
  QMessageBox box(QMessageBox::Warning, "Confirm", question,
                  QMessageBox::Save | QMessageBox::Reset | QMessageBox::SaveAll | QMessageBox::Cancel, this);
  box.button(QMessageBox::Save)->setText("&Overwrite");
  box.button(QMessageBox::Reset)->setText("&Reload");
  box.button(QMessageBox::SaveAll)->setText("Save &As...");
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec();
}

// A question whose default is No; no question at all counts as Yes.
bool TFormEditProgram::Confirmed(const QString& question) {
  if (question.isEmpty()) return true;
  QMessageBox box(QMessageBox::Question, "Confirm", question, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// What the document asks the window to show, in its order; false when one of it was an error.
bool TFormEditProgram::ShowDocumentSteps(const TDocumentSteps& steps) {
  using TKind = TDocumentStep::TKind;
  for (const TDocumentStep& step : steps) {
    if (step.Kind == TKind::Source) Load(Memo1, step.Text);
    if (step.Kind == TKind::UserStrings) Load(Memo2, step.Text);
    if (step.Kind == TKind::FocusSource) Memo1->setFocus();
    if (step.Kind == TKind::Error) ShowFileError(step.Text);
    if (step.Kind == TKind::Notice)
      QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), step.Text, QMessageBox::Ok, this)
          .exec();
  }
  return !HasError(steps);
}
