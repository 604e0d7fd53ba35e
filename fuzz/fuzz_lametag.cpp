// Feeds arbitrary bytes to the LAME block reader and asks for its three values.
#include <cstddef>
#include <cstdint>

#include "readers/id3v2tag.h"
#include "readers/lametag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::LameTag lame(source);
  if (lame.encoderVersion().size() > 5 * 3 || lame.encoderDelay() > 0xFFF || lame.encoderPadding() > 0xFFF)
    __builtin_trap();
  // The ID3v2 tag headers in front, the first frame's start and the LAME block.
  if (source.bytesRead() > 10 * scorch::kMaxLeadingTags + 40 + 37) __builtin_trap();
  return 0;
}
