// A dropped folder: what it holds, read folder by folder and ordered as an album's tracks
// are, then appended.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/core/intake.h"
#include "platform/core/collate.h"
#include "platform/model/paths.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// A file or folder as the system knows it, whatever name or link leads to it.
using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

// What one folder holds, by kind, each list in natural order of the names.
struct FolderEntries {
  std::vector<std::string> audio;
  std::vector<std::string> cueSheets;
  std::vector<std::string> folders;
  bool readable = true;
};

std::vector<std::string> inNaturalOrder(std::vector<std::string> names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::size_t i : naturalOrder(names)) out.push_back(std::move(names[i]));
  return out;
}

FolderEntries entriesOf(const std::string& folder) {
  FolderEntries out;
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) {
    out.readable = false;
    return out;
  }
  std::vector<std::string> audio, sheets, folders;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Hidden files (a file manager's, or another system's "._" companions) are nobody's tracks.
    if (name.empty() || name.front() == '.') continue;
    const std::string path = withTrailingSlash(folder) + name;
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      folders.push_back(path);
      continue;
    }
    switch (fileTypeOf(lowerAscii(extensionOf(name))).kind) {
      case FileKind::Audio: audio.push_back(path); break;
      case FileKind::CueSheet: sheets.push_back(path); break;
      default: break;  // pictures, logs, playlists, web pages: not the album's tracks
    }
  }
  out.audio = inNaturalOrder(std::move(audio));
  out.cueSheets = inNaturalOrder(std::move(sheets));
  out.folders = inNaturalOrder(std::move(folders));
  return out;
}

}  // namespace

std::vector<std::size_t> albumOrder(const std::vector<AlbumPlace>& places) {
  std::vector<std::size_t> order(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&places](std::size_t i) {
    const AlbumPlace& p = places[i];
    return std::make_tuple(p.disc > 0 ? p.disc : 1, p.track <= 0, p.track, i);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order;
}

void Intake::takeFolder(const std::string& root) {
  std::set<Identity> visited;
  // Files a cue sheet of this drop plays: they come in as its tracks, not on their own.
  std::set<Identity> played;
  bool foundAnything = false;

  // Each folder's own tracks, then its subfolders', depth first.
  const auto takeOne = [&](const auto& self, const std::string& folder, int depth) -> void {
    const std::optional<Identity> id = identityOf(folder);
    if (!id || !visited.insert(*id).second) return;  // reached again through a link
    const FolderEntries entries = entriesOf(folder);
    if (!entries.readable) {
      skip(folder, SkipReason::Unreadable);
      foundAnything = true;  // said already
      return;
    }
    foundAnything = foundAnything || !entries.audio.empty() || !entries.cueSheets.empty();

    std::vector<Admitted> items;
    // The sheets whose files are all there play them; a later sheet of the same files
    // (another tool's copy) adds nothing. Sheets whose files are missing come in only
    // when the folder has no audio of its own, so that the user learns what is missing.
    std::vector<std::string> unplayable;
    for (const std::string& sheet : entries.cueSheets) {
      const std::optional<CueSheetFiles> files = cueSheetAudioFiles(sheet);
      if (!files) continue;
      if (!files->allThere) {
        unplayable.push_back(sheet);
        continue;
      }
      bool adds = false;
      for (const std::string& file : files->files)
        if (const std::optional<Identity> f = identityOf(file)) adds = played.insert(*f).second || adds;
      if (!adds) continue;
      Admitted item;
      item.path = sheet;
      item.isCueSheet = true;
      items.push_back(std::move(item));
    }

    // Every other audio file is read once, now; the order follows from what was read.
    std::vector<Admitted> read;
    {
      // Admission keeps what it reads here until the folder is read, whatever happens.
      gathered_ = &read;
      struct Reset {
        std::vector<Admitted>*& gathered;
        ~Reset() { gathered = nullptr; }
      } reset{gathered_};
      for (const std::string& file : entries.audio) {
        if (!played.empty())
          if (const std::optional<Identity> f = identityOf(file); f && played.count(*f)) continue;
        dispatchFile(file, lowerAscii(extensionOf(file)));
      }
    }
    if (entries.audio.empty())
      for (const std::string& sheet : unplayable) {
        Admitted item;
        item.path = sheet;
        item.isCueSheet = true;
        items.push_back(std::move(item));
      }

    // `read` is in natural order of the names already.
    std::vector<AlbumPlace> places;
    places.reserve(read.size());
    for (const Admitted& a : read) places.push_back(a.place);
    for (const std::size_t i : albumOrder(places)) items.push_back(std::move(read[i]));

    for (Admitted& item : items) take(std::move(item));
    if (depth < kMaxFolderDepth)
      for (const std::string& sub : entries.folders) self(self, sub, depth + 1);
  };
  takeOne(takeOne, root, 0);
  if (!foundAnything) skip(root, SkipReason::EmptyFolder);
}

}  // namespace scorch
