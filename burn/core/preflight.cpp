#include "burn/core/preflight.h"

#include <filesystem>
#include <system_error>

#include "disc/model/disc.h"
#include "readers/formats.h"
#include "burn/core/burnjob.h"
#include "burn/model/cdaudio.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace fs = std::filesystem;

std::uint64_t bytesToDecode(const Disc& disc, const BurnSettings& settings) {
  const bool freshDecode = decodesAfresh(disc, settings);
  if (disc.reburnReady() && !freshDecode) return 0;
  const int from = freshDecode ? 0 : std::min(disc.decodePosition(), disc.trackCount());
  std::uint64_t bytes = 0;
  for (int k = from; k < disc.trackCount(); ++k) {
    const Track& track = disc.track(k);
    const FileType& type = fileTypeOf(track.fileType);
    if (!type.decoder && settings.gainMode == GainMode::None && inspectWav(track.sourceFile).isCdAudio()) continue;
    // An image's tracks follow one another and make up its length together.
    const bool sharesPrevious = k > 0 && disc.track(k - 1).sourceFile == track.sourceFile;
    if (!sharesPrevious) bytes += 44;
    bytes += (static_cast<std::uint64_t>(std::max(track.seconds, 0)) + 1) * kCdAudioBytesPerSecond;
  }
  return bytes;
}

std::optional<std::uint64_t> freeBytesAt(const std::string& folder) {
  std::error_code ec;
  fs::path at(folder);
  while (!at.empty() && !fs::exists(at, ec)) {
    const fs::path up = at.parent_path();
    if (up == at) break;
    at = up;
  }
  if (at.empty()) return std::nullopt;
  const fs::space_info space = fs::space(at, ec);
  if (ec) return std::nullopt;
  return space.available;
}

std::optional<std::string> notEnoughRoom(const Disc& disc, const BurnSettings& settings, const StringTable& strings) {
  const std::uint64_t needed = bytesToDecode(disc, settings);
  if (needed == 0) return std::nullopt;
  const std::optional<std::uint64_t> free = freeBytesAt(settings.jobDirectory);
  if (!free || *free >= needed) return std::nullopt;
  constexpr std::uint64_t MB = 1024 * 1024;
  return strings.text(TextId::NotEnoughRoom) + " " + std::to_string((needed + MB - 1) / MB) + " / " +
         std::to_string(*free / MB) + "\n\"" + settings.jobDirectory + "\"";
}

bool longerThanCd(const Disc& disc) { return disc.seconds() > kCdSeconds; }

}  // namespace scorch
