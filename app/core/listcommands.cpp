#include "app/core/listcommands.h"

#include <algorithm>
#include <array>

#include "app/model/timetext.h"

namespace scorch {

namespace {
void sortUnique(std::vector<int>& rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

int captionNumber(const std::string& caption) {
  try {
    return StrToInt(caption);
  } catch (const ConversionError&) {
    return 0;
  }
}
}  // namespace

void RebuildTableFromCaptions(Intake& intake, int oldTrackCount) {
  AppState& state = intake.state();
  TrackListView& view = intake.view();
  const int rows = std::min(view.rowCount(), TrackTable::kMaxTracks);
  std::vector<TTrackRecord> rebuilt(static_cast<std::size_t>(rows));
  for (int k = 0; k < rows; ++k) {
    const int from = captionNumber(view.row(k).caption);
    if (from >= 1 && from <= TrackTable::kMaxTracks) rebuilt[static_cast<std::size_t>(k)] = state.Tracks[from];
  }
  const int last = std::clamp(oldTrackCount, 0, TrackTable::kMaxTracks);
  for (int i = 1; i <= last; ++i) state.Tracks.EmptyEntry(i);
  for (int k = 0; k < rows; ++k) state.Tracks[k + 1] = std::move(rebuilt[static_cast<std::size_t>(k)]);
  state.TrackCount() = rows;
  for (int k = 0; k < rows; ++k) view.setRowCaption(k, TwoDigits(k + 1));
}

void DeleteRows(Intake& intake, std::vector<int> selectedRows) {
  TrackListView& view = intake.view();
  sortUnique(selectedRows);
  const int oldCount = intake.state().TrackCount();
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
    const int r = *it;
    if (r < 0 || r >= view.rowCount()) continue;
    std::int32_t secs = 0;
    try {
      secs = TimeToSecs(view.row(r).length);
    } catch (const ConversionError&) {
    }
    intake.AddToLength(-secs);
    view.removeRow(r);
  }
  RebuildTableFromCaptions(intake, oldCount);
  if (intake.state().TrackCount() == 0) intake.Clear();
}

bool MoveRows(Intake& intake, std::vector<int> selectedRows, int targetRow) {
  TrackListView& view = intake.view();
  const int count = view.rowCount();
  sortUnique(selectedRows);
  selectedRows.erase(std::remove_if(selectedRows.begin(), selectedRows.end(),
                                    [&](int r) { return r < 1 || r > count; }),
                     selectedRows.end());
  if (selectedRows.empty() || count == 0) return false;
  const int T = (targetRow < 1 || targetRow > count) ? count : targetRow;

  // Rows are followed by identity while copies are inserted and originals removed, so
  // the positions shift exactly as the list's own rows do.
  std::vector<int> ids(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
  const auto positionOf = [&](int id) {
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());  // 0-based
  };
  const bool up = T < selectedRows.front();
  int moved = 0;
  int copyId = count + 1;
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it, ++moved) {
    const int original = positionOf(*it);
    const ListRow copy = view.row(original);
    // Up: before row T. Down: after position T - m.
    const int insertAt = std::clamp(up ? T - 1 : T - moved, 0, static_cast<int>(ids.size()));
    view.insertRow(insertAt, copy);
    ids.insert(ids.begin() + insertAt, copyId++);
    const int from = positionOf(*it);
    view.removeRow(from);
    ids.erase(ids.begin() + from);
  }
  intake.state().ReburnReady = false;
  RebuildTableFromCaptions(intake, intake.state().TrackCount());
  return true;
}

std::string PlayListText(const AppState& state, std::vector<int> selectedRows) {
  sortUnique(selectedRows);
  std::string text;
  for (int r : selectedRows) {
    if (r < 0 || r >= state.TrackCount()) continue;
    text += state.Tracks[r + 1].SourceFile + "\r\n";
  }
  return text;
}

std::string CopyListText(const AppState& state, const std::string& artistLabel, const std::string& artist,
                         const std::string& titleLabel, const std::string& title) {
  std::string text = artistLabel + ": " + artist + "\r\n" + titleLabel + ": " + title + "\r\n" +
                     std::string(42, '=') + "\r\n";
  for (int i = 1; i <= state.TrackCount(); ++i)
    text += TwoDigits(i) + " - " + state.Tracks[i].Performer + " - " + state.Tracks[i].Title + "\r\n";
  return text;
}

}  // namespace scorch
