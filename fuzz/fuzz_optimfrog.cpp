// Feeds arbitrary bytes to the OptimFROG reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/optimfrog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TOptimFrog ofr;
  ofr.Load(source);
  volatile double length = ofr.LengthSeconds();
  (void)length;
  volatile std::uint64_t n = ofr.IsValid() + ofr.SampleCount() + ofr.ChannelModeText().size() +
                             static_cast<std::uint64_t>(ofr.FileSize);
  (void)n;
  return 0;
}
