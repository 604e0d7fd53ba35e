// Sony Wave64 reader: the "riff" and "wave" GUIDs, then chunks named by GUIDs with 64-bit
// sizes (each counting its own 24-byte header, and padded to 8 bytes), among them the
// "fmt " chunk, which holds a WAV format description, and the "data" chunk. The burn's
// CD-audio conversion reads the samples through it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "readers/bytesource.h"
#include "readers/waveheader.h"

namespace scorch {

class Wave64File final {
 public:
  // Most chunks one walk visits.
  static constexpr std::size_t kMaxChunks = 100000;

  Wave64File() = default;

  void clear() { *this = Wave64File(); }
  // True when the file starts with the "riff" and "wave" GUIDs; whether it is usable is
  // isValid().
  bool load(ByteSource& source);

  // The format was read and names PCM or floating-point samples of a layout the conversion
  // knows, and the data chunk holds at least one frame.
  bool isValid() const;
  // Frames of the data chunk's bytes in the file (its size cut to the file).
  std::uint64_t frameCount() const;
  double lengthSeconds() const;
  // The format names samples the conversion reads (PCM or floating point).
  bool plainSamples() const;

  bool formatFound = false;
  bool formatRead = false;  // at least the 16 bytes of the basic format
  WaveFormat format;
  bool dataFound = false;
  std::uint64_t dataOffset = 0;
  std::uint64_t declaredDataSize = 0;
  std::uint64_t dataInFile = 0;
};

}  // namespace scorch
