// Where the samples of a 16-bit PCM WAV file lie, read through bounds-checked code, so that
// a tool can rewrite the sample data in place and keep every other byte of the file.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

struct WavPcmLayout {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t blockAlign = 0;
  // First byte of the sample data and the number of whole sample frames that are really in
  // the file (a data chunk cut short by the end of the file counts only what is there; a
  // partial frame at its end is not a sample and stays as it is).
  std::uint64_t dataOffset = 0;
  std::uint64_t frameCount = 0;
  std::uint64_t fileSize = 0;
  // The data chunk's size field claimed more than the file holds.
  bool truncated = false;

  std::uint64_t dataBytes() const { return frameCount * blockAlign; }
};

struct WavPcmResult {
  bool ok = false;
  WavPcmLayout layout;
  // Why the file cannot be used, in words for the user ("not a WAV file", "24-bit samples,
  // only 16-bit PCM is supported", ...); empty when ok.
  std::string problem;
};

// The layout of `source` as the WAV header parser (readers/waveheader.h) finds it, up to
// the first data chunk after the fmt chunk. Accepts plain PCM and WAVE_FORMAT_EXTENSIBLE
// with the PCM subformat, 16 bits, one or two channels, any sample rate (the caller decides
// which rates it can handle). Any damage the walk met (a chunk other than data that runs
// past the end of the file, two fmt chunks, data before fmt) or an fmt chunk of absurd
// size makes the file unusable; the problem named is the first one in the file's order.
WavPcmResult readWavPcmLayout(ByteSource& source);

}  // namespace scorch
