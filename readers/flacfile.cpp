#include "readers/flacfile.h"

namespace scorch {

namespace {

constexpr std::size_t kStartBytes = 42;  // "fLaC", STREAMINFO header and its 34 bytes
constexpr std::uint8_t kLastBlock = 0x80;
constexpr std::uint8_t kStreamInfoBlock = 0;
constexpr std::uint32_t kStreamInfoBytes = 34;
constexpr std::uint8_t kVorbisCommentBlock = 4;

}  // namespace

bool FlacFile::load(const std::string& path) { return loadFile(*this, path); }

bool FlacFile::load(ByteSource& whole) {
  clear();
  fileSize = static_cast<std::int64_t>(whole.size());
  // Taggers that know only ID3v2 put their tag in front of the stream; decoders step over
  // it, and so does the reader.
  Bytes head = whole.read(0, kStartBytes);
  std::uint64_t start = 0;
  if (!head.matches(0, "fLaC")) {
    start = endOfLeadingId3v2Tags(whole);
    if (start > 0) {
      id3v2Tag.load(whole);
      head = whole.read(start, kStartBytes);
    }
  }
  SliceSource source(whole, start, whole.size() - start);
  if (head.size() < kStartBytes || !head.matches(0, "fLaC")) return false;
  // The first block is STREAMINFO, always 34 bytes long: a file that says otherwise is
  // damaged (the decoder refuses it), and its values are not taken.
  if ((head.at(4) & 0x7F) != kStreamInfoBlock || head.be32(4) % 0x1000000u != kStreamInfoBytes) return true;

  // Bytes 18-25: sample rate (20 bits), channels - 1 (3), bits per sample - 1 (5), total
  // samples (36), most significant bit first.
  const std::uint8_t b20 = head.at(20);
  sampleRate =
      static_cast<std::int32_t>((std::uint32_t{head.at(18)} << 12) | (std::uint32_t{head.at(19)} << 4) | (b20 >> 4));
  channelCount = static_cast<std::uint8_t>(((b20 >> 1) & 7) + 1);
  bitsPerSample = static_cast<std::uint8_t>((((b20 & 1) << 4) | (head.at(21) >> 4)) + 1);
  sampleCount = static_cast<std::int64_t>((std::uint64_t{head.at(21) & 0x0Fu} << 32) | head.be32(22));

  // Walk the block headers after STREAMINFO until the comment block or the last block.
  std::uint64_t headRead = kStartBytes;
  std::uint8_t flags = head.at(4);
  std::uint64_t pos = kStartBytes;
  while ((flags & kLastBlock) == 0) {
    if (headRead + 4 > kMaxHeadBytes) break;  // the rest of the chain is not read
    std::uint8_t header[4];
    if (!source.readExact(pos, header, 4)) return false;
    headRead += 4;
    flags = header[0];
    const std::uint32_t length = (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    if ((flags & 0x7F) == kVorbisCommentBlock)
      return vorbisComments.read(source, pos + 4, static_cast<std::size_t>(kMaxHeadBytes - headRead));
    pos += 4 + std::uint64_t{length};
  }
  return true;
}

bool FlacFile::isValid() const { return channelCount > 0 && sampleRate > 0 && bitsPerSample > 0 && sampleCount > 0; }

double FlacFile::lengthSeconds() const { return isValid() ? static_cast<double>(sampleCount) / sampleRate : 0.0; }

}  // namespace scorch
