#include "readers/opusfile.h"

#include <limits>

#include "readers/oggpages.h"

namespace scorch {

namespace {

constexpr std::size_t kOpusHeadBytes = 19;  // "OpusHead" ... the channel mapping family
constexpr std::string_view kTagsMagic = "OpusTags";

}  // namespace

bool OpusFile::load(ByteSource& source) {
  clear();
  const std::optional<OggPage> first = readOggPage(source, oggStreamStart(source));
  if (!first) return false;
  OggPacketWalker packets(source, *first, kMaxHeadBytes);
  const std::optional<OggPacket> headPacket = packets.next();
  if (!headPacket) return false;
  OggPacketSource head(source, *headPacket);
  const Bytes h = head.read(0, kOpusHeadBytes);
  if (h.size() < kOpusHeadBytes || !h.matches(0, "OpusHead")) return false;
  // A new major version is not compatible with this one.
  if ((h.at(8) & 0xF0) != 0) return false;
  version = h.at(8);
  channelCount = h.at(9);
  preSkip = h.le16(10);
  inputSampleRate = h.le32(12);
  outputGain = static_cast<std::int16_t>(h.le16(16));
  mappingFamily = h.at(18);
  serial = first->serial;

  if (const std::optional<OggPacket> tagsPacket = packets.next()) {
    OggPacketSource tags(source, *tagsPacket);
    if (tags.read(0, kTagsMagic.size()).matches(0, kTagsMagic)) {
      tagsFound = true;
      // What the comment block holds before it breaks off stays.
      comments.read(tags, kTagsMagic.size());
    }
  }

  if (const std::optional<OggPage> last = findLastOggPage(source, serial, first->end())) {
    lastGranule = last->granule;
    // Granule positions are signed 64-bit numbers; a negative one means none.
    if (lastGranule <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) && lastGranule > preSkip)
      sampleCount = static_cast<std::int64_t>(lastGranule - preSkip);
  }
  return true;
}

}  // namespace scorch
