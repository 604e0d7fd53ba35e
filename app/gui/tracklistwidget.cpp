#include "app/gui/tracklistwidget.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace scorch {

std::vector<std::string> localPathsOf(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

TrackListWidget::TrackListWidget(QWidget* parent) : QTreeWidget(parent) {
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

void TrackListWidget::setRowsDraggable(bool on) { setDragEnabled(on); }

QStringList TrackListWidget::mimeTypes() const { return {QString::fromLatin1(kRowsMimeType), "text/uri-list"}; }

QMimeData* TrackListWidget::mimeData(const QList<QTreeWidgetItem*>& items) const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : items) rows.push_back(indexOfTopLevelItem(item) + 1);
  std::sort(rows.begin(), rows.end());
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << static_cast<qint32>(rows.size());
  for (int r : rows) out << static_cast<qint32>(r);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kRowsMimeType), bytes);
  return mime;
}

Qt::DropActions TrackListWidget::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

bool TrackListWidget::acceptable(const QMimeData* mime) const {
  if (!mime) return false;
  if (mime->hasFormat(QString::fromLatin1(kRowsMimeType))) return dragEnabled();
  return !localPathsOf(mime).empty();
}

void TrackListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptable(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TrackListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptable(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TrackListWidget::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!acceptable(mime)) {
    event->ignore();
    return;
  }
  // The drop is handled here in full; the view's own move would disturb rows and table.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (mime->hasFormat(QString::fromLatin1(kRowsMimeType))) {
    QDataStream in(mime->data(QString::fromLatin1(kRowsMimeType)));
    qint32 n = 0;
    in >> n;
    std::vector<int> rows;
    for (qint32 i = 0; i < n && i < 1000 && in.status() == QDataStream::Ok; ++i) {
      qint32 r = 0;
      in >> r;
      rows.push_back(r);
    }
    QTreeWidgetItem* under = itemAt(event->position().toPoint());
    const int target = under ? indexOfTopLevelItem(under) + 1 : 0;
    if (onRowsDropped) onRowsDropped(rows, target);
    return;
  }
  if (onFilesDropped) onFilesDropped(localPathsOf(mime));
}

void TrackListWidget::keyReleaseEvent(QKeyEvent* event) {
  QTreeWidget::keyReleaseEvent(event);
  if (onKeyUp) onKeyUp(event);
}

void TrackListWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (onContextMenu) onContextMenu(event->pos());
  event->accept();
}

}  // namespace scorch
