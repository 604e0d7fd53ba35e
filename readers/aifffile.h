// AIFF and AIFF-C reader: the FORM container's chunks, walked by their sizes: COMM (channels,
// sample frames, sample size, the sample rate as an 80-bit extended number and, in AIFF-C,
// the compression type), SSND (where the sample data lies), the text chunks NAME, AUTH, ANNO
// and "(c) ", and an ID3v2 tag kept in an "ID3 " chunk. The burn's CD-audio conversion reads
// the samples of the uncompressed kinds through it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "readers/bytesource.h"
#include "readers/id3v2tag.h"

namespace scorch {

// How an AIFF-C file stores its samples, by its compression type.
enum class AiffSamples {
  BigEndian,     // "NONE", "twos", "in24", "in32" and plain AIFF: signed integers
  LittleEndian,  // "sowt": signed integers
  UnsignedByte,  // "raw ": 8-bit offset binary
  Float,         // "fl32", "fl64": big-endian IEEE floating point
  Compressed,    // µ-law, A-law, IMA ADPCM, MACE, GSM: decoded by a decoder program
  Unknown,       // a compression type this reader does not know
};

class AiffFile final {
 public:
  enum class Form { None, Aiff, Aifc };

  // Most chunks one walk visits, and most bytes taken of a text chunk.
  static constexpr std::size_t kMaxChunks = 100000;
  static constexpr std::size_t kMaxTextBytes = 4096;

  AiffFile() = default;

  void clear() { *this = AiffFile(); }
  // True when the file is a FORM of type "AIFF" or "AIFC"; whether it is usable is isValid().
  bool load(ByteSource& source);

  // COMM and SSND were found, the layout is one this reader knows, and audio is there.
  bool isValid() const;
  double lengthSeconds() const;

  AiffSamples samples() const;
  // Bytes of one sample of one channel for the uncompressed kinds (the sample size rounded
  // up to whole bytes: samples of 12 or 20 bits are stored left-justified); 0 otherwise.
  unsigned bytesPerSample() const;
  // Sample frames there are: COMM's count, cut to the sample data the SSND chunk holds in the
  // file (a compressed kind counts whole packets of its samples).
  std::uint64_t frameCount() const;
  // The sample rate in whole Hz (rounded); 0 when it is not a positive finite number.
  std::uint32_t sampleRateHz() const;

  Form form = Form::None;
  bool commFound = false;
  bool commRead = false;  // COMM held all its fields
  std::uint16_t channelCount = 0;
  std::uint32_t sampleFrames = 0;  // as COMM says (for compressed kinds: packets)
  std::uint16_t sampleSize = 0;    // bits
  double sampleRate = 0.0;
  std::string compression;  // the four letters; "NONE" in plain AIFF
  std::string compressionName;

  bool ssndFound = false;
  std::uint64_t dataOffset = 0;        // file offset of the first sample byte
  std::uint64_t declaredDataSize = 0;  // what the SSND chunk's size leaves for samples
  std::uint64_t dataInFile = 0;        // of those, the bytes the file holds

  // The text chunks, as UTF-8 (ASCII by the format, taken as UTF-8 when valid and as
  // Windows-1252 otherwise); the first of each kind.
  std::string name;
  std::string author;
  std::string annotation;
  std::string copyright;
  bool id3Found = false;
  Id3v2Tag id3v2Tag;
};

// The 80-bit IEEE 754 extended number at `at` in `bytes` (big-endian: sign and 15-bit
// exponent, then a 64-bit mantissa with its integer bit); 0 for zero, and for infinities and
// not-a-numbers too.
double extendedToDouble(const Bytes& bytes, std::size_t at);

}  // namespace scorch
