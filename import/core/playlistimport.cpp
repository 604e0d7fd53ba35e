#include "import/core/playlistimport.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <cstdint>

#include <fcntl.h>
#include <stdio.h>

#include "import/core/xspfplaylist.h"
#include "import/model/fplfile.h"
#include "import/model/playlists.h"
#include "import/model/textlines.h"
#include "platform/model/paths.h"
#include "platform/model/wholefile.h"
#include "readers/bytesource.h"
#include "settings/model/inifile.h"

namespace scorch {

namespace {

namespace fs = std::filesystem;

// A playlist of thousands of tracks is well under this; anything larger is not read into
// memory (as for cue sheets).
constexpr std::size_t kMaxPlaylistBytes = 16u << 20;

// The whole playlist; one that cannot be read, or is too large, throws FileError saying so.
std::string playlistBytes(const std::string& path) {
  WholeFile file = readWholeFile(path, kMaxPlaylistBytes);
  if (file.status == WholeFile::Status::TooLarge)
    throw FileError(path, "the playlist is larger than 16 MB and is not read");
  if (!file.ok()) throw FileError(path, file.error);
  return std::move(file.bytes);
}

// The whole file; a file that cannot be opened or read throws FileError with its reason.
std::string wholeFileOrThrow(const std::string& path) {
  WholeFile file = readWholeFile(path, SIZE_MAX);
  if (!file.ok()) throw FileError(path, file.error);
  return std::move(file.bytes);
}

}  // namespace

std::vector<std::string> PlaylistEntries(const std::string& path, PlaylistType type) {
  switch (type) {
    case PlaylistType::M3u:
      return M3uEntryPaths(playlistBytes(path), path);
    case PlaylistType::Pls: {
      const WholeFile file = readWholeFile(path, kMaxPlaylistBytes);
      if (file.status == WholeFile::Status::TooLarge)
        throw FileError(path, "the playlist is larger than 16 MB and is not read");
      // Any other file that cannot be read lists nothing.
      return PlsEntryPaths(IniFile::fromText(file.ok() ? file.bytes : std::string()), path);
    }
    case PlaylistType::Xspf: {
      XspfReading reading = readXspf(playlistBytes(path), path);
      if (!reading.error.empty()) throw FileError(path, "not a valid XSPF playlist, " + reading.error);
      return std::move(reading.paths);
    }
    case PlaylistType::Fpl: {
      std::vector<std::string> entries;
      FplFile fpl;
      if (!fpl.LoadFile(path)) return entries;
      for (std::uint32_t i = 1; i <= fpl.EntryCount; ++i) {
        std::string entry = fpl.Entry(i);
        if (lowerAscii(extensionOf(entry)) != ".cue") entries.push_back(std::move(entry));
      }
      return entries;
    }
  }
  return {};
}

void RenameWebPage(const std::string& path) {
  const std::string title = WebPageTitle(wholeFileOrThrow(path));
  // A name cannot hold a NUL byte: such a title renames nothing.
  if (title.empty() || title.find('\0') != std::string::npos) return;
  const std::string target = FolderOfPath(path) + title + ".htm";
  // A file of that name is never replaced; a rename that fails is not reported.
  if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) return;
  // The file system cannot rename without replacing: check first, then rename.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(fs::path(target), ec))) return;
  fs::rename(fs::path(path), fs::path(target), ec);
}

}  // namespace scorch
