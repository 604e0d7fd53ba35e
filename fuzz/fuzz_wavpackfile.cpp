// Feeds arbitrary bytes to the WavPack reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/wavpackfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::WavPackFile wv;
  wv.load(source);
  volatile double values = wv.lengthSeconds() + wv.bitRateKbps();
  (void)values;
  volatile std::uint64_t n = std::uint64_t{0} + wv.isValid() + wv.channelCount + wv.sampleRate + wv.bitsPerSample + wv.fileSize +
                            static_cast<std::int64_t>(wv.sampleCount) + wv.formatTag + wv.version;
  (void)n;
  return 0;
}
