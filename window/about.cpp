#include "window/about.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "window/window_frame.h"

TFormAbout* FormAbout = nullptr;

namespace {

constexpr const char* Manual[] = {
    "Welcome to the RCX  programmer.",
    "Version: 2.0        2.5.2000",
    "",
    "This program writes RCX Code and sends it to the RCX by itself, through the infrared tower on a "
    "serial port or on USB: nothing else needs to be installed.",
    "The program tells downloadable commands from immediate commands and checks the syntax of every "
    "statement before it is sent.",
    "",
    "Attention:",
    "",
    "1. The instructions EndOfTask, EndLoop, EndWhile, Endif and Else are always followed by \"()\", "
    "as in \"endoftask()\". A word between the parentheses, as in \"EndOfTask(Main)\", is allowed for "
    "readability.",
    "",
    "2. The program tests the link between the computer and the RCX every 5 minutes. The lamp button "
    "at the upper right runs the test at any time.",
    "",
    "3. Project/Check compiles the source. Always check before you send: Project/Send does not check "
    "by itself.",
    "",
    "4. Send transmits the instructions. Instructions between BeginOfTask and EndOfTask are "
    "downloadable: they form a program that runs on the RCX without the computer. All others are "
    "immediate and are carried out from the computer through Send.",
    "",
    "5. Instead of renaming variables you can give values to user strings, which also allows task "
    "names of your own: type \"#define(something,aValue)\" into the editor at the bottom right, for "
    "example \"#define(MyVariable,3)\". Files of former versions are transformed into the new files "
    "when they are loaded (\"Kelvaro 2.0\").",
    "",
    "6. The button showing a computer at the upper right polls information from the RCX.",
    "",
    "7. A command name, variable name or parameter must not contain blanks: everything after a blank "
    "is ignored, so \"Motor_A   +Motor_B\" counts as \"Motor_A\" only. Write \"Motor_A+Motor_B\". "
    "The speller ignores case.",
    "",
    "8. Programs can be saved as rich text, in colour. The comment colour can be changed. Comments "
    "stand between \"{\" and \"}\".",
    "",
    "9. The font of the main editor can be changed.",
    "",
    "Good luck!",
};

}  // namespace

QString AboutText() {
  QStringList lines;
  for (const char* line : Manual) lines << QString::fromLatin1(line);
  return lines.join(u'\n');
}

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About this program");
  setModal(true);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(AboutText());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
  KeepOuterSize(this, QSize(435, 300));
}

TFormAbout::~TFormAbout() {
  if (FormAbout == this) FormAbout = nullptr;
}
