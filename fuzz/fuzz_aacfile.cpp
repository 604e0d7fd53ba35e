// Feeds arbitrary bytes to the AAC reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/aacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TAACfile aac;
  aac.Load(source);
  volatile double length = aac.LengthSeconds();
  (void)length;
  volatile std::uint64_t n = std::uint64_t{0} + aac.IsValid() + aac.HeaderType + aac.MpegVersion + aac.Profile + aac.ChannelCount +
                            aac.SampleRate + aac.BitRate + aac.BitRateType + aac.FramesCounted + aac.FileSize;
  (void)n;
  return 0;
}
