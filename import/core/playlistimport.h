// Playlists (M3U, PLS, FPL) read into the paths they list, and dropped web pages renamed
// after their titles.
#pragma once

#include <string>
#include <vector>

namespace scorch {

enum class PlaylistType { M3u, Pls, Fpl, Xspf };

// Why a playlist listed nothing: it cannot be read (missing, no regular file, no
// permission), it is too large to be read, or its contents are no playlist of its type.
enum class PlaylistProblem { None, Unreadable, TooLarge, Invalid };

struct PlaylistReading {
  std::vector<std::string> paths;  // in the playlist's order
  PlaylistProblem problem = PlaylistProblem::None;
  std::string detail;  // the parser's message, for a playlist that is not valid
};

// The paths a playlist lists, in its order; FPL entries that are cue sheets are left out.
// Nothing is thrown: a playlist that cannot be used says why in `problem`.
PlaylistReading readPlaylist(const std::string& path, PlaylistType type);

// The name, in the page's own folder, that renameWebPage gives a web page: its title plus
// ".htm"; empty when the page has no usable title or is larger than 16 MB. Throws FileError
// when it cannot be read.
std::string webPageTarget(const std::string& path);

// Renames the web page to webPageTarget unless a file of that name exists.
void renameWebPage(const std::string& path);

}  // namespace scorch
