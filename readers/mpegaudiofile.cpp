#include "readers/mpegaudiofile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/model/text.h"
#include "readers/filetags.h"

namespace scorch {

namespace {

// Bit rates in kbit/s by bit-rate index (0 = free format and 15 = reserved give 0).
constexpr int kMpeg1Rates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // layer III
};
// MPEG-2 and MPEG 2.5 (low sampling frequencies): layer I, then layers II and III.
constexpr int kLsfRates[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000},   // MPEG 2.5
    {0, 0, 0},              // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

constexpr std::uint8_t kVersion1 = 3;
constexpr std::uint8_t kLayer3 = 1;
constexpr std::uint8_t kLayer1 = 3;
constexpr std::uint8_t kModeMono = 3;

// Where a VBRI header sits in every frame, whatever the version and channel mode.
constexpr std::size_t kVbriOffset = 36;

MpegAudioFile::FrameData decodeHeader(const Bytes& b, std::size_t i) {
  MpegAudioFile::FrameData f;
  const std::uint8_t b1 = b.at(i + 1);
  const std::uint8_t b2 = b.at(i + 2);
  const std::uint8_t b3 = b.at(i + 3);
  f.versionCode = static_cast<std::uint8_t>((b1 >> 3) & 3);
  f.layerCode = static_cast<std::uint8_t>((b1 >> 1) & 3);
  f.bitRateIndex = static_cast<std::uint8_t>(b2 >> 4);
  f.sampleRateIndex = static_cast<std::uint8_t>((b2 >> 2) & 3);
  f.padded = (b2 & 2) != 0;
  f.channelMode = static_cast<std::uint8_t>(b3 >> 6);
  f.emphasis = static_cast<std::uint8_t>(b3 & 3);
  f.frameLength = MpegAudioFile::computeFrameLength(f);
  return f;
}

bool headerAt(const Bytes& b, std::size_t i) {
  return MpegAudioFile::isFrameHeader(b.at(i), b.at(i + 1), b.at(i + 2), b.at(i + 3));
}

// Frames of one stream share version, layer and sample rate; the bit rate may change.
bool sameStream(const MpegAudioFile::FrameData& a, const MpegAudioFile::FrameData& b) {
  return a.versionCode == b.versionCode && a.layerCode == b.layerCode && a.sampleRateIndex == b.sampleRateIndex;
}

// The walk over every frame header reads the file forwards in windows of this size.
constexpr std::size_t kWalkWindow = 64 * 1024;
// Most bytes the walk looks through for the next frame after bytes that are none (a
// damaged frame), before it takes the audio as ended.
constexpr std::size_t kResyncBytes = 8 * 1024;
// The longest frame: MPEG-1 layer II or III at 448 kbit/s and 32000 Hz, padded.
constexpr std::size_t kMaxFrameLength = 2881;

// Reads a file forwards through a window: one read per window, not one per frame header.
// A window starts a frame's length before the place asked for, so that looking at a frame
// and then at the one after it, and then at the next place after the first, stays in one
// window.
class ForwardWindow {
 public:
  explicit ForwardWindow(ByteSource& source) : source_(source) {}

  // The 4 bytes at pos, or nullopt past the end of the file.
  std::optional<std::array<std::uint8_t, 4>> headerAt(std::uint64_t pos) {
    if (pos < start_ || pos + 4 > start_ + length_) {
      buffer_.resize(kWalkWindow);
      start_ = pos > kMaxFrameLength ? pos - kMaxFrameLength : 0;
      length_ = source_.readAt(start_, buffer_.data(), kWalkWindow);
      if (pos + 4 > start_ + length_) return std::nullopt;
    }
    const std::size_t at = static_cast<std::size_t>(pos - start_);
    return std::array<std::uint8_t, 4>{buffer_[at], buffer_[at + 1], buffer_[at + 2], buffer_[at + 3]};
  }

 private:
  ByteSource& source_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
};

// Offset of a Xing header from the start of its frame: after the side information.
std::size_t xingOffset(const MpegAudioFile::FrameData& f) {
  const bool mono = f.channelMode == kModeMono;
  if (f.versionCode == kVersion1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

}  // namespace

bool MpegAudioFile::isFrameHeader(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) return false;
  const int version = (b1 >> 3) & 3;
  const int layer = (b1 >> 1) & 3;
  const int bitRate = b2 >> 4;
  const int sampleRate = (b2 >> 2) & 3;
  const int emphasis = b3 & 3;
  return version != 1 && layer != 0 && bitRate != 15 && bitRate != 0 && sampleRate != 3 && emphasis != 2;
}

int MpegAudioFile::tableBitRate(const FrameData& f) {
  if (f.versionCode == 1 || f.layerCode == 0 || f.layerCode > 3 || f.bitRateIndex > 15) return 0;
  if (f.versionCode == kVersion1) return kMpeg1Rates[3 - f.layerCode][f.bitRateIndex];
  if (f.versionCode > 3) return 0;
  return kLsfRates[f.layerCode == kLayer1 ? 0 : 1][f.bitRateIndex];
}

int MpegAudioFile::sampleRateHz(const FrameData& f) {
  if (f.versionCode > 3 || f.sampleRateIndex > 2) return 0;
  return kSampleRates[f.versionCode][f.sampleRateIndex];
}

int MpegAudioFile::coefficient(const FrameData& f) {
  switch (f.layerCode) {
    case kLayer1: return 48;
    case 2: return 144;
    case kLayer3: return f.versionCode == kVersion1 ? 144 : 72;
    default: return 0;
  }
}

int MpegAudioFile::paddingSize(const FrameData& f) {
  if (!f.padded) return 0;
  return f.layerCode == kLayer1 ? 4 : 1;
}

std::uint16_t MpegAudioFile::computeFrameLength(const FrameData& f) {
  const int rate = sampleRateHz(f);
  if (rate == 0) return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(tableBitRate(f)) * 1000u;
  std::uint32_t length;
  if (f.layerCode == kLayer1) {
    // A layer I frame is a whole number of 4-byte slots: 12 slots per 1/1000 of the bit
    // rate per sample, truncated before it is multiplied out.
    length = (12u * bits / static_cast<std::uint32_t>(rate)) * 4u;
  } else {
    length = static_cast<std::uint32_t>(coefficient(f)) * bits / static_cast<std::uint32_t>(rate);
  }
  length += static_cast<std::uint32_t>(paddingSize(f));
  return static_cast<std::uint16_t>(length & 0xFFFFu);
}

bool MpegAudioFile::load(const std::string& path) { return loadFile(*this, path); }

bool MpegAudioFile::load(ByteSource& source) {
  clear();
  const bool ok = loadAudio(source);
  if (!firstFrame.found) clear();
  return ok;
}

bool MpegAudioFile::loadAudio(ByteSource& source) {
  if (!loadFileTags(source, id3v2Tag, id3v1Tag, apeTag)) return false;

  // The field is 32 bits wide; larger files wrap as the field does.
  fileSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.size()));
  if (id3v2Tag.tagSize < 0) return false;
  // The audio starts after the tag, or after a second tag that follows it.
  const std::uint64_t start = id3v2Tag.tagSize > 0 ? endOfLeadingId3v2Tags(source) : 0;
  tagBytesBefore = static_cast<std::int32_t>(std::min<std::uint64_t>(start, std::numeric_limits<std::int32_t>::max()));

  const Bytes first = source.read(start, kBlockSize);
  searchFrame(first);
  const bool foundAtStart = firstFrame.found;
  if (foundAtStart) firstFrameAt = static_cast<std::int64_t>(start) + firstFrame.position;

  if (!firstFrame.found && first.size() == kBlockSize) {
    // Something other than audio follows the tag: try again from the middle of the file.
    const std::int64_t middle = (std::int64_t{fileSize} - tagBytesBefore) / 2;
    if (middle < 0) return false;
    searchFrame(source.read(static_cast<std::uint64_t>(middle), kBlockSize));
    if (firstFrame.found) firstFrameAt = middle + firstFrame.position;
  }

  if (firstFrame.found && !vbrHeader.found) {
    std::int64_t tail = std::int64_t{fileSize} - static_cast<std::int64_t>(kBlockSize);
    if (id3v1Tag.tagPresent) tail -= 128;
    if (tail < 0) return false;  // the file is shorter than the block looked at
    const Bytes tailBlock = source.read(static_cast<std::uint64_t>(tail), kBlockSize);
    findEncoder(tailBlock);
    // Without a VBR header the bit rate is taken to stay as the first frame has it, unless
    // frames at the start, in the middle or at the end say otherwise: then every frame is
    // counted.
    if (foundAtStart) {
      const std::int64_t middle = (std::int64_t{fileSize} - tagBytesBefore) / 2 + tagBytesBefore;
      if (otherBitRateIn(first.mid(static_cast<std::size_t>(firstFrame.position), kBlockSize)) ||
          otherBitRateIn(source.read(static_cast<std::uint64_t>(middle), kBlockSize)) || otherBitRateIn(tailBlock))
        walk = walkFrames(source, static_cast<std::uint64_t>(firstFrameAt));
    }
  }
  return true;
}

bool MpegAudioFile::otherBitRateIn(const Bytes& block) const {
  const std::size_t n = block.size();
  for (std::size_t i = 0; i < kSearchPositions && i + 4 <= n; ++i) {
    if (!headerAt(block, i)) continue;
    FrameData frame = decodeHeader(block, i);
    if (!sameStream(frame, firstFrame) || frame.frameLength == 0) continue;
    std::size_t next = i + frame.frameLength;
    if (next + 4 > n || !headerAt(block, next) || !sameStream(decodeHeader(block, next), firstFrame)) continue;
    // A frame followed by another: follow the chain through the block.
    for (std::size_t at = i; at + 4 <= n && headerAt(block, at); at += frame.frameLength) {
      frame = decodeHeader(block, at);
      if (!sameStream(frame, firstFrame) || frame.frameLength == 0) break;
      if (frame.bitRateIndex != firstFrame.bitRateIndex) return true;
    }
    return false;
  }
  return false;
}

MpegAudioFile::FrameWalk MpegAudioFile::walkFrames(ByteSource& source, std::uint64_t position) const {
  // The audio ends where the tags at the end begin: an APE tag (with its header) before an
  // ID3v1 tag.
  std::uint64_t end = source.size();
  if (id3v1Tag.tagPresent && end >= 128) end -= 128;
  if (apeTag.tagPresent) {
    const std::uint64_t ape = static_cast<std::uint32_t>(apeTag.tagSize) + (apeTag.headerPresent ? 32u : 0u);
    end = end > ape ? end - ape : 0;
  }
  // Every frame of the stream has the first one's version, layer and sample rate, so its
  // length follows from its bit-rate index and padding bit alone: a table, made once.
  std::uint16_t lengths[16][2] = {};
  for (std::uint8_t index = 1; index < 15; ++index)
    for (int padded = 0; padded < 2; ++padded) {
      FrameData f = firstFrame;
      f.bitRateIndex = index;
      f.padded = padded != 0;
      lengths[index][padded] = computeFrameLength(f);
    }
  ForwardWindow window(source);
  // The length of the frame at pos, or 0 when there is none of this stream.
  const auto frameAt = [&](std::uint64_t pos) -> std::uint16_t {
    const auto b = window.headerAt(pos);
    if (!b || !isFrameHeader((*b)[0], (*b)[1], (*b)[2], (*b)[3])) return 0;
    const auto version = static_cast<std::uint8_t>(((*b)[1] >> 3) & 3);
    const auto layer = static_cast<std::uint8_t>(((*b)[1] >> 1) & 3);
    const auto rate = static_cast<std::uint8_t>(((*b)[2] >> 2) & 3);
    if (version != firstFrame.versionCode || layer != firstFrame.layerCode || rate != firstFrame.sampleRateIndex)
      return 0;
    return lengths[(*b)[2] >> 4][((*b)[2] >> 1) & 1];
  };
  std::int64_t frames = 0;
  std::int64_t bytes = 0;
  std::uint64_t pos = position;
  while (pos + 4 <= end && frames < std::numeric_limits<std::int32_t>::max()) {
    std::uint16_t length = frameAt(pos);
    if (length == 0) {
      // Bytes that are no frame: the next frame is one whose successor is a frame too.
      bool found = false;
      for (std::uint64_t at = pos + 1; at <= pos + kResyncBytes && at + 4 <= end; ++at) {
        length = frameAt(at);
        if (length != 0 && frameAt(at + length) != 0) {
          pos = at;
          found = true;
          break;
        }
      }
      if (!found) break;
    }
    if (pos + length > end) break;  // a last frame cut short is not counted
    ++frames;
    bytes += length;
    pos += length;
  }
  return {true, static_cast<std::int32_t>(frames), bytes};
}

bool MpegAudioFile::streamCut() const {
  if (!vbrHeader.found) return false;
  const std::int64_t audioEnd = std::int64_t{static_cast<std::uint32_t>(fileSize)} - (id3v1Tag.tagPresent ? 128 : 0);
  const std::int64_t held = audioEnd - firstFrameAt;
  return std::int64_t{static_cast<std::uint32_t>(vbrHeader.byteTotal)} >
         held + static_cast<std::int64_t>(kMaxFrameLength);
}

void MpegAudioFile::searchFrame(const Bytes& block) {
  const std::size_t n = block.size();
  for (std::size_t i = 0; i < kSearchPositions && i + 4 <= n; ++i) {
    if (!headerAt(block, i)) continue;
    const FrameData frame = decodeHeader(block, i);
    const std::size_t next = i + frame.frameLength;
    if (frame.frameLength == 0 || next + 4 > n || !headerAt(block, next)) continue;

    firstFrame = frame;
    firstFrame.found = true;
    firstFrame.position = static_cast<std::int32_t>(i);

    const std::size_t label = i + xingOffset(frame);
    if (block.matches(label, "Xing") || block.matches(label, "Info")) {
      vbrHeader.found = true;
      vbrHeader.kind = block.text(label, 4);
      vbrHeader.frameTotal = static_cast<std::int32_t>(block.be32(label + 8));
      vbrHeader.byteTotal = static_cast<std::int32_t>(block.be32(label + 12));
    } else {
      // A VBRI header always follows 32 bytes of side information; it is looked for at the
      // Xing place too.
      std::size_t vbri = label;
      if (!block.matches(vbri, "VBRI")) vbri = i + kVbriOffset;
      if (block.matches(vbri, "VBRI")) {
        vbrHeader.found = true;
        vbrHeader.kind = "VBRI";
        vbrHeader.byteTotal = static_cast<std::int32_t>(block.be32(vbri + 10));
        vbrHeader.frameTotal = static_cast<std::int32_t>(block.be32(vbri + 14));
      }
    }
    return;
  }
}

void MpegAudioFile::findEncoder(const Bytes& block) {
  // Encoders leave their name in the padding of the last frames: look back from the end
  // over about five frames.
  constexpr std::size_t kLast = kBlockSize - 8;  // 3450
  const std::uint16_t fiveFrames = static_cast<std::uint16_t>(5u * firstFrame.frameLength);
  const std::size_t limit = std::min<std::size_t>(fiveFrames, kLast);
  for (std::size_t k = 0; k <= limit; ++k) {
    const std::size_t at = kLast - k;
    if (block.matches(at, "LAME")) {
      encoderText = legacyToUtf8(block.text(at, 8));
      return;
    }
    if (block.matches(at, "GOGO")) {
      encoderText = "GOGO";
      return;
    }
  }
}

std::int32_t MpegAudioFile::audioBytes() const {
  std::uint32_t bytes = static_cast<std::uint32_t>(fileSize);
  bytes -= static_cast<std::uint32_t>(tagBytesBefore);
  if (id3v1Tag.tagPresent) bytes -= 128u;
  bytes -= static_cast<std::uint32_t>(firstFrame.position);
  return static_cast<std::int32_t>(bytes);
}

double MpegAudioFile::lengthSeconds() const {
  if (!firstFrame.found) return 0.0;
  const int rate = sampleRateHz(firstFrame);
  if (vbrHeader.found && vbrHeader.frameTotal > 0) {
    if (rate == 0) return 0.0;
    const std::uint32_t samples =
        static_cast<std::uint32_t>(coefficient(firstFrame)) * static_cast<std::uint32_t>(vbrHeader.frameTotal) * 8u;
    return static_cast<double>(static_cast<std::int32_t>(samples)) / rate;
  }
  if (walk.done) {
    if (rate == 0) return 0.0;
    return static_cast<double>(walk.frames) * coefficient(firstFrame) * 8.0 / rate;
  }
  const int bitRate = tableBitRate(firstFrame);
  if (bitRate == 0) return 0.0;
  return static_cast<double>(audioBytes()) / bitRate / 1000.0 * 8.0;
}

std::int32_t MpegAudioFile::bitRateKbps() const {
  if (vbrHeader.found && vbrHeader.frameTotal > 0) {
    const int perEighth = coefficient(firstFrame);
    if (perEighth == 0) return 0;
    const double perFrame = static_cast<double>(vbrHeader.byteTotal) / vbrHeader.frameTotal;
    const double kbps = (perFrame - paddingSize(firstFrame)) * sampleRateHz(firstFrame) / perEighth / 1000.0;
    // The byte and frame totals are 32-bit, so the result lies well inside 64 bits.
    if (!std::isfinite(kbps) || std::fabs(kbps) > 1e15) return 0;
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(kbps));  // ties to even
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
  }
  if (walk.done) {
    const double seconds = lengthSeconds();
    return seconds > 0
               ? static_cast<std::int32_t>(std::nearbyint(static_cast<double>(walk.bytes) * 8.0 / seconds / 1000.0))
               : 0;
  }
  return tableBitRate(firstFrame);
}

std::int32_t MpegAudioFile::frameCount() const {
  if (vbrHeader.found) return vbrHeader.frameTotal;
  if (walk.done) return walk.frames;
  if (!firstFrame.found || firstFrame.frameLength == 0) return 0;
  return audioBytes() / static_cast<std::int32_t>(firstFrame.frameLength);
}

std::int32_t MpegAudioFile::sampleCount() const {
  if (!firstFrame.found) return 0;
  const std::uint32_t perFrame = static_cast<std::uint32_t>(coefficient(firstFrame)) * 8u;
  const std::int32_t frames = vbrHeader.found && vbrHeader.frameTotal > 0 ? vbrHeader.frameTotal : frameCount();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(frames) * perFrame);
}

bool MpegAudioFile::isValid() const {
  if (!firstFrame.found) return false;
  const auto kbps = static_cast<std::uint16_t>(static_cast<std::uint32_t>(bitRateKbps()) & 0xFFFFu);
  return kbps >= 8 && kbps <= 448 && lengthSeconds() >= 0.1;
}

std::string MpegAudioFile::channelModeText() const {
  switch (firstFrame.channelMode) {
    case 0: return "Stereo";
    case 1: return "Joint Stereo";
    case 2: return "Dual Channel";
    case 3: return "Mono";
    default: return "Unknown";
  }
}

}  // namespace scorch
