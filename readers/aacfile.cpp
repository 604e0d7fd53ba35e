#include "readers/aacfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "readers/filetags.h"

namespace scorch {

namespace {

// Sampling-frequency index table of ISO/IEC 14496-3; indices 12 to 15 have no rate.
constexpr std::int32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                           16000, 12000, 11025, 8000,  0,     0,     0,     0};

// Enough of the file for an ADIF header with its first program configuration element.
constexpr std::size_t kAdifBytes = 256;
// An ADTS header is 7 bytes (9 with a CRC); 9 bytes hold every field looked at.
constexpr std::size_t kAdtsHeaderBytes = 9;
// The frame walk of a variable-bit-rate stream stops after this many frames (over six
// hours at 44100 Hz) and works the bit rate out from the frames seen.
constexpr std::uint32_t kMaxAdtsFrames = 1000000;
constexpr std::uint32_t kSamplesPerFrame = 1024;

// `count` (1 to 25) bits from bit position `bitPos` of `bytes`, most significant first,
// taken from the 4 bytes that start at the byte holding the position; bytes past the end
// of the buffer count as zero.
std::uint32_t bitsAt(const std::uint8_t* data, std::size_t size, std::uint64_t bitPos, unsigned count) {
  const std::uint64_t first = bitPos / 8;
  std::uint32_t word = 0;
  for (std::uint64_t i = first; i < first + 4; ++i) word = (word << 8) | (i < size ? data[i] : 0u);
  return (word << (bitPos % 8)) >> (32u - count);
}

std::uint32_t bitsAt(const Bytes& bytes, std::uint64_t bitPos, unsigned count) {
  return bitsAt(bytes.data(), bytes.size(), bitPos, count);
}

// The first bytes of one ADTS frame.
struct FrameHead {
  std::uint8_t bytes[kAdtsHeaderBytes] = {};
  std::size_t size = 0;
  std::uint32_t bits(std::uint64_t bitPos, unsigned count) const { return bitsAt(bytes, size, bitPos, count); }
};

// The walk reads the file forwards in windows of this size: one read per few dozen
// frames instead of one per frame. Every page of the file is touched either way, since
// frames are far shorter than a page.
constexpr std::size_t kWalkWindow = 16 * 1024;

class ForwardReader {
 public:
  explicit ForwardReader(ByteSource& source) : source_(source) {}

  // Up to n bytes (n at most a window) from pos into out; fewer at the end of the file.
  std::size_t read(std::uint64_t pos, std::uint8_t* out, std::size_t n) {
    n = std::min(n, kWalkWindow);
    if (pos < start_ || pos - start_ + n > length_) {
      // The first read takes one header only: a constant-rate stream needs no more.
      const std::size_t fill = buffer_.empty() ? n : kWalkWindow;
      buffer_.resize(fill);
      start_ = pos;
      length_ = source_.readAt(pos, buffer_.data(), fill);
    }
    const std::size_t offset = static_cast<std::size_t>(pos - start_);
    const std::size_t got = offset < length_ ? std::min(n, length_ - offset) : 0;
    std::copy_n(buffer_.data() + offset, got, out);
    return got;
  }

 private:
  ByteSource& source_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
};

bool syncAt(ByteSource& source, std::uint64_t pos) {
  std::uint8_t b[2];
  return source.readExact(pos, b, 2) && b[0] == 0xFF && (b[1] & 0xF0u) == 0xF0u;
}

}  // namespace

bool AacFile::load(const std::string& path) { return loadFile(*this, path); }

bool AacFile::load(ByteSource& source) {
  clear();
  if (!loadFileTags(source, id3v2Tag, id3v1Tag, apeTag)) return false;
  fileSize = static_cast<std::int64_t>(source.size());
  const std::uint64_t start = static_cast<std::uint64_t>(std::max<std::int32_t>(id3v2Tag.tagSize, 0));
  const Bytes head = source.read(start, 4);
  if (head.matches(0, "ADIF")) {
    headerType = 1;
    readAdif(source, start);
  } else if (head.at(0) == 0xFF && (head.at(1) & 0xF0u) == 0xF0u) {
    headerType = 2;
    readAdts(source, start);
  }
  return true;
}

// Bit positions count from `start`, where "ADIF" begins.
void AacFile::readAdif(ByteSource& source, std::uint64_t start) {
  const Bytes b = source.read(start, kAdifBytes);
  std::uint64_t p = 32;
  // A copyright identifier of 72 bits may follow its flag; then the original/copy and
  // home bits.
  p += bitsAt(b, p, 1) ? 75 : 3;
  bitRateType = bitsAt(b, p, 1) ? 2 : 1;
  p += 1;
  bitRate = static_cast<std::int32_t>(bitsAt(b, p, 23));
  // Past the bit rate, the element count, the buffer fullness (constant rate only) and
  // the first program configuration element's instance tag.
  p += bitRateType == 1 ? 51 : 31;
  mpegVersion = 2;
  profile = static_cast<std::uint8_t>(bitsAt(b, p, 2) + 1);
  p += 2;
  sampleRate = kSampleRates[bitsAt(b, p, 4)];
  p += 4;
  const std::uint32_t front = bitsAt(b, p, 4);
  const std::uint32_t side = bitsAt(b, p + 4, 4);
  const std::uint32_t back = bitsAt(b, p + 8, 4);
  const std::uint32_t lfe = bitsAt(b, p + 12, 2);
  p += 14;
  // The channel elements are listed after the associated-data and coupling counts and
  // the three optional mixdown fields. A front, side or back element carries one channel
  // or, when its first bit marks a channel pair, two; an LFE element one.
  p += 3 + 4;
  p += bitsAt(b, p, 1) ? 5 : 1;  // mono mixdown element
  p += bitsAt(b, p, 1) ? 5 : 1;  // stereo mixdown element
  p += bitsAt(b, p, 1) ? 4 : 1;  // matrix mixdown index and pseudo-surround flag
  std::uint32_t channels = lfe;
  for (std::uint32_t i = 0; i < front + side + back; ++i, p += 5) channels += 1 + bitsAt(b, p, 1);
  channelCount = static_cast<std::uint8_t>(channels);
}

// Reads the first frame header, and for a variable bit rate every frame header up to the
// end of the file, to work out the average bit rate.
void AacFile::readAdts(ByteSource& source, std::uint64_t start) {
  // The frames end where an APE tag begins.
  std::uint64_t size = source.size();
  const std::uint64_t ape = apeBytes();
  size = size > ape ? size - ape : 0;
  std::uint64_t total = 0;  // bytes of the frames walked
  std::uint32_t frames = 0;
  // The frame length starts at bit 30. Early MPEG-4 ADTS headers carried two emphasis
  // bits before it; such a stream is recognised by its first frame length leading to the
  // next frame only when read two bits later.
  unsigned lengthAt = 30;
  ForwardReader reader(source);
  for (;;) {
    ++frames;
    const std::uint64_t pos = start + total;
    FrameHead f;
    f.size = reader.read(pos, f.bytes, sizeof f.bytes);
    if (f.bits(0, 12) != 0xFFF) break;
    mpegVersion = f.bits(12, 1) ? 1 : 2;
    profile = static_cast<std::uint8_t>(f.bits(16, 2) + 1);
    sampleRate = kSampleRates[f.bits(18, 4)];
    channelCount = static_cast<std::uint8_t>(f.bits(23, 3));
    if (frames == 1 && mpegVersion == 2) {
      const std::uint32_t current = f.bits(30, 13);
      const std::uint32_t early = f.bits(32, 13);
      const auto leadsOn = [&](std::uint32_t length) {
        return length > 0 && (pos + length == size || syncAt(source, pos + length));
      };
      if (!leadsOn(current) && leadsOn(early)) lengthAt = 32;
    }
    const std::uint32_t length = f.bits(lengthAt, 13);
    total += length;
    bitRateType = f.bits(lengthAt + 13, 11) == 0x7FF ? 2 : 1;
    if (bitRateType == 1 || length == 0 || start + total >= size || frames >= kMaxAdtsFrames) break;
  }
  framesCounted = frames;
  // Bits per frame of 1024 samples, averaged over the frames counted (including a
  // last one whose sync failed), times frames per second; ties round to even.
  const double bitsPerSample = static_cast<double>(total) * 8.0 / kSamplesPerFrame / frames;
  bitRate = static_cast<std::int32_t>(std::nearbyint(sampleRate * bitsPerSample));
}

std::uint64_t AacFile::apeBytes() const {
  if (!apeTag.tagPresent) return 0;
  return static_cast<std::uint64_t>(std::max<std::int32_t>(apeTag.tagSize, 0)) + (apeTag.headerPresent ? 32 : 0);
}

bool AacFile::isValid() const { return headerType != 0 && channelCount > 0 && sampleRate > 0 && bitRate > 0; }

double AacFile::lengthSeconds() const {
  if (!isValid()) return 0.0;
  // An ID3v2 tag at the start and an APE tag at the end (with its header; it may hold a
  // picture) are no audio. The 128 bytes of an ID3v1 tag count, as they always have.
  const std::uint64_t tags = static_cast<std::uint64_t>(std::max<std::int32_t>(id3v2Tag.tagSize, 0)) + apeBytes();
  const std::uint64_t size = static_cast<std::uint64_t>(fileSize);
  const std::uint64_t audio = size > tags ? size - tags : 0;
  // In 64 bits: the 32-bit product of the byte count and 8 wraps for files over 256 MiB.
  return static_cast<double>(audio * 8u) / bitRate;
}

}  // namespace scorch
