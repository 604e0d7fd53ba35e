// The text playlists (M3U, PLS) turned into the paths they list, and the title of a web
// page for its new file name.
//
// An entry becomes a path this way: a file:// URI gives the local path it names (percent
// escapes decoded); a URI of another scheme stays as it is, for the intake to refuse; a
// name with a drive letter stays as it is (it names nothing here); otherwise backslashes
// become "/", an absolute name is used as it is and any other name is taken inside the
// playlist's folder. Entries are not trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

class IniFile;

// The path of one entry of the playlist at `playlistPath`.
std::string playlistEntryPath(std::string_view entry, std::string_view playlistPath);

// Every non-empty line of an M3U or M3U8 file's bytes that is not a comment ("#..."), as a
// path, in file order.
std::vector<std::string> m3uEntryPaths(std::string_view bytes, std::string_view playlistPath);

// The entries File0, File1, ... up to the number under NumberOfEntries (0 when missing or
// not a number) of section "playlist", as paths, in key-number order; empty values are
// left out. Only the keys that exist are looked at, so a huge count costs nothing.
std::vector<std::string> plsEntryPaths(const IniFile& pls, std::string_view playlistPath);

// The title a web page's bytes give its file name: the first line that, without its
// surrounding blanks, starts with "<title>" in any letter case; the text between the
// seven characters of that tag and the line's last eight, without surrounding blanks, with
// each of  " * / : < > ? \  replaced by "_". Empty when there is none.
std::string webPageTitle(std::string_view bytes);

}  // namespace scorch
