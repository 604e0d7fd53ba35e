// The progress window: the only window on screen while a burn runs. Stage texts at the top,
// the estimated, elapsed and remaining times, the log of the decoders and the writer, a
// gauge, and OK once the write has ended.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "burn/core/burnjob.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace scorch {

class StringTable;

class ProgressWindow final : public QWidget, public BurnObserver {
  Q_OBJECT

 public:
  // `mainWindow` is the window this one centres on when shown.
  explicit ProgressWindow(const StringTable& texts, QWidget* mainWindow = nullptr);
  ~ProgressWindow() override;

  // The gauge's bar colour.
  static constexpr QRgb kSkyBlue = 0xFFA6CAF0;

  // Caption (string 53), OK (47) and the three time captions (66, 67, 68).
  void applyShownTexts();

  // A burn begins: OK disabled, the log empty, the window shown.
  void beginBurn();
  // While this says no (a tool or a conversion runs), the close box does nothing.
  std::function<bool()> canClose;
  // The window closed: the main window comes back.
  std::function<void()> onClosed;
  // The seconds counted since cdrdao reported its speed.
  int elapsedSeconds() const { return elapsed_; }

  // BurnObserver
  void statusChanged(const std::string& stage, const std::string& step) override;
  void lineAdded(const std::string& line) override;
  void writeStarted(int estimateSeconds) override;
  void writeProgress(const WrittenMegabytes& written) override;
  void failed(const std::string& message) override;
  void finished(bool succeeded, int exitCode) override;

  QFrame* stagePanel = nullptr;
  QLabel* stageLabel = nullptr;
  QLabel* stepLabel = nullptr;
  QLabel* estimatedCaption = nullptr;
  QLabel* elapsedCaption = nullptr;
  QLabel* remainingCaption = nullptr;
  QLabel* estimatedLabel = nullptr;
  QLabel* elapsedLabel = nullptr;
  QLabel* remainingLabel = nullptr;
  QPlainTextEdit* log = nullptr;
  QProgressBar* progressBar = nullptr;
  QPushButton* okButton = nullptr;
  QTimer* secondsTimer = nullptr;

 public slots:
  void onOkClicked();
  void tick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void centreOnMainWindow();

  const StringTable& texts_;
  int elapsed_ = 0;
  // Where the write stands, for the gauge, the times and the percentages.
  WriteCount count_;
  // " - 50%" after the caption while a write is counted.
  QString captionSuffix_;
  // Shows `count_` without counting a second.
  void showCount();
  QPointer<QWidget> mainWindow_;
};

}  // namespace scorch
