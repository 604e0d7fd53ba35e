// File-name and folder rules shared by the intake, the importers and the burn.
// Paths are byte strings (UTF-8 on this system); nothing here touches the disk.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// True when the path names a location from the root of the file system ("/...").
bool isAbsolutePath(std::string_view path);

// The folder text with exactly one trailing "/" added when it has none.
std::string withTrailingSlash(std::string_view folder);

// The temporary folder a typed folder text stands for: the text with a trailing "/" when it
// is an absolute path, otherwise (a relative or an empty text) the system's folder.
std::string usableTempFolder(std::string_view folder, const std::string& systemTempPath);

// The file name: everything after the last "/", "\" or ":".
std::string fileNameOf(std::string_view path);

// The extension of the file name, from its last "." to the end with the dot; empty when
// the name has no dot.
std::string extensionOf(std::string_view path);

// The file name without its extension.
std::string baseNameOf(std::string_view path);

// The folder part of a path including its trailing "/" (empty when the path has none).
std::string folderOf(std::string_view path);

// ASCII lower case; bytes above 127 (UTF-8 sequences) are left as they are.
std::string lowerAscii(std::string_view text);
// ASCII upper case, the same way.
std::string upperAscii(std::string_view text);

// Backslashes become "/" so lists written on Windows keep working; a path that begins
// with a drive letter ("C:\...") is kept as it is and simply fails to open.
std::string normaliseSeparators(std::string_view path);

}  // namespace scorch
