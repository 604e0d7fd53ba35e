// RIFF WAVE header reader: validity, channel mode and playing time from the canonical
// 44-byte header, and the size patch the burn applies to decoded MP3 files.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class TWAVfile final {
 public:
  TWAVfile() { Clear(); }

  void Clear();
  // True when the header bytes could be read; whether the file is a usable WAV file is
  // IsValid().
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const { return valid_; }
  double LengthSeconds() const;
  std::string ChannelModeText() const;

  // Rewrites the RIFF and data chunk sizes of an existing file for frameCount 4-byte
  // sample frames. Failures are ignored; the values of the reader are not touched.
  static void PatchDataSize(const std::string& path, std::uint32_t frameCount);

  std::uint16_t FormatTag = 0;
  std::uint8_t ChannelCount = 0;
  std::uint32_t SampleRate = 0;
  std::uint32_t BytesPerSecond = 0;
  std::uint16_t BlockAlign = 0;
  std::uint8_t BitsPerSample = 0;
  std::uint32_t SampleFrameCount = 0;
  std::uint16_t HeaderSize = 0;
  std::uint32_t FileSize = 0;

 private:
  bool valid_ = false;
};

}  // namespace scorch
