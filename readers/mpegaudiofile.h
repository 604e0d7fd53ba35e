// MPEG audio reader (MPEG-1, MPEG-2 and MPEG 2.5, layers I, II and III): finds the first
// frame by its header and the header that follows it, takes a Xing or VBRI header in that
// frame for the frame count of variable-bit-rate files, and gives channel mode, playing
// time and total samples. Reads at most three blocks of 3458 bytes besides the tags.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1tag.h"
#include "readers/id3v2tag.h"

namespace scorch {

class MpegAudioFile final {
 public:
  // Size of each block read from the file, and how many start positions of the first
  // block the frame search tries.
  static constexpr std::size_t kBlockSize = 3458;
  static constexpr std::size_t kSearchPositions = 1730;

  // The fields of the first frame's 4-byte header that the reader keeps.
  struct FrameData {
    bool found = false;
    std::int32_t position = 0;      // offset inside the block that was searched
    std::uint16_t frameLength = 0;  // bytes
    std::uint8_t versionCode = 1;   // 0 = MPEG 2.5, 1 = reserved, 2 = MPEG-2, 3 = MPEG-1
    std::uint8_t layerCode = 0;     // 1 = layer III, 2 = layer II, 3 = layer I
    std::uint8_t bitRateIndex = 0;
    std::uint8_t sampleRateIndex = 3;
    bool padded = false;
    std::uint8_t channelMode = 4;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 unknown
    std::uint8_t emphasis = 2;
  };

  struct VbrData {
    bool found = false;
    std::string kind;  // "Xing" or "VBRI"
    std::int32_t frameTotal = 0;
    std::int32_t byteTotal = 0;
  };

  MpegAudioFile() = default;

  void clear() { *this = MpegAudioFile(); }
  // True when the three tag readers loaded and the audio part was read without an error;
  // whether the file is usable MPEG audio is isValid().
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool isValid() const;
  double lengthSeconds() const;
  std::string channelModeText() const;
  // Total samples per channel (32-bit, wrapping as the frame arithmetic does).
  std::int32_t sampleCount() const;
  // The average bit rate from the VBR header, else the first frame's table bit rate.
  std::int32_t bitRateKbps() const;
  std::int32_t frameCount() const;

  // Lookups from a frame's header fields; 0 for reserved values.
  static int tableBitRate(const FrameData& frame);
  static int sampleRateHz(const FrameData& frame);
  // Samples per frame divided by 8.
  static int coefficient(const FrameData& frame);
  static int paddingSize(const FrameData& frame);
  static std::uint16_t computeFrameLength(const FrameData& frame);
  // The four bytes pass the frame header test.
  static bool isFrameHeader(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

  std::int32_t fileSize = 0;
  FrameData firstFrame;
  VbrData vbrHeader;
  std::string encoderText;  // "LAME" and four more bytes, "GOGO", or ""
  // The tags, loaded by load() from the same source: a caller that needs the file's tags
  // takes them from here rather than opening the file again.
  Id3v1Tag id3v1Tag;
  Id3v2Tag id3v2Tag;
  ApeTag apeTag;

 private:
  bool loadAudio(ByteSource& source);
  void searchFrame(const Bytes& block);
  void findEncoder(const Bytes& block);
  // fileSize less the ID3v2 tag, an ID3v1 tag and the first frame's position, in 32 bits.
  std::int32_t audioBytes() const;
};

}  // namespace scorch
