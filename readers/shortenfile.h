// Shorten reader. A Shorten stream (at the start of the file, or right after an ID3v2 tag)
// is the magic "ajkg", a version byte, then a bit stream, most significant bit first, of
// Rice-coded numbers: the sample type, the channels and (from version 1 on) the block size,
// the prediction order, the number of block means and a count of bytes to skip. Then comes
// a verbatim block holding the header of the file Shorten compressed, byte by byte: a RIFF
// WAVE header (or an AIFF one), whose data size (or frame count) gives the length to the
// sample. Only what the decoder decodes is taken: 8-bit unsigned or 16-bit signed samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1tag.h"
#include "readers/id3v2tag.h"

namespace scorch {

class ShortenFile final {
 public:
  // The size the verbatim header must have: at least a canonical WAV header, less than the
  // 16 KB a decoder holds of it.
  static constexpr std::size_t kMinHeaderBytes = 44;
  static constexpr std::size_t kMaxHeaderBytes = 16383;

  ShortenFile() = default;

  void clear() { *this = ShortenFile(); }
  // The value of isValid() after loading.
  bool load(const std::string& path);
  bool load(ByteSource& source) noexcept;

  bool isValid() const { return valid_; }
  // sampleCount / sampleRate; 0 when not valid.
  double lengthSeconds() const;

  int version = 0;          // 0 to 3
  int sampleType = 0;       // 2: 8-bit unsigned, 3: 16-bit big-endian, 5: 16-bit little-endian
  int channelCount = 0;     // from the Shorten header
  int blockSize = 0;        // samples per block and channel
  bool aiffHeader = false;  // the verbatim header is an AIFF one
  std::uint32_t sampleRate = 0;
  int bitsPerSample = 0;
  std::uint64_t sampleCount = 0;  // samples per channel, from the verbatim header
  std::int64_t fileSize = 0;

  Id3v1Tag id3v1Tag;
  Id3v2Tag id3v2Tag;
  ApeTag apeTag;

 private:
  bool readStream(ByteSource& source, std::uint64_t start);
  bool readWaveHeader(const Bytes& header);
  bool readAiffHeader(const Bytes& header);
  bool valid_ = false;
};

}  // namespace scorch
