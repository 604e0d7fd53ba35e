#include "readers/shortenfile.h"

#include <algorithm>
#include <optional>

#include "readers/filetags.h"
#include "readers/waveheader.h"

namespace scorch {

namespace {

// Widths of the Rice codes of the header's fields, as the format fixes them.
constexpr unsigned kUlongWidth = 2;     // the width of a version 1+ number's own code
constexpr unsigned kTypeWidth = 4;      // sample type
constexpr unsigned kChannelsWidth = 0;  // channels
constexpr unsigned kBlockWidth = 8;     // block size (log2 of the default 256)
constexpr unsigned kLpcWidth = 2;       // prediction order
constexpr unsigned kMeanWidth = 0;      // block means
constexpr unsigned kSkipWidth = 1;      // bytes to skip
constexpr unsigned kCommandWidth = 2;   // a block's command
constexpr unsigned kVerbatimSizeWidth = 5;
constexpr unsigned kVerbatimByteWidth = 8;
constexpr std::uint64_t kVerbatimCommand = 9;
constexpr int kMaxChannels = 8;
constexpr std::uint64_t kMaxBlockSize = 65535;
// Most bytes the header may ask to skip (encoders write none).
constexpr std::uint64_t kMaxSkipBytes = 65536;
// A Rice code's unary part longer than this holds no number of the header.
constexpr unsigned kMaxUnaryBits = 40;

// Reads bits, most significant first, from a source, a block at a time; past the end of
// the source it fails.
class BitStream {
 public:
  BitStream(ByteSource& source, std::uint64_t start) : source_(source), next_(start) {}

  std::optional<unsigned> bit() {
    if (bitPos_ == 8 * buffer_.size()) {
      buffer_ = source_.read(next_, kBlock);
      next_ += buffer_.size();
      bitPos_ = 0;
      if (buffer_.empty()) return std::nullopt;
    }
    const unsigned value = (buffer_.at(bitPos_ / 8) >> (7 - bitPos_ % 8)) & 1u;
    ++bitPos_;
    return value;
  }

  std::optional<std::uint64_t> bits(unsigned count) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      const auto b = bit();
      if (!b) return std::nullopt;
      value = (value << 1) | *b;
    }
    return value;
  }

  // A Rice code of width k: zero bits ended by a one (the high part), then k bits.
  std::optional<std::uint64_t> rice(unsigned k) {
    std::uint64_t high = 0;
    for (;;) {
      const auto b = bit();
      if (!b) return std::nullopt;
      if (*b) break;
      if (++high > kMaxUnaryBits) return std::nullopt;
    }
    const auto low = bits(k);
    if (!low) return std::nullopt;
    return (high << k) | *low;
  }

 private:
  static constexpr std::size_t kBlock = 4096;
  ByteSource& source_;
  std::uint64_t next_;
  Bytes buffer_;
  std::size_t bitPos_ = 0;
};

// An 80-bit IEEE extended number (AIFF's sample rate) as a whole number; 0 when it is not
// a positive number below 2^32.
std::uint32_t extendedToRate(const Bytes& b, std::size_t at) {
  const int exponent = (b.be16(at) & 0x7FFF) - 16383;
  const std::uint64_t mantissa = b.be64(at + 2);
  if ((b.at(at) & 0x80u) || mantissa == 0 || exponent < 0 || exponent > 31) return 0;
  return static_cast<std::uint32_t>(mantissa >> (63 - exponent));
}

}  // namespace

bool ShortenFile::load(const std::string& path) { return loadFile(*this, path); }

bool ShortenFile::load(ByteSource& source) noexcept {
  clear();
  try {
    loadFileTags(source, id3v2Tag, id3v1Tag, apeTag);
    fileSize = static_cast<std::int64_t>(source.size());
    const std::uint64_t start =
        id3v2Tag.tagPresent ? static_cast<std::uint64_t>(std::max<std::int32_t>(id3v2Tag.tagSize, 0)) : 0;
    valid_ = readStream(source, start) && sampleRate > 0 && sampleCount > 0 && channelCount > 0;
  } catch (...) {
    const ShortenFile empty;
    *this = empty;
  }
  return valid_;
}

double ShortenFile::lengthSeconds() const {
  return valid_ && sampleRate > 0 ? static_cast<double>(sampleCount) / sampleRate : 0.0;
}

bool ShortenFile::readStream(ByteSource& source, std::uint64_t start) {
  const Bytes magic = source.read(start, 5);
  if (magic.size() < 5 || !magic.matches(0, "ajkg")) return false;
  version = magic.at(4);
  if (version > 3) return false;
  BitStream bits(source, start + 5);
  // From version 1 on, each number is preceded by the width of its own code.
  const auto number = [&](unsigned width) -> std::optional<std::uint64_t> {
    if (version > 0) {
      const auto own = bits.rice(kUlongWidth);
      if (!own || *own > 32) return std::nullopt;
      width = static_cast<unsigned>(*own);
    }
    return bits.rice(width);
  };

  const auto type = number(kTypeWidth);
  const auto channels = number(kChannelsWidth);
  if (!type || !channels || *channels == 0 || *channels > kMaxChannels) return false;
  // The sample types a decoder decodes: 8-bit unsigned, 16-bit of either byte order.
  if (*type != 2 && *type != 3 && *type != 5) return false;
  sampleType = static_cast<int>(*type);
  channelCount = static_cast<int>(*channels);
  blockSize = 256;
  if (version > 0) {
    const auto block = number(kBlockWidth);
    const auto lpc = number(kLpcWidth);
    const auto means = number(kMeanWidth);
    const auto skip = number(kSkipWidth);
    if (!block || *block == 0 || *block > kMaxBlockSize || !lpc || !means || !skip || *skip > kMaxSkipBytes)
      return false;
    blockSize = static_cast<int>(*block);
    for (std::uint64_t i = 0; i < *skip; ++i)
      if (!bits.bits(8)) return false;
  }

  // The header of the compressed file, kept verbatim.
  const auto command = bits.rice(kCommandWidth);
  if (!command || *command != kVerbatimCommand) return false;
  const auto length = bits.rice(kVerbatimSizeWidth);
  if (!length || *length < kMinHeaderBytes || *length > kMaxHeaderBytes) return false;
  std::vector<std::uint8_t> header;
  header.reserve(static_cast<std::size_t>(*length));
  for (std::uint64_t i = 0; i < *length; ++i) {
    const auto byte = bits.rice(kVerbatimByteWidth);
    if (!byte || *byte > 0xFF) return false;
    header.push_back(static_cast<std::uint8_t>(*byte));
  }
  const Bytes verbatim(std::move(header));
  if (verbatim.matches(0, "FORM")) return readAiffHeader(verbatim);
  return readWaveHeader(verbatim);
}

bool ShortenFile::readWaveHeader(const Bytes& header) {
  MemorySource source(header.data(), header.size());
  const WaveHeader wave = parseWaveHeader(source);
  if (wave.form != RiffForm::Riff || !wave.formatRead || !wave.dataFound || wave.dataSizeIsPlaceholder()) return false;
  const WaveFormat& f = wave.format;
  if (f.formatTag != kWaveFormatPcm || (f.bitsPerSample != 8 && f.bitsPerSample != 16)) return false;
  if (f.channels != channelCount || f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
  sampleRate = f.sampleRate;
  bitsPerSample = f.bitsPerSample;
  // The data size of the file Shorten compressed: its audio holds this many frames.
  sampleCount = wave.declaredDataSize / f.blockAlign;
  return true;
}

bool ShortenFile::readAiffHeader(const Bytes& header) {
  if (!header.matches(8, "AIFF") && !header.matches(8, "AIFC")) return false;
  aiffHeader = true;
  // The chunks after the form's 12 bytes, up to the common chunk.
  for (std::size_t at = 12; at + 8 <= header.size();) {
    const std::uint32_t size = header.be32(at + 4);
    if (header.matches(at, "COMM")) {
      if (size < 18 || at + 8 + 18 > header.size()) return false;
      const std::size_t body = at + 8;
      if (header.be16(body) != channelCount) return false;
      bitsPerSample = header.be16(body + 6);
      if (bitsPerSample != 8 && bitsPerSample != 16) return false;
      sampleCount = header.be32(body + 2);
      sampleRate = extendedToRate(header, body + 8);
      return true;
    }
    const std::uint64_t next = std::uint64_t{at} + 8 + size + (size & 1u);
    if (next > header.size()) return false;
    at = static_cast<std::size_t>(next);
  }
  return false;
}

}  // namespace scorch
