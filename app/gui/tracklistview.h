// The track list: a report-style view of the disc's tracks whose rows can be dragged to
// reorder them and on which files from a file manager can be dropped. It forwards what
// the user does; the main window turns it into commands on the disc.
#pragma once

#include <QTreeView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scorch {

class TrackListView final : public QTreeView {
  Q_OBJECT

 public:
  // The mime type that carries the 1-based numbers of the rows a drag started with.
  static constexpr const char* kRowsMimeType = "application/x-scorch-track-rows";

  explicit TrackListView(QWidget* parent = nullptr);

  // Fixed order: rows cannot be dragged; a drag of selected rows the user begins is
  // answered with reorderRefused() instead.
  void setRowsDraggable(bool on);
  // Selected rows, 0-based, ascending.
  std::vector<int> selectedRows() const;

 signals:
  // Rows dropped on row `targetRow` (1-based; 0 below the last row).
  void rowsDropped(const std::vector<int>& selectedRows, int targetRow);
  // Files dropped from outside.
  void filesDropped(const std::vector<std::string>& paths);
  // One of the delete keys was released on the list.
  void deleteKeyReleased();
  // The context menu is asked for at a position in viewport coordinates.
  void menuRequested(const QPoint& pos);
  // The user began to drag rows while their order is fixed.
  void reorderRefused();

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool acceptable(const QMimeData* mime) const;

  // Where a press on a selected row began while the rows cannot be dragged; whether that
  // drag was already refused.
  std::optional<QPoint> fixedPress_;
  bool fixedPressRefused_ = false;
};

// Local files among dragged URLs, as the byte paths the file system knows them by.
std::vector<std::string> localPathsOf(const QMimeData* mime);

// The mime data a drag of these rows (1-based) carries.
QMimeData* rowsMimeData(const std::vector<int>& rows);

}  // namespace scorch
