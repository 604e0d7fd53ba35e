// MPEG audio reader (MPEG-1, MPEG-2 and MPEG 2.5, layers I, II and III): finds the first
// frame by its header and the header that follows it, takes a Xing, Info or VBRI header in
// that frame for the frame count, and gives channel mode, playing time and total samples.
// Without such a header it reads three blocks of 3458 bytes besides the tags (start,
// middle and end) and works a constant bit rate's length out from the file size; only when
// those blocks show frames of another bit rate does it walk every frame header.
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

  // A Xing header (or LAME's "Info" header of a constant-bit-rate file, which has the same
  // layout) or a VBRI header in the first frame.
  struct VbrData {
    bool found = false;
    std::string kind;  // "Xing", "Info" or "VBRI"
    std::int32_t frameTotal = 0;
    std::int32_t byteTotal = 0;
  };

  // The frames of a stream that has no VBR header but whose bit rate changes (lame -t
  // writes such files), counted by walking the frame headers from the first frame to the
  // end of the audio.
  struct FrameWalk {
    bool done = false;
    std::int32_t frames = 0;
    std::int64_t bytes = 0;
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

  // A VBR header whose byte total is more than the file holds from the first frame to the
  // end of the audio (with a frame to spare): the file was cut short of the stream the
  // header describes.
  bool streamCut() const;
  // Counts the whole frames of the first frame's stream from `position` to the end of the
  // audio (an APE and an ID3v1 tag at the end are left out), one header after the other;
  // bytes that are no frame are stepped over to the next frame followed by another one,
  // within 8 KB.
  FrameWalk walkFrames(ByteSource& source, std::uint64_t position) const;

  std::int32_t fileSize = 0;
  // Bytes of ID3v2 tags before the audio: the first tag's size, and more when another tag
  // follows it (a tagger that put a new tag in front of an old one).
  std::int32_t tagBytesBefore = 0;
  FrameData firstFrame;
  // Where the first frame starts in the file.
  std::int64_t firstFrameAt = 0;
  VbrData vbrHeader;
  FrameWalk walk;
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
  // Whether a block holds a frame whose bit rate differs from the first frame's.
  bool otherBitRateIn(const Bytes& block) const;
  // fileSize less the ID3v2 tag, an ID3v1 tag and the first frame's position, in 32 bits.
  std::int32_t audioBytes() const;
};

}  // namespace scorch
