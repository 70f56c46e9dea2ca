#pragma once
// The one main window, `FormEditProgram`: the editors, indicators, menus and panels. The link's
// state and logic live in its link session (link/link_session.h) and in features/, which it
// paints. Its methods live in one file per concern:
//   form_edit_program.cpp  construction, layout, change rule, closing, busy cursor, error report
//   menus.cpp              the menu bar and the shortcuts
//   checking.cpp           "Chec&k" painted from the checker's outcome
//   editing_aids.cpp       pick lists, Edit menu, font, comment colour, About, the reference
//   program_files.cpp      New, Open, Save, Save As: the dialogs and boxes of the program document
//   rich_text.cpp          rich-text export and printing (the writer and the queue: printing/)
//   link_panels.cpp        construction of the link-test and poll panels, the connections of their
//                          controls and of the session's reports, the link boxes
//   link_check.cpp         link test lines, watchdog handler, start-up link test and its
//                          trigger once the window shows, range buttons
//   sending.cpp            "Se&nd", its steps and progress, and the download-done handler
//   poll_panel.cpp         polling, the autopoll's painting and setting variables
//   firmware_form.cpp      "Firmware...": the file, the question, the progress window, the end
//   tower_port_dialog.cpp  "Tower port..." and its dialog
//   simulated_brick.cpp    "Simulated brick"
//   debugging.cpp          following the program on the simulated brick: margin, strip, Pause/Step
//   watch_window.cpp       "Watch..." and its window
//   remote_control_window.cpp  "Remote control...", the window's entry (the window: its own class)
//   termination_signals.cpp    a termination signal ends the program as closing it does

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "checker/check.h"
#include "document/program_document.h"
#include "driver/brick_link.h"
#include "printing/rich_text_format.h"
#include "window/file_dialog_setup.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QTextDocument;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;
class TDebugFollower;
class TDebugMargin;
class TProgramHighlighter;
class TReferenceWindow;
class TRemoteControlWindow;
class TWatchWindow;
struct TFirmwareFlowResult;

class TFormEditProgram : public QMainWindow {
  Q_OBJECT

 public:
  // The window takes the brick control and the link session it talks through (the program entry
  // builds them), or a control alone (a test's, the bench's), over which it sets a session.
  explicit TFormEditProgram(std::unique_ptr<TBrickLink> brick, QWidget* parent = nullptr);
  explicit TFormEditProgram(std::unique_ptr<TSpirit> spirit, QWidget* parent = nullptr);
  ~TFormEditProgram() override;

  // What tests and the program entry drive directly; the other handlers are private below.
  // ---- window (form_edit_program.cpp) ----
  void SetBusyCursor(int shape);  // crHourGlass (-11) or crDefault (0)
  static constexpr int crHourGlass = -11;
  static constexpr int crDefault = 0;
  // The window's caption; a titled document's path follows it after " # ".
  static constexpr const char* kCaption = "Kelvaro Version 2.0";
  // An editor's text with "\n" line breaks, one character per editor position (no-break spaces kept).
  static QString EditorText(const QPlainTextEdit* editor);
  // Shows an error that escaped a handler in an error box; the program goes on.
  void ReportApplicationError(const QString& message);
  // Runs a handler so that an error escaping it reaches the general error report.
  void Guarded(const std::function<void()>& handler);
  // The system's default beep; tests replace it to count beeps.
  std::function<void()> Beep;
  // ---- checking (checking.cpp), editing aids (editing_aids.cpp) ----
  void Check1Click();
  // "RCX Code reference" under "&About"; F1 in Memo1 opens it at the caret's statement.
  void Reference1Click();
  void ButtonCommandClick();
  void ButtonParamClick();
  void FillPickLists();
  void InsertAtCaret(const QString& text);
  // Memo1 or Memo2 when it holds the focus (or held it when a menu took it), else none.
  QPlainTextEdit* FocusedEditor() const;
  // ---- program files (program_files.cpp) ----
  // Open after its dialog, the reload of a file changed on disk, and the start-up's FILE: the
  // named file becomes the document.
  void OpenDocument(const QString& path);
  // The start's offer of the programs an earlier session kept when it was ended (untitled ones in
  // the home folder, any in the state folder): Open, Delete or Keep each, Keep the default.
  void OfferRecoveries(const QString& homeFolder, const QString& stateFolder);
  // ---- rich text and printing (rich_text.cpp) ----
  void SaveAsrtffile1Click();
  void Print1Click();
  // Fills RichEdit1 with both editors formatted while moving the progress bar; returns what it
  // applied, with the font and colours in RichEdit1Style.
  TRichText FormatRichText(QProgressBar* progressBar);
  // The real wait of printing and export: events go on being processed until the time is up.
  static void WaitProcessingEvents(std::chrono::milliseconds duration);
  // ---- link test and watchdog (link_check.cpp), sending (sending.cpp) ----
  bool TestLink();
  void SpeedButtonInitClick();
  void Timer1Timer();
  void Download1Click();
  // ---- following the program on the simulated brick (debugging.cpp) ----
  void ToggleBreakpointAt(int line);
  // ---- poll panel (poll_panel.cpp) ----
  void SpeedButtonPollClick();
  void ButtonPollOnceClick();
  void ButtonAutoPollClick();
  void EditTimeExit();
  // ---- watch (watch_window.cpp), remote control (remote_control_window.cpp) ----
  void Watch1Click();
  QPointer<TWatchWindow> WatchWindow;  // made at the first "Watch...", kept while the window lives
  QPointer<TRemoteControlWindow> RemoteControlWindow;  // made at the first "Remote control..."
  QAction* RemoteControl1 = nullptr;

 private:
  // The handlers only the window's own controls, menus and timers call, by file.
  // ---- window (form_edit_program.cpp) ----
  void FormCreate();
  void Memo1Change();
  void Memo2Change();
  void Project1Click();
  void Exit1Click();
  // ---- checking (checking.cpp) ----
  // The check's first error in plain words, kept in the strip under the editors after the box
  // until the next edit or action; F1 meanwhile, and while the error's selection is the
  // selection until the next edit, opens the reference at that error.
  void ShowCheckExplanation(const QString& text);
  void ClearCheckExplanation();
  // The error F1 opens the reference at: the strip shows it, or its selection is still Memo1's.
  int ShownErrorCode() const;
  struct TShownError {
    int Code = -1;  // -1: none, or an error of the user strings
    bool InStrip = false;
    int SelectionStart = 0;  // Memo1's selection the error made
    int SelectionEnd = 0;
  } ShownError;
  // ---- editing aids (editing_aids.cpp) ----
  void Edit1Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void Font1Click();
  void Commentcolor1Click();
  void About1Click();
  // ---- program files (program_files.cpp) ----
  void New1Click();
  void Open1Click();
  // "Open example...": a copy of an installed example in a new untitled document.
  void OpenExample1Click();
  void Save1Click();
  void SaveAs1Click();
  // ---- link test (link_check.cpp), sending (sending.cpp), firmware (firmware_form.cpp) ----
  void Button1Click();
  void RadioButtonLongRangeClick();
  void RadioButtonShortRangeClick();
  // The session's judgement of the control's download-done event: the tick of "Downloaded" and
  // the message of a transfer error.
  void Spirit1DownloadDone(const TDownloadJudgement& done);
  void Firmware1Click();
  // ---- the tower's device (tower_port_dialog.cpp), the simulated brick (simulated_brick.cpp) ----
  void Towerport1Click();
  // Starts kelvaro-brick (or takes the one already started), makes it port 1 and runs the link
  // test; an error box when it cannot be started.
  void SimulatedBrick1Click();
  // ---- following the program on the simulated brick (debugging.cpp) ----
  void BuildDebugging();
  void FollowSent(const TSendResult& sent);
  void ShowDebugging();
  void Pause1Click();
  void Step1Click();
  void Continue1Click();
  // ---- poll panel (poll_panel.cpp) ----
  void Button2Click();
  void ComboBoxSourceChange();
  void ComboboxNumberChange();
  void EditEntryExit();
  void ButtonSetVarClick();
  // ---- remote control (remote_control_window.cpp): one window, made when first opened ----
  void RemoteControl1Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // Controls, by the window's own names. Public so that tests drive the real window.
  // Main window (Part of form_edit_program.cpp)
  QTextEdit* RichEdit1 = nullptr;
  QLineEdit* Hedit = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QFrame* Panel1 = nullptr;
  QCheckBox* CheckBox3 = nullptr;  // "OnLine"
  QCheckBox* CheckBox1 = nullptr;  // "Checked"
  QCheckBox* CheckBox2 = nullptr;  // "Downloaded"
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QToolButton* SpeedButtonInit = nullptr;
  QToolButton* SpeedButtonPoll = nullptr;
  QListWidget* ListBox1 = nullptr;
  QComboBox* ComboBoxCommands = nullptr;
  QPushButton* ButtonCommand = nullptr;
  QComboBox* ComboBoxParameter = nullptr;
  QPushButton* ButtonParam = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* LabelSendProgress = nullptr;  // the strip under the editors: how far a send is

  // Link-test panel (link_panels.cpp)
  QFrame* Panel2 = nullptr;
  QGroupBox* GroupBoxInit = nullptr;
  QLabel* LabelCom = nullptr;
  QLabel* LabelCabling = nullptr;
  QLabel* LabelHardware = nullptr;
  QLabel* LabelPBAlive = nullptr;
  QLabel* LabelPBPower = nullptr;
  QRadioButton* RadioButtonShortRange = nullptr;
  QRadioButton* RadioButtonLongRange = nullptr;
  QPushButton* Button1 = nullptr;  // "Hide"

  // Poll panel (link_panels.cpp)
  QFrame* Panel3 = nullptr;
  QGroupBox* GroupBoxPoll = nullptr;
  QComboBox* ComboBoxSource = nullptr;
  QComboBox* ComboboxNumber = nullptr;
  QLineEdit* EditTime = nullptr;
  QLabel* LabelAutopoll = nullptr;
  QLineEdit* EditResult = nullptr;
  QLineEdit* EditEntry = nullptr;
  QPushButton* ButtonSetVar = nullptr;
  QPushButton* ButtonPollOnce = nullptr;
  QPushButton* ButtonAutoPoll = nullptr;
  QPushButton* Button2 = nullptr;  // "Hide"

  // Menus
  QMenu* File1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* Project1 = nullptr;
  QAction* New1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* OpenExample1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* SaveAs1 = nullptr;
  QAction* SaveAsrtffile1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  QAction* Font1 = nullptr;
  QAction* Commentcolor1 = nullptr;
  QAction* Check1 = nullptr;
  QAction* Download1 = nullptr;
  QAction* Firmware1 = nullptr;  // "Firmware...", under "&Project"
  QAction* Watch1 = nullptr;
  QAction* Towerport1 = nullptr;  // "&Tower port...", under "&Project"
  QAction* SimulatedBrick1 = nullptr;  // "Simulated brick", under "&Project"
  QAction* Pause1 = nullptr;     // "Pause", "Step", "Continue" under "&Project": the program on
  QAction* Step1 = nullptr;      // the simulated brick
  QAction* Continue1 = nullptr;
  TDebugFollower* Debugger = nullptr;
  TDebugMargin* DebugMargin = nullptr;  // beside Memo1 while the program is followed
  QLabel* DebugStrip = nullptr;         // under the editors: the variables, or why nothing is followed
  QMenu* AboutMenu = nullptr;    // "&About"
  QAction* About1 = nullptr;     // "About this program", under "&About"
  QAction* Reference1 = nullptr; // "RCX Code reference", under "&About"
  TReferenceWindow* ReferenceWindow = nullptr;  // made when first opened

  // The brick control and the link session, which owns the link's state: the window paints it.
 private:
  std::unique_ptr<TBrickLink> Brick;
 public:
  TSpirit* const Spirit1;
  TLinkSession& Session;

  // The program file, its companions and whether the editors' texts are saved.
  TProgramDocument Document;

  // Checker state that lives between checks (CommandList, CommandCount, UserStrings).
  TCheckerSession Checker;

  // Editing aids
  bool PasteAllowed = false;
  QColor CommentColor = Qt::red;

  // Rich text and printing
  bool PrintBusy = false;
  bool RtfExportBusy = false;
  TRichTextStyle RichEdit1Style;  // the font and colours of the last formatting
  // The waits of printing and export; tests replace it so that they need not wait.
  std::function<void(std::chrono::milliseconds)> Wait = WaitProcessingEvents;
  // Makes the printer of each print job; tests point it at a PDF file.
  std::function<std::shared_ptr<QPrinter>()> PrinterFactory = DefaultPrinter;

 private:
  // What only the window's own handlers call, by the file it lives in.
  // ---- window (form_edit_program.cpp) ----
  bool SourceIsBlank() const;
  // ---- editing aids (editing_aids.cpp) ----
  void ReferenceAtCaret();
  // ---- program files (program_files.cpp) ----
  // The save question of New, Open and closing; false when the operation is to stop: the user
  // cancelled (in the question or in the Save As dialog that Yes opened) or the save failed.
  bool AskToSave();
  // Save and Save As; true once the document is saved, false when a write failed or the dialog
  // was cancelled.
  bool SaveDocument();
  bool SaveDocumentAs();
  // A file dialog of the window (window/file_dialog_setup.h); the chosen path, or empty when cancelled.
  QString RunFileDialog(const TFileDialogSetup& setup, QString& lastChosen);
  QString ExampleFileName;      // the example last opened, or "" for the folder's first
  QString OpenDialog1FileName;  // the name last chosen in each dialog, proposed the next time
  QString SaveDialog1FileName;
  QString SaveDialog2FileName;
  // The platform's error box for a file that cannot be read or written.
  void ShowFileError(const QString& message);
  void OfferLeftovers();
  int AskOpenDeleteKeep(const QString& question);
  int AskAboutChangedFile();
  bool Confirmed(const QString& question);
  bool ShowDocumentSteps(const TDocumentSteps& steps);
  // ---- rich text and printing (rich_text.cpp) ----
  // The default printer, for one job.
  static std::shared_ptr<QPrinter> DefaultPrinter();
  template <class TForm>
  void RunRichTextJob(TForm*& form, bool& busy, const QString& finalText,
                      const std::function<QString(const TRichText&)>& finish,
                      const std::function<QString()>& afterwards = {});
  void SetRichTextItemsEnabled(bool enabled);
  QString PrintRichEdit1(QPrinter& printer, const QString& title, int& jobId);
  QString PrintOnQueue(QTextDocument& document, const QPrinter& printer, const QString& title, int& jobId);
  // ---- sending (sending.cpp) ----
  void ShowSendStep(TSendStep step);
  void ShowSendProgress(const TSendProgress& progress);
  // The strip says how the send ended and how long it took, until the next action.
  void ShowSendEnd(const TSendResult& result, std::chrono::milliseconds took);
  void ClearSendEnd();
  bool StripShowsSendEnd = false;
  // ListBox1 shows the code line of the record being sent.
  void ShowRecordSending(int index, int count);
  // ---- poll panel (poll_panel.cpp) ----
  bool PollSelectionValid();
  void ShowPolledValue(int16_t value);
  void ShowAutopollFailed();
  void ShowAutopollStopped();
  // ---- editing aids ----
  TProgramHighlighter* Memo1Highlighter = nullptr;  // Memo1 formatted as printing and export format it
  QPlainTextEdit* LastFocusedEditor = nullptr;  // Memo1, Memo2 or none: where the focus was before a menu took it

  void BuildMainControls();  // form_edit_program.cpp
  void BuildMenus();         // menus.cpp
  void BuildLinkTestPanel(); // link_panels.cpp
  void BuildPollPanel();     // link_panels.cpp

  // ---- link helpers (link_panels.cpp, link_check.cpp, poll_panel.cpp) ----
  void ConnectLinkControls();
  void ConnectLinkSession();
  void LinkErrorDialog(const QString& text);  // message dialog of the error kind, one OK
  void LinkWarningBox(const QString& text);   // box titled "Error" with the warning icon, OK
  void ShowLinkResult(QLabel* label, const QString& text, bool passed);
  void ShowLinkLine(TLinkLine line, const QString& text, bool passed, const QString& why);
  void ClearLinkLines();
  void LockRangeButtons();
  void ShowLinkTestEnd(const TLinkTestResult& result);
  void PickRange(int16_t range, QRadioButton* other);
  void StartupLinkTest();  // the start-up link test, once the window is on the screen
  void RefuseBadField(QLineEdit* field, const QString& warning);
  void ShowFirmwareEnd(const TFirmwareFlowResult& flow);
  void ShowPollOnce(const TPollOnceResult& poll);
  bool RangeGuard = false;  // a range handler is moving the selection back
  bool StartupQueued = false;  // the start-up link test waits for the window to be on the screen
  // A window never exposed (started minimised) still gets its start-up link test after this.
  static constexpr auto kStartupExposeWait = std::chrono::milliseconds(2000);
  // A close asked for during a call on the brick is asked again this much later.
  static constexpr auto kCloseRetry = std::chrono::milliseconds(50);
};

// The instance the program entry creates.
extern TFormEditProgram* FormEditProgram;
