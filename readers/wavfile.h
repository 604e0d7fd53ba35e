// RIFF WAVE header reader: validity, channel mode and playing time from the canonical
// 44-byte header, and the size patch the burn applies to decoded MP3 files.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class WavFile final {
 public:
  WavFile() = default;

  void clear() { *this = WavFile(); }
  // True when the header bytes could be read; whether the file is a usable WAV file is
  // isValid().
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool isValid() const { return valid_; }
  double lengthSeconds() const;
  std::string channelModeText() const;

  // Rewrites the RIFF and data chunk sizes of an existing file for frameCount 4-byte
  // sample frames. Failures are ignored; the values of the reader are not touched.
  static void patchDataSize(const std::string& path, std::uint32_t frameCount);

  std::uint16_t formatTag = 0;
  std::uint8_t channelCount = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint8_t bitsPerSample = 0;
  // Sample frames of the data chunk: its size (cut to the file) / blockAlign.
  std::uint32_t sampleFrameCount = 0;
  std::uint16_t headerSize = 0;
  std::uint32_t fileSize = 0;

 private:
  bool valid_ = false;
};

}  // namespace scorch
