// Feeds arbitrary bytes to the wavegain tool's WAV layout reader and checks that whatever it
// accepts lies inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/model/wavpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::WavPcmResult r = scorch::readWavPcmLayout(source);
  if (r.ok) {
    const scorch::WavPcmLayout& l = r.layout;
    if (l.dataOffset > size || l.dataBytes() > size - l.dataOffset) std::abort();
    if (l.bitsPerSample != 16 || (l.channels != 1 && l.channels != 2) || l.blockAlign != 2 * l.channels) std::abort();
  }
  return 0;
}
