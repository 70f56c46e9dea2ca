// The menu bar: every item bound to its handler, which runs guarded so that an error escaping it
// reaches the general error report.
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>

#include "window/form_edit_program.h"

void TFormEditProgram::BuildMenus() {
  // Every action but the reference ends the strip's check error.
  auto bind = [this](QAction* item, void (TFormEditProgram::*handler)()) {
    connect(item, &QAction::triggered, this, [this, handler] {
      if (handler != &TFormEditProgram::Reference1Click) ClearCheckExplanation();
      ClearSendEnd();  // the strip told how the last send ended until the next action
      Guarded([this, handler] { (this->*handler)(); });
    });
    return item;
  };
  QMenuBar* bar = menuBar();
  bar->setCursor(Qt::ArrowCursor);
  File1 = bar->addMenu("&File");
  New1 = bind(File1->addAction("&New"), &TFormEditProgram::New1Click);
  Open1 = bind(File1->addAction("&Open"), &TFormEditProgram::Open1Click);
  OpenExample1 = bind(File1->addAction("Open e&xample..."), &TFormEditProgram::OpenExample1Click);
  Save1 = bind(File1->addAction("&Save"), &TFormEditProgram::Save1Click);
  SaveAs1 = bind(File1->addAction("Save &As"), &TFormEditProgram::SaveAs1Click);
  SaveAsrtffile1 = bind(File1->addAction("Save As &Rich Text File"), &TFormEditProgram::SaveAsrtffile1Click);
  Print1 = bind(File1->addAction("&Print"), &TFormEditProgram::Print1Click);
  Exit1 = bind(File1->addAction("&Exit"), &TFormEditProgram::Exit1Click);

  Edit1 = bar->addMenu("&Edit");
  connect(Edit1, &QMenu::aboutToShow, this, [this] { Guarded([this] { Edit1Click(); }); });
  Cut1 = bind(Edit1->addAction("Cu&t"), &TFormEditProgram::Cut1Click);
  Copy1 = bind(Edit1->addAction("&Copy"), &TFormEditProgram::Copy1Click);
  Paste1 = bind(Edit1->addAction("&Paste"), &TFormEditProgram::Paste1Click);
  Font1 = bind(Edit1->addAction("&Font"), &TFormEditProgram::Font1Click);
  Commentcolor1 = bind(Edit1->addAction("Co&mment-color"), &TFormEditProgram::Commentcolor1Click);

  Project1 = bar->addMenu("&Project");
  connect(Project1, &QMenu::aboutToShow, this, [this] { Guarded([this] { Project1Click(); }); });
  Check1 = bind(Project1->addAction("Chec&k"), &TFormEditProgram::Check1Click);
  Download1 = bind(Project1->addAction("Se&nd"), &TFormEditProgram::Download1Click);
  Firmware1 = bind(Project1->addAction("Firmware..."), &TFormEditProgram::Firmware1Click);
  Watch1 = bind(Project1->addAction("Watch..."), &TFormEditProgram::Watch1Click);
  RemoteControl1 = bind(Project1->addAction("Remote control..."), &TFormEditProgram::RemoteControl1Click);
  Towerport1 = bind(Project1->addAction("&Tower port..."), &TFormEditProgram::Towerport1Click);
  SimulatedBrick1 = bind(Project1->addAction("Simulated brick"), &TFormEditProgram::SimulatedBrick1Click);
  Pause1 = bind(Project1->addAction("Pause"), &TFormEditProgram::Pause1Click);
  Step1 = bind(Project1->addAction("Step"), &TFormEditProgram::Step1Click);
  Continue1 = bind(Project1->addAction("Continue"), &TFormEditProgram::Continue1Click);
  BuildDebugging();

  AboutMenu = bar->addMenu("&About");
  About1 = bind(AboutMenu->addAction("About this program"), &TFormEditProgram::About1Click);
  Reference1 = bind(AboutMenu->addAction("RCX Code reference"), &TFormEditProgram::Reference1Click);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), Memo1, nullptr, nullptr, Qt::WidgetShortcut);
  connect(help, &QShortcut::activated, this, [this] { Guarded([this] { ReferenceAtCaret(); }); });
}
