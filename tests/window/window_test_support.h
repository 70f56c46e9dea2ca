#pragma once
// Shared by the window's Qt tests: a window on the scripted brick control, with no tower answering
// unless asked for, its beeps counted, and modal boxes answered from a timer.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/support/scripted_spirit.h"
#include "window/application.h"
#include "window/form_edit_program.h"

// Runs answer on the first modal window of kind T that opens within 3 s (polled every 10 ms).
template <class T>
void AnswerModal(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!modal && clock->elapsed() < 3000) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (modal) answer(modal);
  });
  timer->start(10);
}

struct TWindowUnderTest {
  TScriptedSpirit* Spirit = nullptr;  // owned by the window
  std::unique_ptr<TFormEditProgram> Window;
  int Beeps = 0;

  // Without answering no port opens, so no serial port is ever touched; with it, tower and brick
  // answer every call.
  explicit TWindowUnderTest(bool answering = false) {
    auto spirit = std::make_unique<TScriptedSpirit>();
    if (!answering) spirit->NoTower();
    Spirit = spirit.get();
    Window = std::make_unique<TFormEditProgram>(std::move(spirit));
    Window->Beep = [this] { ++Beeps; };
  }

  // Shows the window and waits until it has the keyboard (bounded by QTest's own timeout).
  bool Show() {
    Window->show();
    Window->activateWindow();
    // The start-up link test runs once the window is on the screen.
    return QTest::qWaitForWindowActive(Window.get()) &&
           QTest::qWaitFor([this] { return !Window->Session.StartupLinkTestPending(); });
  }

  TFormEditProgram* operator->() const { return Window.get(); }
};
