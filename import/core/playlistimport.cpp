#include "import/core/playlistimport.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include <cstdint>

#include <fcntl.h>
#include <stdio.h>

#include "app/core/intake.h"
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

// Playlists may list playlists; a list that names itself, directly or through others, ends
// after this many levels. The dropped list is level 1.
constexpr int kMaxPlaylistNesting = 4;

bool isPlaylistExtension(const std::string& ext) { return ext == ".m3u" || ext == ".pls" || ext == ".fpl"; }

// Runs one playlist import: the wait window is shown around the outermost list only (a
// nested list would otherwise hide it while the outer one still runs), and lists nested
// deeper than the bound are passed over.
void runImport(Intake& intake, const std::function<void()>& work) {
  if (intake.playlistDepth >= kMaxPlaylistNesting) return;
  struct Level {
    Intake& intake;
    explicit Level(Intake& i) : intake(i) { ++intake.playlistDepth; }
    ~Level() { --intake.playlistDepth; }
  } level(intake);
  if (intake.playlistDepth == 1)
    intake.view().runLongOperation(work);
  else
    work();
}

// Hands one listed path to the intake as if it had been dropped. A playlist that lists
// itself is not imported again from inside itself, and a path holding a NUL byte names no
// file (the system would read it cut short, as another path).
void dispatch(Intake& intake, const std::string& playlist, const std::string& path) {
  if (path.find('\0') != std::string::npos) return;
  const std::string ext = lowerAscii(extensionOf(path));
  if (isPlaylistExtension(ext)) {
    std::error_code ec;
    if (fs::equivalent(fs::path(path), fs::path(playlist), ec) && !ec) return;
  }
  intake.DispatchFile(path, ext);
}

// The whole file; a file that cannot be opened or read throws FileError with its reason.
std::string wholeFileOrThrow(const std::string& path) {
  WholeFile file = readWholeFile(path, SIZE_MAX);
  if (!file.ok()) throw FileError(path, file.error);
  return std::move(file.bytes);
}

}  // namespace

void ImportM3u(Intake& intake, const std::string& path) {
  runImport(intake, [&] {
    for (const std::string& entry : M3uEntryPaths(wholeFileOrThrow(path), path)) dispatch(intake, path, entry);
  });
}

void ImportPls(Intake& intake, const std::string& path) {
  runImport(intake, [&] {
    IniFile pls;
    pls.load(path);  // a file that cannot be read lists nothing
    for (const std::string& entry : PlsEntryPaths(pls, path)) dispatch(intake, path, entry);
  });
}

void ImportFpl(Intake& intake, const std::string& path) {
  runImport(intake, [&] {
    TFPLfile fpl;
    if (!fpl.LoadFile(path)) return;
    for (std::uint32_t i = 1; i <= fpl.EntryCount; ++i) {
      const std::string entry = fpl.Entry(i);
      if (lowerAscii(extensionOf(entry)) == ".cue") continue;
      dispatch(intake, path, entry);
    }
  });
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
