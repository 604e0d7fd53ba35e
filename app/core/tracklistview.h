// What the intake and the list commands need of the main window: the track list's rows,
// the disc Artist and Title fields, the length label, and a place for error messages.
// The main window implements it with its widgets; the command-line listing with plain
// values.
#pragma once

#include <functional>
#include <string>

namespace scorch {

struct ListRow {
  std::string caption;  // the track number, "01"
  std::string name;     // the title at admission
  std::string length;   // mm:ss
};

class TrackListView {
 public:
  virtual ~TrackListView() = default;

  virtual int rowCount() const = 0;
  virtual ListRow row(int index) const = 0;  // 0-based
  // Appends a row; an inserted row enables the burn button and the list's menu items.
  virtual void appendRow(const ListRow& row) = 0;
  // Inserts a row before `index` (index == rowCount() appends); like appendRow it counts
  // as an inserted row.
  virtual void insertRow(int index, const ListRow& row) = 0;
  virtual void removeRow(int index) = 0;
  virtual void setRowCaption(int index, const std::string& caption) = 0;
  virtual void removeAllRows() = 0;

  virtual std::string artistText() const = 0;
  virtual void setArtistText(const std::string& text) = 0;
  virtual std::string titleText() const = 0;
  virtual void setTitleText(const std::string& text) = 0;
  virtual void setLengthText(const std::string& text) = 0;

  // Clear's window steps: rows draggable and deletable again, burn button and list menu
  // items disabled, copy buffer emptied, Name column back to its first width.
  virtual void resetControls() = 0;
  // The list switched to fixed order (a cue sheet came in).
  virtual void setFixedOrder(bool fixed) = 0;

  // A failure the user must see (a file that cannot be opened, a failed import).
  virtual void showError(const std::string& message) = 0;
  // A message of the program's own (a string-table text) in a message box.
  virtual void showMessage(const std::string& message) { showError(message); }
  // Runs a long list operation (a playlist import) while the wait window is shown and the
  // main window is disabled; without a window it simply runs.
  virtual void runLongOperation(const std::function<void()>& work) { work(); }
};

}  // namespace scorch
