#pragma once
// The real main window on the tower driver with a simulated brick behind one port, for the window
// tests: the window made and shown until its start-up link test is over, every message box
// written down and answered with OK, and the link test's lines as a person reads them.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "driver/tower_spirit.h"
#include "window/form_edit_program.h"

// The tower driver with the device on this port and none on the others.
inline std::unique_ptr<TTowerSpirit> TowerOnPort(int port, const QString& path) {
  return std::make_unique<TTowerSpirit>([port, path](int asked) { return asked == port ? path : QString(); });
}

// The window on this brick control, shown; false when its start-up link test did not end in time.
inline bool OpenWindow(std::unique_ptr<TFormEditProgram>& window, std::unique_ptr<TSpirit> spirit,
                       int timeoutMs = 5000) {
  window = std::make_unique<TFormEditProgram>(std::move(spirit));
  window->Beep = [] {};
  window->show();
  return QTest::qWaitFor([&window] { return !window->Session.StartupLinkTestPending(); }, timeoutMs);
}

// The open message box not answered yet, now marked answered; null when there is none.
inline QMessageBox* TakeOpenBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible() || box->property("answered").toBool()) return nullptr;
  box->setProperty("answered", true);
  return box;
}

// A box as the tests write it down: "error: ..." (the error dialog), "warning: ..." (the warning
// box, also titled "Error"), "report: ..." (anything else, i.e. the general error report).
inline QString BoxEntry(const QMessageBox& box) {
  const bool titledError = box.windowTitle() == "Error";
  QString kind = "report: ";
  if (titledError && box.icon() == QMessageBox::Critical) kind = "error: ";
  if (titledError && box.icon() == QMessageBox::Warning) kind = "warning: ";
  return kind + box.text();
}

// Answers every message box with OK once it opens, after adding its entry to Boxes. A timer, not
// a hook in the window, since the boxes run their own event loops.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(QStringList& boxes) : Boxes(boxes) {
    QObject::connect(&Timer, &QTimer::timeout, [this] { AnswerOpenBox(); });
  }
  // Empties Boxes for a new case and answers from now on.
  void Start() {
    Boxes.clear();
    Timer.start(5);
  }
  void Stop() { Timer.stop(); }

 private:
  QStringList& Boxes;  // the test's list, in the order the boxes opened
  QTimer Timer;

  void AnswerOpenBox() {
    QMessageBox* box = TakeOpenBox();
    if (!box) return;
    Boxes << BoxEntry(*box);
    box->done(QMessageBox::Ok);
  }
};

// The link test's five lines, each with its colour: "lime: ...", "red: ..." or empty.
inline QStringList LinkLines(const TFormEditProgram& window) {
  QStringList lines;
  for (const QLabel* line : {window.LabelCom, window.LabelCabling, window.LabelHardware, window.LabelPBAlive,
                             window.LabelPBPower}) {
    const QColor colour = line->palette().color(QPalette::WindowText);
    const QString name = colour == QColor(0, 255, 0) ? "lime" : colour == QColor(255, 0, 0) ? "red" : colour.name();
    lines << (line->text().isEmpty() ? QString() : name + ": " + line->text());
  }
  return lines;
}
