#include "window/application.h"

#include <canberra.h>

#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <memory>

#include "base/quiet_sound.h"
#include "document/recovery.h"
#include "tower/tower_choice.h"
#include "window/about.h"
#include "window/form_edit_program.h"
#include "window/pictures.h"
#include "window/progress_forms.h"
#include "window/termination_signals.h"

namespace {

void ShowEscapedError(const QString& message) {
  if (FormEditProgram) {
    FormEditProgram->ReportApplicationError(message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok);
  box.exec();
}

// The resolution at which the window's controls turn points into pixels: their screen's.
double FontDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? std::max(1.0, screen->logicalDotsPerInchY()) : 96.0;
}

// One sound-event context for the run, made at the first beep; none where there is no sound.
ca_context* SoundEvents() {
  static ca_context* context = [] {
    QuietSoundLibrary();
    ca_context* made = nullptr;
    if (ca_context_create(&made) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
    ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "Kelvaro", CA_PROP_APPLICATION_ID,
                            "kelvaro", nullptr);
    return made;
  }();
  return context;
}

// Puts the caption font back whenever another font is made the application's.
class TCaptionFontKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange && QApplication::font() != CaptionFont())
      QApplication::setFont(CaptionFont());
    return false;
  }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's own dialogs everywhere, the same on every desktop.
  setAttribute(Qt::AA_DontUseNativeDialogs);
  setDesktopFileName("kelvaro");
}

int TApplication::RunKelvaro(const QString& programFile) {
  // The application's own name, as the desktop lists it; the window caption stays the program's.
  setApplicationName("Kelvarium");
  // The tower driver and its link session, handed to the window; the tower of `--tower DEVICE`,
  // else KELVARO_TOWER, else the stored choice, is port 1.
  TFormEditProgram window(TBrickLink::Tower(ChosenTowerDevice(arguments())));
  FormEditProgram = &window;
  EndOnTerminationSignals(window);
  FormAbout = new TFormAbout(&window);
  auto printing = std::make_unique<TFormPrinting>(&window);
  FormPrinting = printing.get();
  auto saving = std::make_unique<TFormSaving>(&window);
  FormSaving = saving.get();
  window.show();
  // A signal inside a box of the start ends it: no later box waits, and the main loop never runs.
  if (!programFile.isEmpty() && !TerminationExitCode()) window.OpenDocument(programFile);
  if (!TerminationExitCode()) window.OfferRecoveries(QDir::homePath(), ProgramStateFolder());
  const int result = TerminationExitCode() ? *TerminationExitCode() : exec();
  FormPrinting = nullptr;
  FormSaving = nullptr;
  return result;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  try {
    handled = QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowEscapedError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowEscapedError("An unknown error occurred.");
  }
  // The main window is the application's: the progress windows never keep the program alive.
  if (event->type() == QEvent::Close && receiver == FormEditProgram && event->isAccepted()) quit();
  return handled;
}

void SetPointSizeAt96Dpi(QFont& font, double points) { font.setPointSizeF(points * 96.0 / FontDpi()); }

QFont CaptionFont() {
  const QString classic = "MS Sans Serif";
  QFont font(QFontDatabase::hasFamily(classic) ? classic : QString("Arial"));
  SetPointSizeAt96Dpi(font, 8);
  return font;
}

// A desktop theme (qt6ct) sets its own font once the program runs, and again at each change of it:
// the caption font is put back each time, so that menus, tips and boxes never read larger than
// the captions.
void UseCaptionFontThroughout() {
  static TCaptionFontKeeper* keeper = nullptr;
  if (!keeper && qApp) {
    keeper = new TCaptionFontKeeper(qApp);
    qApp->installEventFilter(keeper);
  }
  // Without a class name this also drops the theme's own fonts for menus and other classes.
  QApplication::setFont(CaptionFont());
}

QCursor BusyCursor() { return QCursor(HourglassPicture(), HourglassHotSpot.x(), HourglassHotSpot.y()); }

bool IsBusyCursor(const QCursor& cursor) {
  return cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == HourglassHotSpot &&
         cursor.pixmap().toImage() == HourglassPicture().toImage();
}

bool SystemBeep() {
  if (ca_context* context = SoundEvents()) {
    const int played = ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                       "Invalid action", nullptr);
    if (played == CA_SUCCESS) return true;
  }
  QApplication::beep();
  return false;
}
