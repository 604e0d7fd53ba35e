// XSPF playlists (the XML format many Linux players save): the location of each track.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

struct XspfReading {
  // The paths of the tracks in playlist order: each track's first location, a file:// URI
  // turned into its local path, a relative URI resolved against the xml:base in effect
  // (on the location or an element around it), else against the playlist's folder. A
  // location of another scheme (http://, ...) is kept as it is, for the intake to refuse.
  std::vector<std::string> paths;
  // Why the playlist cannot be read ("line 12: ..."); nothing of it counts then.
  std::string error;
};

XspfReading readXspf(std::string_view bytes, std::string_view playlistPath);

}  // namespace scorch
