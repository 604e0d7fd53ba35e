// Helpers for the GUI tests: what a file manager does when files are dropped, and reading
// the track list.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>
#include <string>
#include <vector>

namespace scorch::test {

// Sends a drag enter and a drop of local files at `pos` (default: the centre) of `target`;
// true when both were accepted.
inline bool dropLocalFiles(QWidget* target, const std::vector<std::string>& paths, QPoint pos = QPoint(-1, -1)) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime.setUrls(urls);
  if (pos == QPoint(-1, -1)) pos = target->rect().center();
  QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// The texts of one column of a list, top to bottom.
inline QStringList columnTexts(const QTreeWidget* list, int column) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}

}  // namespace scorch::test
