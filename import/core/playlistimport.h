// Playlists (M3U, PLS, FPL) read into the paths they list, and dropped web pages renamed
// after their titles.
#pragma once

#include <string>
#include <vector>

namespace scorch {

enum class PlaylistType { M3u, Pls, Fpl };

// The paths a playlist lists, in its order. A PLS or FPL file that cannot be read lists
// nothing; an M3U file that cannot be read throws FileError with its reason. FPL entries
// that are cue sheets are left out.
std::vector<std::string> PlaylistEntries(const std::string& path, PlaylistType type);

void RenameWebPage(const std::string& path);

}  // namespace scorch
