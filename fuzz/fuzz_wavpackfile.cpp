// Feeds arbitrary bytes to the WavPack reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/wavpackfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TWAVPackfile wv;
  wv.Load(source);
  volatile double values = wv.LengthSeconds() + wv.BitRateKbps();
  (void)values;
  volatile std::uint64_t n = std::uint64_t{0} + wv.IsValid() + wv.ChannelCount + wv.SampleRate + wv.BitsPerSample + wv.FileSize +
                            static_cast<std::int64_t>(wv.SampleCount) + wv.FormatTag + wv.Version;
  (void)n;
  return 0;
}
