#pragma once
// The real window over a temporary folder of its own, for the tests of what it asks and says about
// program files: a fresh window and folder for every case, and Open and Save As answered through
// their file dialogs.

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/window/file_test_support.h"
#include "tests/window/window_test_support.h"

class TFileWindow {
 public:
  void Start() {
    Dir = std::make_unique<QTemporaryDir>();
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    QVERIFY(U->Show());
  }
  void Stop() {
    W = nullptr;
    U.reset();
    Dir.reset();
  }

  QString Path(const QString& name) const { return Dir->filePath(name); }

  // Opens a file of the folder with no box on the way.
  void Open(const QString& name) {
    TModalScript script;
    script.ChooseFile(Path(name));
    W->Document.SetModified(false);
    W->Open1->trigger();
    QVERIFY(script.Done());
    QVERIFY(script.Boxes.isEmpty());
  }

  // Saves both editors' texts under a name of the folder.
  void SaveAs(const QString& name, const QString& source, const QString& strings) {
    W->Memo1->setPlainText(source);
    W->Memo2->setPlainText(strings);
    TModalScript script;
    script.ChooseFile(Path(name));
    W->SaveAs1->trigger();
    QVERIFY(script.Done());
    W->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(W));
  }

  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;
};
