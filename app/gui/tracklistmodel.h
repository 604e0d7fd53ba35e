// The disc's tracks as a Qt item model for the track list: one row per track with its
// number, title, performer and length. It only shows the disc; every change comes from the
// model. A title or performer edited in place is handed to the editor set with
// setEditor(), which changes the disc (or refuses).
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>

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
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  void setHeaderTexts(const QStringList& texts);
  // Receives a row's new title or performer (the column tells which); false: refused.
  using Editor = std::function<bool(int row, Column column, const std::string& text)>;
  void setEditor(Editor editor) { editor_ = std::move(editor); }
  static bool isEditable(int column) { return column == NameColumn || column == PerformerColumn; }

 private:
  void tracksAboutToBeInserted(int first, int count) override;
  void tracksInserted(int first, int count) override;
  void tracksAboutToBeRemoved(int first, int count) override;
  void tracksRemoved(int first, int count) override;
  void tracksAboutToBeReordered() override;
  void tracksReordered() override;
  void tracksChanged(int first, int count) override;

  Disc& disc_;
  Editor editor_;
  QStringList headers_;
};

}  // namespace scorch
