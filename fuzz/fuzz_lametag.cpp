// Feeds arbitrary bytes to the LAME block reader and asks for its three values.
#include <cstddef>
#include <cstdint>

#include "readers/lametag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::TBasicLameTagReader lame(source);
  if (lame.EncoderVersion().size() > 5 * 3 || lame.EncoderDelay() > 0xFFF || lame.EncoderPadding() > 0xFFF)
    __builtin_trap();
  if (source.bytesRead() > 10 + 40 + 37) __builtin_trap();
  return 0;
}
