// The track list: a report-style view of the disc's tracks whose rows can be dragged to
// reorder them and on which files from a file manager can be dropped. It forwards what
// the user does; the main window turns it into commands on the disc.
#pragma once

#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

namespace scorch {

class TrackListView final : public QTreeView {
  Q_OBJECT

 public:
  // The mime type that carries the 1-based numbers of the rows a drag started with.
  static constexpr const char* kRowsMimeType = "application/x-scorch-track-rows";

  explicit TrackListView(QWidget* parent = nullptr);

  // Fixed order: rows cannot be dragged.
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

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool acceptable(const QMimeData* mime) const;
};

// Local files among dragged URLs, as the byte paths the file system knows them by.
std::vector<std::string> localPathsOf(const QMimeData* mime);

// The mime data a drag of these rows (1-based) carries.
QMimeData* rowsMimeData(const std::vector<int>& rows);

}  // namespace scorch
