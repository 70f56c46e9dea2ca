#pragma once
// "Watch...": a window of its own beside the main window, not modal. The user ticks the values
// to watch and an interval (never below what the line allows, shown beside it); watching polls
// them in turn and draws each as a line, the last five minutes kept. "Upload datalog" reads and
// draws the brick's datalog; either picture exports to CSV.
//
// While it watches, the window holds the link as an autopoll does (features/watch_link.h):
// "Pause", closing the window or the end of the watch give the link back.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "features/watch_csv.h"
#include "features/watch_link.h"
#include "features/watch_sampler.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TWatchChart;

class TWatchWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TWatchWindow(std::unique_ptr<TWatchLink> link, QWidget* parent = nullptr);
  ~TWatchWindow() override;

  // The handlers of the window's buttons and lists.
  void ButtonWatchClick();     // "Start", "Pause", "Resume"
  void ButtonUploadClick();    // "Upload datalog"
  void UploadTimer();          // the next part of the datalog is due
  void ButtonExportClick();    // "Export CSV..." of the picture shown
  void SourcesChanged();       // a tick was set or cleared
  void StepTimer();            // the next poll is due

  // Ticks or unticks a value, as a click on its box does.
  void Tick(TWatchSource source, bool ticked);
  std::vector<TWatchSource> TickedSources() const;
  bool Watching() const { return Hold.Watching(); }
  bool Uploading() const { return Hold.Uploading(); }
  QTimer* Uploader() const { return UploadStepper; }

  // Controls, public so that tests drive the real window.
  QListWidget* ListSources = nullptr;
  QSpinBox* SpinInterval = nullptr;
  QLabel* LabelMinimum = nullptr;  // the shortest interval and why
  QLabel* LabelRaised = nullptr;   // that the interval was raised to it, until the user sets one
  QPushButton* ButtonWatch = nullptr;
  QPushButton* ButtonUpload = nullptr;
  QPushButton* ButtonExport = nullptr;
  QTabWidget* Tabs = nullptr;
  TWatchChart* ChartLive = nullptr;
  TWatchChart* ChartDatalog = nullptr;
  QLabel* LabelStatus = nullptr;

  TWatchSampler Sampler;                 // the ticked values and the live record
  std::vector<TDatalogEntry> Datalog;    // the last upload
  QString LastExportPath;                // proposed by the next export

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The main window closing stops the watch before the port is closed.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void StopWatching(const QString& caption);
  void GiveLinkBack();
  void LetInputIn();
  void EndUpload(const QString& status);
  void ShowLive();
  void ShowMinimum();
  void ShowDatalog();
  void ShowStatus();
  void Refuse(const QString& text);

  TWatchHold Hold;               // the link, held for the watch, the upload or both
  QTimer* Stepper = nullptr;     // single shot: the next poll
  QTimer* UploadStepper = nullptr;  // single shot: the next part of the datalog
  TDatalogReader Reader;         // the upload under way
  QString DatalogNote;           // how the last upload went, after the watch's own status
  bool Raising = false;          // the interval is being raised to what the link allows
};
