#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <iterator>

#include "language/reference_text.h"
#include "window/about.h"
#include "window/form_edit_program.h"
#include "window/program_highlighter.h"
#include "window/reference_window.h"

namespace {

// Typing aids only: the check has its own tables and reads names without regard to case.
// Rows that begin with "*" are group headers.
constexpr const char* CommandRows[] = {
    "***communication control***", "SetRetransmitRetries",
    "****system commands*****", "SelectDisplay", "SetWatch", "PBPowerDownTime", "PBTxPower", "PlayTone",
    "PlaySystemSound", "ClearTimer", "SendPBMessage", "ClearPBMessage",
    "****output control*******", "On", "Off", "Float", "SetFwd", "SetRwd", "AlterDir", "SetPower", "Wait",
    "****input control***", "SetSensorType", "SetSensorMode", "ClearSensorValue",
    "****program control***", "SelectPrgm", "DeleteTask", "DeleteAllTasks", "DeleteSub", "DeleteAllSubs",
    "****execution control***", "StartTask", "StopTask", "StopAllTasks", "GoSub",
    "****flow control***", "Loop", "EndLoop", "While", "EndWhile", "If", "Else", "EndIf", "BeginOfTask",
    "EndOfTask", "BeginOfSub", "EndOfSub",
    "****variable control****", "SetVar", "SumVar", "SubVar", "DivVar", "MulVar", "SgnVar", "AbsVar",
    "AndVar", "OrVar",
    "****query commands***", "SetEvent", "ClearEvent", "Poll",
    "***datalog commands***", "SetDatalog", "DatalogNext", "UploadDatalog",
};
static_assert(std::size(CommandRows) == 66);

constexpr const char* ParameterRows[] = {
    "****program slots***", "Slot_1", "Slot_2", "Slot_3", "Slot_4", "Slot_5",
    "****task names***", "Main", "Task_1", "Task_2", "Task_3", "Task_4", "Task_5", "Task_6", "Task_7",
    "Task_8", "Task_9",
    "****system sounds***", "Click_Sound", "Beep_Sound", "Sweep_Down_Sound", "Sweep_Up_Sound",
    "Error_Sound", "Sweep_Fast_Sound",
    "****source names***", "Var", "Timer", "Con", "MotSta", "Ran", "Program", "SenVal", "SenType",
    "SenMode", "SenRaw", "Bool", "Watch", "PbMess",
    "****sensor names****", "Sensor_1", "Sensor_2", "Sensor_3",
    "****sensor types****", "No_Type", "Switch_Type", "Temp_Type", "Light_Type", "Angle_Type",
    "****sensor modes****", "Raw_Mode", "Bool_Mode", "Trans_Count_Mode", "Period_Count_Mode",
    "Percent_Mode", "Celsius_Mode", "Fahrenheit_MOde", "Angle_Mode",
    "****timer names****", "Timer_1", "Timer_2", "Timer_3", "Timer_4",
    "****motor names****", "Motor_A", "Motor_B", "Motor_C",
    "****output names****", "Output_A", "Output_B", "Output_C",
    "****logical operators**", "GT", "LT", "EQ", "NE",
    "****miscellaneous***", "Forever",
};
static_assert(std::size(ParameterRows) == 77);

template <size_t N>
void Fill(QComboBox* list, const char* const (&rows)[N]) {
  for (const char* row : rows) list->addItem(QString::fromLatin1(row));
  list->setCurrentIndex(-1);  // the edit field starts empty
}

// Each command row shows the command's parameters, as the reference gives them, when the pointer
// rests on it; a row the command table does not hold says so.
void ShowParametersAsTooltips(QComboBox* list) {
  for (int row = 0; row < list->count(); ++row) {
    const QString name = list->itemText(row);
    if (name.startsWith(u'*')) continue;
    const std::string tip = CommandTooltip(FindCommand(name.toStdString()));
    list->setItemData(row, tip.empty() ? name + " is no command of RCX Code: a check stops at it."
                                       : QString::fromStdString(tip),
                      Qt::ToolTipRole);
  }
}

// A picked row, or whatever the user typed into the list's field; empty and header rows only beep.
void InsertPicked(TFormEditProgram& window, const QComboBox* list) {
  QString text = list->currentText();
  if (text.isEmpty() || text.startsWith(u'*')) {
    window.Beep();
    return;
  }
  window.InsertAtCaret(text);
}

}  // namespace

void TFormEditProgram::FillPickLists() {
  Fill(ComboBoxCommands, CommandRows);
  Fill(ComboBoxParameter, ParameterRows);
  ShowParametersAsTooltips(ComboBoxCommands);
}

void TFormEditProgram::ButtonCommandClick() { InsertPicked(*this, ComboBoxCommands); }

void TFormEditProgram::ButtonParamClick() { InsertPicked(*this, ComboBoxParameter); }

// The clipboard is written directly rather than through a copy and paste of Hedit, so the inserted
// text is exactly the picked one whatever the system clipboard does; it holds that text afterwards.
void TFormEditProgram::InsertAtCaret(const QString& text) {
  Hedit->setText(text);
  QApplication::clipboard()->setText(text);
  Memo1->insertPlainText(text);
  Memo1->ensureCursorVisible();
}

void TFormEditProgram::Edit1Click() { Paste1->setEnabled(PasteAllowed); }

QPlainTextEdit* TFormEditProgram::FocusedEditor() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus == Memo1 || focus == Memo2) return static_cast<QPlainTextEdit*>(focus);
  if (focus && focus->window() == this && focus != menuBar()) return nullptr;
  return LastFocusedEditor;
}

namespace {

void CutOrCopy(TFormEditProgram& window, void (QPlainTextEdit::*transfer)()) {
  QPlainTextEdit* editor = window.FocusedEditor();
  if (!editor) return;
  if (!editor->textCursor().hasSelection()) {
    window.Beep();
    return;
  }
  (editor->*transfer)();
  window.PasteAllowed = true;
}

}  // namespace

void TFormEditProgram::Cut1Click() { CutOrCopy(*this, &QPlainTextEdit::cut); }

void TFormEditProgram::Copy1Click() { CutOrCopy(*this, &QPlainTextEdit::copy); }

void TFormEditProgram::Paste1Click() {
  if (QPlainTextEdit* editor = FocusedEditor()) editor->paste();
}

namespace {

// The colours a font can take, as the classic font dialog offers them.
struct TFontColour {
  const char* Name;
  QRgb Value;
};
constexpr TFontColour FontColours[] = {
    {"Black", 0x000000}, {"Maroon", 0x800000}, {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},  {"Purple", 0x800080}, {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},   {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF}, {"White", 0xFFFFFF},
};

// Qt's font dialog has no colour of its own: a "Color" list joins its effects (strikeout,
// underline), or stands below the dialog's other parts where there is no such group.
QComboBox* AddColourChoice(QFontDialog& dialog, const QColor& current) {
  auto* colours = new QComboBox(&dialog);
  colours->setObjectName("FontColor");
  for (const TFontColour& colour : FontColours) colours->addItem(colour.Name, QColor(colour.Value));
  int row = colours->findData(current);
  if (row < 0) {
    colours->addItem(current.name(), current);  // a colour of no name stays as it is
    row = colours->count() - 1;
  }
  colours->setCurrentIndex(row);
  auto* caption = new QLabel("Color:", &dialog);
  caption->setBuddy(colours);
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    auto* effects = qobject_cast<QVBoxLayout*>(group->layout());
    if (!effects || !group->findChild<QCheckBox*>()) continue;
    caption->setParent(group);
    colours->setParent(group);
    effects->addWidget(caption);
    effects->addWidget(colours);
    return colours;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int last = grid->rowCount();
    grid->addWidget(caption, last, 0);
    grid->addWidget(colours, last, 1);
  }
  return colours;
}

// The font as the dialog can show it: the face the editor really uses (an alias such as Arial
// resolves to an installed face) at its size in points.
QFont DialogFont(const QFont& font) {
  const QFontInfo used(font);
  QFont shown = font;
  shown.setFamily(used.family());
  shown.setPointSizeF(used.pointSizeF());
  return shown;
}

}  // namespace

// The font (face, size, colour, style) lasts for the run and is the base font of printing and
// export; Memo2 keeps black Arial 15 px. Only what the user changed in the dialog changes, so OK
// on an unchanged dialog leaves Memo1 exactly as it was.
void TFormEditProgram::Font1Click() {
  QFontDialog dialog(DialogFont(Memo1->font()), this);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  const QColor colour = Memo1->palette().color(QPalette::Text);
  QComboBox* colours = AddColourChoice(dialog, colour);
  const QFont shown = dialog.currentFont();
  if (dialog.exec() != QDialog::Accepted) return;
  if (dialog.selectedFont() != shown) Memo1->setFont(dialog.selectedFont());
  const QColor chosen = colours->currentData().value<QColor>();
  if (chosen == colour) return;
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, chosen);
  Memo1->setPalette(palette);
}

void TFormEditProgram::Commentcolor1Click() {
  QColor colour = QColorDialog::getColor(CommentColor, this, QString(), QColorDialog::DontUseNativeDialog);
  if (!colour.isValid()) return;
  CommentColor = colour;
  Memo1Highlighter->SetCommentColor(colour);
}

void TFormEditProgram::About1Click() {
  if (!FormAbout) FormAbout = new TFormAbout(this);
  FormAbout->exec();
}

void TFormEditProgram::Reference1Click() {
  if (!ReferenceWindow) ReferenceWindow = new TReferenceWindow(this);
  ReferenceWindow->OpenAt({});
}

void TFormEditProgram::ReferenceAtCaret() {
  const QTextCursor caret = Memo1->textCursor();
  if (!ReferenceWindow) ReferenceWindow = new TReferenceWindow(this);
  if (const int code = ShownErrorCode(); code >= 0) ReferenceWindow->OpenAt(QStringLiteral("Error %1").arg(code));
  else ReferenceWindow->OpenAt(CommandAtColumn(caret.block().text(), caret.positionInBlock()));
}
