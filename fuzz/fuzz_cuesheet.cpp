// Feeds arbitrary bytes to the cue sheet reader as a sheet's text (its code page detected
// where it is not UTF-8), then works out the entries of an import after a few existing
// tracks, with every named file present and the files' lengths taken from the input; and
// the parts of a saved list, each worked out as an import of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "disc/model/disc.h"
#include "import/model/cuesheet.h"
#include "import/model/listsheet.h"
#include "import/model/textlines.h"
#include "platform/model/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = scorch::decodeCueSheetText(bytes);
  if (!scorch::isValidUtf8(text)) std::abort();
  const scorch::CueSheet sheet = scorch::parseCueSheet(text, "/cues/");
  volatile std::size_t n = sheet.files.size() + sheet.tracks.size() + (sheet.catalog ? sheet.catalog->size() : 0) +
                           (sheet.performer ? sheet.performer->size() : 0) + (sheet.title ? sheet.title->size() : 0);
  for (const auto& t : sheet.tracks)
    n = n + t.title.size() + t.performer.size() + t.isrc.size() + t.pregap.size() + t.index00.size() + t.index01.size();

  scorch::CueFileQueries files;
  files.exists = [](const std::string& path) { return !path.empty() && path.back() != 'x'; };
  // Lengths from the path: a number, nothing, or text that is not a number.
  files.lengthOfFile = [](const std::string& path, const std::string& ext) -> std::string {
    if (ext == ".m4a") return {};
    if (ext == ".bad") return "x1";
    return std::to_string((path.size() * 37u) % 7000u);
  };
  const int first = size > 0 ? 1 + data[0] % 4 : 1;
  const scorch::CueImportPlan plan = scorch::planCueImport(sheet, first, scorch::Disc::kMaxTracks, files);
  n = n + static_cast<std::size_t>(plan.failure) + plan.file.size() + plan.detail.size() + plan.tracks.size();
  for (const auto& t : plan.tracks)
    n = n + t.sourceFile.size() + t.fileType.size() + t.pieces.size() + static_cast<std::size_t>(t.seconds) +
        static_cast<std::size_t>(t.pregapLength.count());
  for (const scorch::ListSheetPart& part : scorch::listSheetParts(sheet)) {
    const scorch::CueImportPlan partPlan = scorch::planCueImport(part.sheet, first, scorch::Disc::kMaxTracks, files);
    n = n + part.sheet.files.size() + partPlan.tracks.size() + static_cast<std::size_t>(partPlan.failure);
    for (const auto& t : partPlan.tracks) n = n + t.pieces.size() + static_cast<std::size_t>(t.seconds);
  }
  (void)n;
  return 0;
}
