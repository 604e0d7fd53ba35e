// Feeds arbitrary bytes to the WAV reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/wavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TWAVfile wav;
  if (wav.Load(source)) {
    volatile double length = wav.LengthSeconds();
    (void)length;
    volatile std::size_t n = wav.ChannelModeText().size() + wav.IsValid();
    (void)n;
  }
  return 0;
}
