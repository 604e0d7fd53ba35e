// The commands of the track list: Clear, Delete, the Play list and the Copy List text.
// (Moving rows is the disc model's own operation.)
#pragma once

#include <string>
#include <vector>

#include "burn/model/jobfolder.h"
#include "disc/model/disc.h"

namespace scorch {

// The Clear command: the job folder emptied, the disc as at start.
void clearDisc(Disc& disc, const std::string& jobDirectory);

// Removes the given rows (0-based, any order); a list left empty is cleared.
void deleteTracks(Disc& disc, const std::vector<int>& rows, const std::string& jobDirectory);

// The lines of scorch.m3u for the selected rows (0-based), top to bottom, each ending in
// CR LF.
std::string playListText(const Disc& disc, std::vector<int> selectedRows);

// The track list as clipboard text: Artist and Title lines, a rule, one line per track.
std::string copyListText(const Disc& disc, const std::string& artistLabel, const std::string& titleLabel);

}  // namespace scorch
