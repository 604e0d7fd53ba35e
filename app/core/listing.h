// The command-line listing: runs the intake on paths exactly as one drop, without a
// window, and prints the result as tab-separated records.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/core/tracklistview.h"

namespace scorch {

// A track list kept in plain values; messages go to an error stream.
class PlainTrackList final : public TrackListView {
 public:
  explicit PlainTrackList(std::ostream& errors) : errors_(errors) {}

  int rowCount() const override { return static_cast<int>(rows_.size()); }
  ListRow row(int index) const override { return rows_.at(static_cast<std::size_t>(index)); }
  void appendRow(const ListRow& row) override { rows_.push_back(row); }
  void insertRow(int index, const ListRow& row) override {
    rows_.insert(rows_.begin() + index, row);
  }
  void removeRow(int index) override { rows_.erase(rows_.begin() + index); }
  void setRowCaption(int index, const std::string& caption) override {
    rows_.at(static_cast<std::size_t>(index)).caption = caption;
  }
  void removeAllRows() override { rows_.clear(); }
  std::string artistText() const override { return artist_; }
  void setArtistText(const std::string& text) override { artist_ = text; }
  std::string titleText() const override { return title_; }
  void setTitleText(const std::string& text) override { title_ = text; }
  void setLengthText(const std::string& text) override { length_ = text; }
  std::string lengthText() const { return length_; }
  void resetControls() override {}
  void setFixedOrder(bool) override {}
  void showError(const std::string& message) override { errors_ << message << '\n'; }

 private:
  std::ostream& errors_;
  std::vector<ListRow> rows_;
  std::string artist_, title_, length_ = "00:00";
};

// Prints  disc<TAB>ARTIST<TAB>TITLE<TAB>mm:ss  and then one line per track:
// NN<TAB>mm:ss<TAB>PERFORMER<TAB>TITLE<TAB>FILETYPE<TAB>SOURCEFILE. Returns the exit code.
int runListing(const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors);

}  // namespace scorch
