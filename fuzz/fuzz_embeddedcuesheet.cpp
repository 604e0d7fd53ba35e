// Feeds arbitrary bytes to the readers of cue sheets carried inside audio files: as a FLAC
// file (metadata blocks walked, an ID3v2 tag in front stepped over), as a file ending in an
// APE tag, and as the body of a CUESHEET block, whose text is then read as a sheet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/model/cuesheet.h"
#include "platform/model/text.h"
#include "readers/embeddedcuesheet.h"

namespace {
void check(const std::optional<std::string>& text) {
  if (!text) return;
  // Carried sheets are text in UTF-8, read as any sheet is.
  if (!scorch::isValidUtf8(*text)) std::abort();
  const scorch::CueSheet sheet = scorch::parseCueSheet(*text, "/images/");
  volatile std::size_t n = sheet.files.size() + sheet.tracks.size();
  (void)n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource flac(data, size);
  check(scorch::EmbeddedCueSheet::ofFlac(flac));
  scorch::MemorySource ape(data, size);
  check(scorch::EmbeddedCueSheet::ofApeTag(ape));
  const scorch::Bytes body(data, size);
  if (const auto block = scorch::EmbeddedCueSheet::parseFlacBlock(body)) {
    if (block->tracks.empty()) std::abort();
    const std::uint32_t rate = size > 0 ? 1u + data[0] * 997u : 44100u;
    check(scorch::EmbeddedCueSheet::flacBlockText(*block, rate, "image.flac"));
  }
  return 0;
}
