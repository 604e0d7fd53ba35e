#include "readers/oggflacfile.h"

#include <limits>

#include "readers/oggpages.h"

namespace scorch {

namespace {

// 0x7F "FLAC", mapping version (2), header packet count (2), "fLaC", the STREAMINFO block's
// header (4) and its 34 bytes.
constexpr std::size_t kFirstPacketBytes = 51;
constexpr std::size_t kStreamInfoAt = 17;
constexpr std::uint32_t kStreamInfoBytes = 34;
constexpr std::uint8_t kLastBlock = 0x80;
constexpr std::uint8_t kVorbisCommentBlock = 4;

}  // namespace

bool OggFlacFile::load(ByteSource& source) {
  clear();
  const std::optional<OggPage> first = readOggPage(source, oggStreamStart(source));
  if (!first) return false;
  OggPacketWalker packets(source, *first, kMaxHeadBytes);
  const std::optional<OggPacket> firstPacket = packets.next();
  if (!firstPacket) return false;
  OggPacketSource head(source, *firstPacket);
  const Bytes h = head.read(0, kFirstPacketBytes);
  if (h.size() < kFirstPacketBytes || !h.matches(0, "\177FLAC") || !h.matches(9, "fLaC")) return false;
  mappingMajor = h.at(5);
  mappingMinor = h.at(6);
  headerPackets = h.be16(7);
  // The mapping's version 1 alone is known; its first block is STREAMINFO, 34 bytes.
  if (mappingMajor != 1 || (h.at(13) & 0x7F) != 0 || h.be24(14) != kStreamInfoBytes) return false;
  serial = first->serial;

  // STREAMINFO bytes 10-17: sample rate (20 bits), channels - 1 (3), bits per sample - 1
  // (5), total samples (36), most significant bit first.
  const std::size_t s = kStreamInfoAt + 10;
  const std::uint8_t b2 = h.at(s + 2);
  sampleRate = (std::uint32_t{h.at(s)} << 12) | (std::uint32_t{h.at(s + 1)} << 4) | (b2 >> 4);
  channelCount = static_cast<std::uint8_t>(((b2 >> 1) & 7) + 1);
  bitsPerSample = static_cast<std::uint8_t>((((b2 & 1) << 4) | (h.at(s + 3) >> 4)) + 1);
  streamInfoSamples = (std::uint64_t{h.at(s + 3) & 0x0Fu} << 32) | h.be32(s + 4);

  // The metadata blocks, one a packet, until the comment block or the last block.
  if ((h.at(13) & kLastBlock) == 0) {
    for (int k = 0; k < kMaxMetadataPackets; ++k) {
      const std::optional<OggPacket> packet = packets.next();
      if (!packet) break;
      OggPacketSource block(source, *packet);
      const Bytes header = block.read(0, 4);
      if (header.size() < 4) break;
      if ((header.at(0) & 0x7F) == kVorbisCommentBlock) {
        commentsFound = true;
        comments.read(block, 4);
        break;
      }
      if ((header.at(0) & kLastBlock) != 0) break;
    }
  }

  if (const std::optional<OggPage> last = findLastOggPage(source, serial, first->end()))
    if (last->granule <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      lastGranule = last->granule;
  const std::uint64_t samples = lastGranule > 0 ? lastGranule : streamInfoSamples;
  sampleCount = static_cast<std::int64_t>(samples);
  return true;
}

}  // namespace scorch
