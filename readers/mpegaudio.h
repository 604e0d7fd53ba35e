// MPEG audio reader (MPEG-1, MPEG-2 and MPEG 2.5, layers I, II and III): finds the first
// frame by its header and the header that follows it, takes a Xing or VBRI header in that
// frame for the frame count of variable-bit-rate files, and gives channel mode, playing
// time and total samples. Reads at most three blocks of 3458 bytes besides the tags.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TMPEGaudio final {
 public:
  // Size of each block read from the file, and how many start positions of the first
  // block the frame search tries.
  static constexpr std::size_t kBlockSize = 3458;
  static constexpr std::size_t kSearchPositions = 1730;

  // The fields of the first frame's 4-byte header that the reader keeps.
  struct FrameData {
    bool Found = false;
    std::int32_t Position = 0;      // offset inside the block that was searched
    std::uint16_t FrameLength = 0;  // bytes
    std::uint8_t VersionCode = 1;   // 0 = MPEG 2.5, 1 = reserved, 2 = MPEG-2, 3 = MPEG-1
    std::uint8_t LayerCode = 0;     // 1 = layer III, 2 = layer II, 3 = layer I
    std::uint8_t BitRateIndex = 0;
    std::uint8_t SampleRateIndex = 3;
    bool Padded = false;
    std::uint8_t ChannelMode = 4;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 unknown
    std::uint8_t Emphasis = 2;
  };

  struct VbrData {
    bool Found = false;
    std::string Kind;  // "Xing" or "VBRI"
    std::int32_t FrameTotal = 0;
    std::int32_t ByteTotal = 0;
  };

  TMPEGaudio() { Clear(); }

  void Clear();
  // True when the three tag readers loaded and the audio part was read without an error;
  // whether the file is usable MPEG audio is IsValid().
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const;
  double LengthSeconds() const;
  std::string ChannelModeText() const;
  // Total samples per channel (32-bit, wrapping as the frame arithmetic does).
  std::int32_t SampleCount() const;
  // The average bit rate from the VBR header, else the first frame's table bit rate.
  std::int32_t BitRateKbps() const;
  std::int32_t FrameCount() const;

  // Lookups from a frame's header fields; 0 for reserved values.
  static int TableBitRate(const FrameData& frame);
  static int SampleRateHz(const FrameData& frame);
  // Samples per frame divided by 8.
  static int Coefficient(const FrameData& frame);
  static int PaddingSize(const FrameData& frame);
  static std::uint16_t ComputeFrameLength(const FrameData& frame);
  // The four bytes pass the frame header test.
  static bool IsFrameHeader(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

  std::int32_t FileSize = 0;
  FrameData FirstFrame;
  VbrData VbrHeader;
  std::string EncoderText;  // "LAME" and four more bytes, "GOGO", or ""
  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;

 private:
  bool loadAudio(ByteSource& source);
  void searchFrame(const Bytes& block);
  void findEncoder(const Bytes& block);
  // FileSize less the ID3v2 tag, an ID3v1 tag and the first frame's position, in 32 bits.
  std::int32_t audioBytes() const;
};

}  // namespace scorch
