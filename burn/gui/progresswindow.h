// The progress window: the only window on screen while a burn runs. Stage texts at the top,
// the estimated, elapsed and remaining times, the log of the decoders and the writer, a
// gauge, and OK once the write has ended.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace scorch {

class StringTable;

class TfrmProgress final : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` is the window this one centres on when shown.
  explicit TfrmProgress(const StringTable& texts, QWidget* mainWindow = nullptr);
  ~TfrmProgress() override;

  // The gauge's bar colour.
  static constexpr QRgb kSkyBlue = 0xFFA6CAF0;

  // Caption (string 53), OK (47) and the three time captions (66, 67, 68).
  void FormShow();

  QFrame* pnlStage = nullptr;
  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;
  QLabel* lblEstimatedTime = nullptr;
  QLabel* lblElapsedTime = nullptr;
  QLabel* lblRemainingTime = nullptr;
  QLabel* lblEstimatedTime2 = nullptr;
  QLabel* lblElapsedTime2 = nullptr;
  QLabel* lblRemainingTime2 = nullptr;
  QPlainTextEdit* memoProgress = nullptr;
  QProgressBar* GaugeScorching = nullptr;
  QPushButton* btnOK = nullptr;
  QTimer* TimerScorching = nullptr;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void centreOnMainWindow();

  const StringTable& texts_;
  QPointer<QWidget> mainWindow_;
};

}  // namespace scorch
