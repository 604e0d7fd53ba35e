// Feeds arbitrary bytes to the Monkey's Audio reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/monkey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TMonkey monkey;
  const bool loaded = monkey.Load(source);
  if (loaded != monkey.IsValid()) __builtin_trap();
  volatile double length = monkey.LengthSeconds();
  volatile std::int64_t n = monkey.ChannelCount + monkey.SampleRate + monkey.BitsPerSample + monkey.SampleCount +
                            monkey.FileSize + monkey.Version + monkey.CompressionLevel + monkey.FormatFlags +
                            monkey.PeakLevel +
                            static_cast<std::int64_t>(monkey.VersionText.size() + monkey.CompressionText.size());
  (void)length;
  (void)n;
  return 0;
}
