/*
 * Walks the chunks of a Wave64 file to find the sample format and the place of the sample data,
 * without reading any samples. load stops once it has met both, in either order. It returns true
 * even when the walk ends early, so callers need isValid, which judges what load recorded;
 * frameCount and lengthSeconds are worked out from the same members.
 */
#include "readers/wave64file.h"

#include <algorithm>
#include <string_view>

namespace scorch {

namespace {

constexpr std::size_t kGuidBytes = 16;
constexpr std::uint64_t kChunkHeaderBytes = 24;  // GUID and 64-bit size
constexpr std::size_t kBasicFormatBytes = 16;
constexpr std::size_t kExtensibleFormatBytes = 40;

// The length is given explicitly because the GUIDs contain zero bytes, at which a plain C string
// would end.
constexpr std::string_view kRiffGuid("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", kGuidBytes);
constexpr std::string_view kWaveGuid("wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", kGuidBytes);
constexpr std::string_view kFmtGuid("fmt \xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", kGuidBytes);
constexpr std::string_view kDataGuid("data\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", kGuidBytes);

}  // namespace

bool Wave64File::load(ByteSource& source) {
  clear();
  const Bytes head = source.read(0, 40);
  if (!head.matches(0, kRiffGuid) || !head.matches(24, kWaveGuid)) return false;
  const std::uint64_t fileSize = source.size();
  std::uint64_t pos = 40;
  for (std::size_t chunks = 0;
       chunks < kMaxChunks && fileSize - pos >= kChunkHeaderBytes && !(formatFound && dataFound); ++chunks) {
    const Bytes header = source.read(pos, kChunkHeaderBytes);
    if (header.size() < kChunkHeaderBytes) break;
    const std::uint64_t size = header.le64(16);
    if (size < kChunkHeaderBytes) break;  // a chunk always holds its header: the walk cannot go on
    const std::uint64_t body = pos + kChunkHeaderBytes;
    const std::uint64_t bodySize = size - kChunkHeaderBytes;
    if (header.matches(0, kFmtGuid) && !formatFound) {
      // Set before the body is read, so a format chunk that is too short still counts as found and
      // a later one is ignored.
      formatFound = true;
      const Bytes fmt =
          source.read(body, static_cast<std::size_t>(std::min<std::uint64_t>(bodySize, kExtensibleFormatBytes)));
      formatRead = bodySize >= kBasicFormatBytes && fmt.size() >= kBasicFormatBytes;
      if (formatRead) format = decodeWaveFormat(fmt);
    } else if (header.matches(0, kDataGuid) && !dataFound) {
      dataFound = true;
      dataOffset = body;
      declaredDataSize = bodySize;
      // Frames are counted from this size, not the declared one, so a truncated file gives the
      // length it really holds.
      dataInFile = bytesInFile(bodySize, body, fileSize);
    }
    // Chunks begin on 8-byte boundaries (a size beyond the file ends the walk before its
    // padding could wrap around).
    if (size > fileSize - pos) break;
    // A size of 29 is padded by 3 to 32; the outer % 8 keeps a size of 32 at 32 instead of adding
    // 8.
    const std::uint64_t padded = size + ((8 - size % 8) % 8);
    if (padded > fileSize - pos) break;
    pos += padded;
  }
  return true;
}

bool Wave64File::plainSamples() const {
  const std::uint16_t code = format.sampleCode();
  return code == kWaveFormatPcm || code == kWaveFormatFloat;
}

std::uint64_t Wave64File::frameCount() const {
  // A partial frame at the end is dropped: 1003 bytes at a blockAlign of 4 make 250 frames.
  return formatRead && dataFound && format.blockAlign > 0 ? dataInFile / format.blockAlign : 0;
}

bool Wave64File::isValid() const {
  return formatRead && format.channels > 0 && format.sampleRate > 0 && plainSamples() && frameCount() > 0;
}

double Wave64File::lengthSeconds() const {
  return isValid() ? static_cast<double>(frameCount()) / format.sampleRate : 0.0;
}

}  // namespace scorch
