// The main window: the track list, the disc Artist and Title fields, the disc length and
// the command buttons. It owns the program-wide state and the intake, and hands them to
// the code that needs them.
#pragma once

#include <QWidget>
#include <memory>

#include "app/core/appstate.h"
#include "app/core/intake.h"
#include "app/core/tracklistview.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace scorch {

class TfrmMain final : public QWidget, public TrackListView {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  AppState& state() { return state_; }
  Intake& intake() { return *intake_; }

  // TrackListView
  int rowCount() const override;
  ListRow row(int index) const override;
  void appendRow(const ListRow& row) override;
  void setRowCaption(int index, const std::string& caption) override;
  void removeAllRows() override;
  std::string artistText() const override;
  void setArtistText(const std::string& text) override;
  std::string titleText() const override;
  void setTitleText(const std::string& text) override;
  void setLengthText(const std::string& text) override;
  void resetControls() override;
  void setFixedOrder(bool fixed) override;
  void showError(const std::string& message) override;

  static constexpr int kNameColumnWidth = 243;
  static constexpr int kNameColumnNarrow = 227;

 public slots:
  void btnClearClick();
  void btnQuitClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  // Keeps room for the vertical scroll bar once the list outgrows its height.
  void ListView1Change();

  AppState state_;
  std::unique_ptr<Intake> intake_;

  QLabel* lblArtist = nullptr;
  QLineEdit* lbldtArtist = nullptr;
  QLabel* lblTitle = nullptr;
  QLineEdit* lbldtTitle = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QPushButton* btnScorch = nullptr;
  QGroupBox* grpbxCDLength = nullptr;
  QLabel* lblLength = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnQuit = nullptr;
};

}  // namespace scorch
