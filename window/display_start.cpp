#include "window/display_start.h"

#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <string>

namespace {

struct THeldMessage {
  QtMsgType Type;
  QString Text;
};

const char* Program = nullptr;
QtMessageHandler Previous = nullptr;
QList<THeldMessage>* Held = nullptr;
bool Holding = false;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    Held->append({type, text});
    return;
  }
  std::fprintf(stderr, "%s\n", NoDisplayLine(Program));
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

const char* NoDisplayLine(const char* program) {
  static std::string line;
  const QByteArray x = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
  const std::string name = program;
  std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  if (!x.isEmpty() || !wayland.isEmpty())
    why = "the display " + (x.isEmpty() ? wayland : x).toStdString() + " does not answer";
  line = name + ": cannot show its window: " + why + "; run it on a desktop, or without one under Xvfb: xvfb-run -a " +
         name;
  return line.c_str();
}

TDisplayStart::TDisplayStart(const char* program) {
  Program = program;
  Held = new QList<THeldMessage>;
  Holding = true;
  Previous = qInstallMessageHandler(HoldMessage);
}

void TDisplayStart::Reached() {
  if (!Holding) return;
  Holding = false;
  qInstallMessageHandler(Previous);
  for (const THeldMessage& message : *Held) {
    if (message.Type == QtWarningMsg || message.Type == QtCriticalMsg)
      qWarning("%s", qPrintable(message.Text));
    else if (message.Type == QtInfoMsg)
      qInfo("%s", qPrintable(message.Text));
    else
      qDebug("%s", qPrintable(message.Text));
  }
  delete Held;
  Held = nullptr;
}
