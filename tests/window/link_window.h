#pragma once
// The real main window on the scripted brick control, for the link tests: every message box that
// opens is written down and answered with OK, and beeps are counted.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "checker/command_record.h"
#include "tests/support/scripted_spirit.h"
#include "tests/support/window_on_brick.h"
#include "window/form_edit_program.h"

struct TLinkWindow {
  TScriptedSpirit* Spirit = nullptr;  // owned by the window
  std::unique_ptr<TFormEditProgram> Window;
  // The boxes in the order they opened: "error: ..." (error dialog), "warning: ..." (the warning
  // box titled "Error"), "report: ..." (anything else, i.e. the general error report).
  QStringList Boxes;
  int Beeps = 0;
  // Runs once, inside the next box that opens, before it is answered (e.g. to start another
  // action meanwhile); boxes that open inside it are answered too.
  std::function<void(const QString& box)> WhileBoxOpen;

  // The script is set before the window is made: the start-up link test runs once it shows.
  explicit TLinkWindow(const std::function<void(TScriptedSpirit&)>& script = {}) {
    auto spirit = std::make_unique<TScriptedSpirit>();
    if (script) script(*spirit);
    Spirit = spirit.get();
    Answerer = StartAnswerer();
    Window = std::make_unique<TFormEditProgram>(std::move(spirit));
    Window->Beep = [this] { ++Beeps; };
    Window->show();
    Window->activateWindow();
    if (!QTest::qWaitForWindowActive(Window.get())) qWarning("the window did not become active");
    // The start-up link test runs once the window is on the screen.
    if (!QTest::qWaitFor([this] { return !Window->Session.StartupLinkTestPending(); }))
      qWarning("the start-up link test did not end");
    Spirit->Calls.clear();
    Boxes.clear();
  }

  TFormEditProgram* operator->() const { return Window.get(); }

  // A checked program of these records, as the check leaves it.
  void Program(std::initializer_list<TCommandRecord> records, bool checked = true) {
    TCommandList& program = Window->Checker.Program;
    program.CommandCount = 0;
    for (const TCommandRecord& record : records) program.CommandList[program.CommandCount++] = record;
    Window->CheckBox1->setChecked(checked);
  }

 private:
  std::unique_ptr<QTimer> Answerer;

  // A timer does not fire again while its own handler runs, so an action run inside a box gets an
  // answerer of its own for the boxes it opens.
  std::unique_ptr<QTimer> StartAnswerer() {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { AnswerOpenBox(); });
    timer->start();
    return timer;
  }

  void AnswerOpenBox() {
    QMessageBox* box = TakeOpenBox();
    if (!box) return;
    const QString entry = BoxEntry(*box);
    Boxes << entry;
    if (auto action = std::exchange(WhileBoxOpen, nullptr)) {
      auto nested = StartAnswerer();
      action(entry);
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
      ok->click();
    else
      box->done(QMessageBox::Ok);
  }
};

// A record of the checked program.
inline TCommandRecord Record(int32_t command, std::array<int32_t, 5> params = {-1, -1, -1, -1, -1}) {
  TCommandRecord record;
  record.Command = command;
  record.Params = params;
  return record;
}
