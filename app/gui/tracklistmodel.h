// The disc's tracks as a Qt item model for the track list: one row per track with its
// number, title and length. It only shows the disc; every change comes from the model.
#pragma once

#include <QAbstractTableModel>

#include "disc/model/disc.h"

namespace scorch {

class TrackListModel final : public QAbstractTableModel, private DiscObserver {
  Q_OBJECT

 public:
  // Who plays each track stands beside its title, so a mixed list shows it.
  enum Column { NumberColumn, NameColumn, PerformerColumn, LengthColumn, ColumnCount };

  explicit TrackListModel(Disc& disc, QObject* parent = nullptr);
  ~TrackListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void setHeaderTexts(const QStringList& texts);

 private:
  void tracksAboutToBeInserted(int first, int count) override;
  void tracksInserted(int first, int count) override;
  void tracksAboutToBeRemoved(int first, int count) override;
  void tracksRemoved(int first, int count) override;
  void tracksAboutToBeReordered() override;
  void tracksReordered() override;

  Disc& disc_;
  QStringList headers_;
};

}  // namespace scorch
