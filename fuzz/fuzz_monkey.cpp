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
  // Every value is asked for; the sum only keeps the calls alive and may wrap.
  volatile std::uint64_t n = static_cast<std::uint64_t>(monkey.ChannelCount) +
                             static_cast<std::uint64_t>(monkey.SampleRate) +
                             static_cast<std::uint64_t>(monkey.BitsPerSample) +
                             static_cast<std::uint64_t>(monkey.SampleCount) +
                             static_cast<std::uint64_t>(monkey.FileSize) +
                             static_cast<std::uint64_t>(monkey.Version) +
                             static_cast<std::uint64_t>(monkey.CompressionLevel) +
                             static_cast<std::uint64_t>(monkey.FormatFlags) +
                             static_cast<std::uint64_t>(monkey.PeakLevel) +
                             static_cast<std::uint64_t>(monkey.VersionText.size() + monkey.CompressionText.size());
  (void)length;
  (void)n;
  return 0;
}
