// The track list: a report-style list whose rows can be dragged to reorder them and on
// which files from a file manager can be dropped.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace scorch {

class TrackListWidget final : public QTreeWidget {
  Q_OBJECT

 public:
  // The mime type that carries the 1-based numbers of the rows a drag started with.
  static constexpr const char* kRowsMimeType = "application/x-scorch-track-rows";

  explicit TrackListWidget(QWidget* parent = nullptr);

  // Rows dropped on row `targetRow` (1-based; 0 below the last row).
  std::function<void(const std::vector<int>& selectedRows, int targetRow)> onRowsDropped;
  // Files dropped from outside.
  std::function<void(std::vector<std::string> paths)> onFilesDropped;
  // A key released on the list.
  std::function<void(QKeyEvent*)> onKeyUp;
  // The context menu is asked for at a position in viewport coordinates.
  std::function<void(const QPoint&)> onContextMenu;

  // Fixed order: rows cannot be dragged (the key handler checks it too).
  void setRowsDraggable(bool on);

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  Qt::DropActions supportedDropActions() const override;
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

}  // namespace scorch
