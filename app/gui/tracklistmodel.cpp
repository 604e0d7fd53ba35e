#include "app/gui/tracklistmodel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "disc/model/timetext.h"

namespace scorch {

TrackListModel::TrackListModel(Disc& disc, QObject* parent) : QAbstractTableModel(parent), disc_(disc) {
  headers_ = QStringList(ColumnCount, QString());
  disc_.addObserver(this);
}

TrackListModel::~TrackListModel() { disc_.removeObserver(this); }

int TrackListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : disc_.trackCount(); }

int TrackListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TrackListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= disc_.trackCount()) return {};
  const Track& track = disc_.track(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
        case NumberColumn: return QString::fromStdString(twoDigits(index.row() + 1));
        case NameColumn: return QString::fromStdString(track.title);
        case PerformerColumn: return QString::fromStdString(track.performer);
        case LengthColumn: return QString::fromStdString(secsToTime(shownSeconds(track)));
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == LengthColumn) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      return {};
    case Qt::DecorationRole:
      if (index.column() == NumberColumn) return QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
      return {};
    default: return {};
  }
}

QVariant TrackListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return {};
  if (role == Qt::DisplayRole) return headers_.at(section);
  if (role == Qt::TextAlignmentRole && section == LengthColumn)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags TrackListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (editor_ && isEditable(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TrackListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !editor_ || !isEditable(index.column()) ||
      index.row() >= disc_.trackCount())
    return false;
  // The text as typed, without the blanks at its ends; the disc tells the views.
  return editor_(index.row(), static_cast<Column>(index.column()), value.toString().trimmed().toStdString());
}

void TrackListModel::setHeaderTexts(const QStringList& texts) {
  headers_ = texts;
  while (headers_.size() < ColumnCount) headers_ << QString();
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TrackListModel::tracksAboutToBeInserted(int first, int count) { beginInsertRows({}, first, first + count - 1); }
void TrackListModel::tracksInserted(int, int) { endInsertRows(); }
void TrackListModel::tracksAboutToBeRemoved(int first, int count) { beginRemoveRows({}, first, first + count - 1); }
void TrackListModel::tracksRemoved(int first, int) {
  endRemoveRows();
  // The rows below were renumbered.
  if (first < disc_.trackCount())
    emit dataChanged(index(first, NumberColumn), index(disc_.trackCount() - 1, NumberColumn), {Qt::DisplayRole});
}
void TrackListModel::tracksChanged(int first, int count) {
  emit dataChanged(index(first, 0), index(first + count - 1, ColumnCount - 1), {Qt::DisplayRole, Qt::EditRole});
}
void TrackListModel::tracksAboutToBeReordered() { emit layoutAboutToBeChanged(); }
void TrackListModel::tracksReordered() {
  // Every row shows its position's track now; persistent indexes (the selection) keep
  // their positions.
  emit layoutChanged();
  if (disc_.trackCount() > 0)
    emit dataChanged(index(0, 0), index(disc_.trackCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

}  // namespace scorch
