// Playlists (M3U, PLS, FPL) read into the paths they list, and dropped web pages renamed
// after their titles.
#pragma once

#include <string>
#include <vector>

namespace scorch {

enum class PlaylistType { M3u, Pls, Fpl, Xspf };

// The paths a playlist lists, in its order. A PLS or FPL file that cannot be read lists
// nothing; an M3U or XSPF file that cannot be read, and an XSPF file that is no well-formed
// XML, throw FileError with the reason. FPL entries
// that are cue sheets are left out.
std::vector<std::string> PlaylistEntries(const std::string& path, PlaylistType type);

void RenameWebPage(const std::string& path);

}  // namespace scorch
