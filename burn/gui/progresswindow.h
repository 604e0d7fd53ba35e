// The progress window: the only window on screen while a burn runs. Stage texts at the top,
// the estimated, elapsed and remaining times, the log of the decoders and the writer, a
// gauge, Cancel while the burn works (Esc too), and OK once it has ended.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "burn/core/burnjob.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace scorch {

class CloseGuard;
class StringTable;

class ProgressWindow final : public QWidget, public BurnObserver {
  Q_OBJECT

 public:
  // `mainWindow` is the window this one centres on when shown.
  explicit ProgressWindow(const StringTable& texts, QWidget* mainWindow = nullptr);
  ~ProgressWindow() override;

  // A burn begins: OK disabled, Cancel offered, the log empty, the window shown.
  void beginBurn();
  // The plan of a burn is being checked (cdrdao tells what disc the writer holds): the
  // window says so and offers Cancel, beside the main window.
  void beginCheck();
  // The user confirmed stopping the write: Cancel is disabled, the step says the write is
  // being stopped; cdrdao's lines and its end follow as usual.
  void writeStopping();
  // A line the program itself adds to the log (Scorch quits when the write has ended).
  void addNotice(const QString& text);
  // The burn to come is a simulation (cdrdao simulate): its good end says so.
  void setSimulation(bool on) { simulation_ = on; }
  // Asked before the window closes; while it says no (a tool or a conversion runs), the
  // close box does nothing.
  void setCloseGuard(CloseGuard* guard) { closeGuard_ = guard; }
  // The seconds counted since cdrdao reported its speed.
  int elapsedSeconds() const { return elapsed_; }

  // BurnObserver
  void statusChanged(const std::string& stage, const std::string& step) override;
  void lineAdded(const std::string& line) override;
  void writeStarted(int estimateSeconds) override;
  void writeProgress(const WrittenMegabytes& written) override;
  void nextBlankNeeded(int written, int copies) override;
  void failed(const std::string& message) override;
  void finished(bool succeeded, int exitCode) override;
  void cancelCameTooLate() override;
  void cancelled() override;

 signals:
  // The window closed: the main window comes back.
  void closed();
  // Cancel or Esc while the burn works; the program decides (and asks before a write is
  // stopped).
  void cancelRequested();
  // The burn has ended: written, failed or cancelled.
  void burnEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Caption (string 53), OK (47) and the three time captions (66, 67, 68).
  void applyShownTexts();
  void centreOnMainWindow();
  // Once a second while cdrdao writes.
  void tick();
  // The burn is over: Cancel goes, OK comes, the window can be closed.
  void offerClose();

  const StringTable& texts_;
  bool simulation_ = false;
  int elapsed_ = 0;
  // Where the write stands, for the gauge, the times and the percentages.
  WriteCount count_;
  // " - 50%" after the caption while a write is counted.
  QString captionSuffix_;
  // Shows `count_` without counting a second.
  void showCount();
  QPointer<QWidget> mainWindow_;
  CloseGuard* closeGuard_ = nullptr;

  QFrame* stagePanel_ = nullptr;
  QLabel* stageLabel_ = nullptr;
  QLabel* stepLabel_ = nullptr;
  QLabel* estimatedCaption_ = nullptr;
  QLabel* elapsedCaption_ = nullptr;
  QLabel* remainingCaption_ = nullptr;
  QLabel* estimatedLabel_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QLabel* remainingLabel_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer* secondsTimer_ = nullptr;
};

}  // namespace scorch
