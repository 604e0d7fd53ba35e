// The track list's editing commands that rearrange rows and table together: Delete, Move
// (drag and drop of rows), the Play list and the Copy List text. Rows are found in the
// table through their captions, the track numbers they had before rows moved.
#pragma once

#include <string>
#include <vector>

#include "app/core/intake.h"

namespace scorch {

// Removes the given rows (0-based, any order), subtracts their lengths from the disc,
// rebuilds the table from the remaining rows' captions and renumbers them. An empty list
// afterwards runs Clear.
void DeleteRows(Intake& intake, std::vector<int> selectedRows);

// Moves the selected rows (1-based, as when the drag started) to the drop target row
// (1-based; 0 when the drop was below the last row). Returns false when nothing was
// selected.
bool MoveRows(Intake& intake, std::vector<int> selectedRows, int targetRow);

// Entry n for every row n again: row k takes the entry whose number its caption holds,
// then captions are renumbered 01, 02, ...
void RebuildTableFromCaptions(Intake& intake, int oldTrackCount);

// The lines of scorch.m3u for the selected rows (0-based), top to bottom, each ending in
// CR LF.
std::string PlayListText(const AppState& state, std::vector<int> selectedRows);

// The track list as clipboard text: Artist and Title lines, a rule, one line per track.
std::string CopyListText(const AppState& state, const std::string& artistLabel, const std::string& artist,
                         const std::string& titleLabel, const std::string& title);

}  // namespace scorch
