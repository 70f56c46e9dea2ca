// The window under a desktop's theme: the lit indicators and the unselected range button read at a
// glance in light and in dark colours, and menus, tips and message boxes keep the captions' font
// where the theme sets a larger one. Plain, the test gives the window the dark colours and the
// 12-point font that a theme sets once the program runs; as tst_desktop_theme_qt6ct it runs under
// qt6ct itself with its "darker" scheme and a 12-point font, where qt6ct is installed.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <cstdio>

#include "tests/window/window_test_support.h"
#include "window/application.h"

namespace {

constexpr int SkippedExitCode = 77;
constexpr double kTextContrast = 4.5;  // a tick reads as text does
constexpr double kRingContrast = 3.0;  // the outline of a control against its ground

bool UnderQt6ct() { return qEnvironmentVariable("KELVARO_TEST_THEME") == "qt6ct"; }

double Luminance(QColor colour) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between a pixel of `lit` and the same pixel of `unlit`: the tick's core
// against the box it is drawn in.
double MarkContrast(const QImage& unlit, const QImage& lit) {
  double best = 1;
  for (int y = 0; y < lit.height(); ++y)
    for (int x = 0; x < lit.width(); ++x) best = std::max(best, Contrast(lit.pixelColor(x, y), unlit.pixelColor(x, y)));
  return best;
}

// The strongest contrast between the ground (the corner pixel) and any pixel of the indicator.
double RingContrast(const QImage& button, int indicator) {
  const QColor ground = button.pixelColor(0, 0);
  double best = 1;
  for (int y = 0; y < button.height(); ++y)
    for (int x = 0; x < std::min(indicator, button.width()); ++x)
      best = std::max(best, Contrast(button.pixelColor(x, y), ground));
  return best;
}

// Dark colours as a dark desktop scheme gives them, disabled text included.
QPalette DarkPalette() {
  QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x22, 0x20, 0x20));
  dark.setColor(QPalette::WindowText, QColor(0xd3, 0xd0, 0xc8));
  dark.setColor(QPalette::Text, QColor(0xd3, 0xd0, 0xc8));
  dark.setColor(QPalette::ButtonText, QColor(0xd3, 0xd0, 0xc8));
  dark.setColor(QPalette::Base, QColor(0x1a, 0x1a, 0x1a));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, role, QColor(0x5a, 0x58, 0x55));
  dark.setColor(QPalette::Disabled, QPalette::Base, QColor(0x26, 0x26, 0x26));
  return dark;
}

}  // namespace

class TestDesktopTheme : public QObject {
  Q_OBJECT

  std::unique_ptr<TWindowUnderTest> U;
  TFormEditProgram* W = nullptr;

  // The colours of the row: the light ones as they are, the dark ones as a theme sets them once
  // the window exists; under qt6ct the theme's own.
  void UseColours(const QString& colours) {
    if (colours == "dark") QApplication::setPalette(DarkPalette());
    if (UnderQt6ct()) QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
  }

  void Colours_data() {
    QTest::addColumn<QString>("colours");
    if (UnderQt6ct()) {
      QTest::newRow("qt6ct darker") << "theme";
      return;
    }
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }

 private slots:
  void init() {
    U = std::make_unique<TWindowUnderTest>();
    W = U->Window.get();
    QVERIFY(U->Show());
  }
  void cleanup() {
    W = nullptr;
    U.reset();
    if (!UnderQt6ct()) QApplication::setPalette(QApplication::style()->standardPalette());
  }

  void litIndicatorsReadAtAGlance_data() { Colours_data(); }
  void litIndicatorsReadAtAGlance() {
    QFETCH(QString, colours);
    UseColours(colours);
    for (QCheckBox* indicator : {W->CheckBox3, W->CheckBox1, W->CheckBox2}) {
      QVERIFY(!indicator->isEnabled());  // still out of the user's reach
      indicator->setChecked(false);
      const QImage unlit = indicator->grab().toImage();
      indicator->setChecked(true);
      const QImage lit = indicator->grab().toImage();
      const double contrast = MarkContrast(unlit, lit);
      QVERIFY2(contrast >= kTextContrast,
               qPrintable(QString("%1: %2 to 1").arg(indicator->objectName()).arg(contrast)));
    }
  }

  void unselectedRangeButtonShowsItsRing_data() { Colours_data(); }
  void unselectedRangeButtonShowsItsRing() {
    QFETCH(QString, colours);
    UseColours(colours);
    W->Panel2->show();
    QVERIFY(!W->RadioButtonShortRange->isChecked());
    const int indicator =
        W->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, W->RadioButtonShortRange);
    // Grabbed with its ground, as it shows: the group box it sits in.
    const QImage shown = W->GroupBoxInit->grab(W->RadioButtonShortRange->geometry()).toImage();
    const double contrast = RingContrast(shown, indicator);
    QVERIFY2(contrast >= kRingContrast, qPrintable(QString("%1 to 1").arg(contrast)));
  }

  // Menus, tips and message boxes, with and without an owner, read in the captions' font.
  void menusTipsAndBoxesTakeTheCaptionFont() {
    if (!UnderQt6ct()) QApplication::setFont(QFont("DejaVu Sans", 12));  // as a theme does once the program runs
    QTRY_COMPARE(QApplication::font().pointSizeF(), CaptionFont().pointSizeF());
    const QFont caption = W->Label2->font();
    QMessageBox owned(QMessageBox::Critical, "Error", "Syntax error", QMessageBox::Ok, W);
    QMessageBox alone(QMessageBox::Information, "Kelvaro", "Done", QMessageBox::Ok);
    const QList<QPair<QString, QFont>> fonts = {{"menu", W->File1->font()},
                                                {"tip", QToolTip::font()},
                                                {"owned box", owned.font()},
                                                {"box", alone.font()}};
    for (const auto& [what, font] : fonts) {
      QVERIFY2(font.pointSizeF() == caption.pointSizeF() && font.family() == caption.family(),
               qPrintable(what + ": " + font.toString() + " beside " + caption.toString()));
    }
  }
};

// Under qt6ct: its "darker" scheme and a 12-point font from a configuration of the test's own.
int main(int argc, char** argv) {
  QTemporaryDir config;
  if (UnderQt6ct()) {
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqt6ct.so";
    const QString scheme = "/usr/share/qt6ct/colors/darker.conf";
    if (!QFile::exists(plugin) || !QFile::exists(scheme)) {
      std::printf("SKIP: qt6ct is not installed\n");
      return SkippedExitCode;
    }
    QDir(config.path()).mkpath("qt6ct");
    QFile file(config.filePath("qt6ct/qt6ct.conf"));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("[Appearance]\ncolor_scheme_path=" + scheme.toUtf8() +
               "\ncustom_palette=true\nstyle=Fusion\n\n[Fonts]\n"
               "fixed=\"DejaVu Sans Mono,12,-1,5,50,0,0,0,0,0\"\ngeneral=\"DejaVu Sans,12,-1,5,50,0,0,0,0,0\"\n");
    file.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
  }
  QApplication app(argc, argv);
  TestDesktopTheme test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_theme.moc"
