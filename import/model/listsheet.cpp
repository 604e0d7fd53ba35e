#include "import/model/listsheet.h"

#include <algorithm>

namespace scorch {

bool isListSheet(const CueSheet& sheet) {
  return !sheet.tracks.empty() &&
         std::all_of(sheet.tracks.begin(), sheet.tracks.end(), [](const CueTrack& t) { return !t.listOrigin.empty(); });
}

std::vector<ListSheetPart> listSheetParts(const CueSheet& sheet) {
  std::vector<ListSheetPart> parts;
  if (!isListSheet(sheet)) return parts;
  // Where each part begins among the tracks: at a change of origin, at every file of its
  // own, at a track that says where it begins, and after one that says where it ends.
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < sheet.tracks.size(); ++k) {
    const CueTrack& t = sheet.tracks[k];
    const bool begins = k == 0 || t.listOrigin != sheet.tracks[k - 1].listOrigin || t.listOrigin == "FILE" ||
                        !t.begin.empty() || !sheet.tracks[k - 1].end.empty();
    if (begins) starts.push_back(k);
  }
  // The first FILE line a part's tracks need: the one in force at its first track, or at
  // that track's INDEX 00 when it lies in an earlier file.
  const auto firstFileOf = [](const CueTrack& t) {
    int file = t.file;
    if (t.index00File >= 0) file = std::min(file < 0 ? t.index00File : file, t.index00File);
    if (t.index01File >= 0 && file < 0) file = t.index01File;
    return std::max(file, 0);
  };
  const int fileCount = static_cast<int>(sheet.files.size());
  for (std::size_t p = 0; p < starts.size(); ++p) {
    const std::size_t from = starts[p];
    const std::size_t to = p + 1 < starts.size() ? starts[p + 1] : sheet.tracks.size();
    const int firstFile = std::min(firstFileOf(sheet.tracks[from]), fileCount);
    const int endFile =
        p + 1 < starts.size() ? std::clamp(firstFileOf(sheet.tracks[to]), firstFile, fileCount) : fileCount;
    ListSheetPart part;
    part.origin = sheet.tracks[from].listOrigin;
    part.ownFile = part.origin == "FILE";
    part.sheet.files.assign(sheet.files.begin() + firstFile, sheet.files.begin() + endFile);
    part.sheet.fileTypes.assign(sheet.fileTypes.begin() + firstFile, sheet.fileTypes.begin() + endFile);
    const auto shifted = [&](int file) {
      return file < 0 ? file : std::min(file - firstFile, endFile - firstFile - 1);
    };
    for (std::size_t k = from; k < to; ++k) {
      CueTrack t = sheet.tracks[k];
      t.file = shifted(t.file);
      t.index00File = shifted(t.index00File);
      t.index01File = shifted(t.index01File);
      part.sheet.tracks.push_back(std::move(t));
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace scorch
