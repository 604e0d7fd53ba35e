// Musepack header reader: stream versions 4 to 7.1 from the first 32 bytes of the stream,
// and stream version 8 ("MPCK") from its stream header packet. The stream starts at the
// beginning of the file or right after an ID3v2 tag.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TMPEGplus final {
 public:
  TMPEGplus() { Clear(); }

  void Clear();
  // True when the 32 bytes at the start of the stream could be read; whether they hold a
  // known Musepack header is IsValid().
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const { return valid_; }
  // "Unknown", "Stereo" or "Joint Stereo" for ChannelModeCode 0, 1, 2.
  std::string ChannelModeText() const;
  // Versions 4 to 7.1: FrameCount x 1152 / SampleRate. Version 8: the samples after the
  // beginning silence / SampleRate. 0 when not valid.
  double LengthSeconds() const;
  // Name of ProfileCode ("Unknown", "Thumb", ... "Experimental").
  std::string ProfileText() const;

  std::uint8_t StreamVersion = 0;    // 4, 5, 6, 7, 71 (7.1) or 8; 0 = not Musepack
  std::uint8_t ChannelModeCode = 0;  // 0 unknown, 1 stereo, 2 joint stereo
  std::uint8_t ChannelCount = 0;     // always 2 before version 8
  std::int64_t FileSize = 0;
  std::int32_t FrameCount = 0;       // frames of 1152 samples (versions 4 to 7.1)
  std::int32_t SampleRate = 0;
  std::uint16_t BitRateKbps = 0;     // versions 4 and 5 only
  std::uint8_t ProfileCode = 0;      // version 7 only
  std::string EncoderText;           // version 7 only
  // Version 8 only: samples per channel in the stream, and how many of them at its
  // start the decoder drops.
  std::uint64_t SampleCount = 0;
  std::uint64_t BeginningSilence = 0;

  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;

 private:
  void readVersion8(ByteSource& source, std::uint64_t start);
  bool valid_ = false;
};

}  // namespace scorch
