// Feeds arbitrary bytes to the Wave64 reader (the GUID chunk walk with 64-bit sizes) and
// asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/wave64file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::Wave64File w64;
  volatile bool loaded = w64.load(source);
  (void)loaded;
  volatile double length = w64.lengthSeconds();
  (void)length;
  volatile std::uint64_t n = std::uint64_t{0} + w64.isValid() + w64.plainSamples() + w64.frameCount() +
                             w64.formatFound + w64.formatRead + w64.format.channels + w64.format.sampleRate +
                             w64.format.blockAlign + w64.dataFound + w64.dataOffset + w64.declaredDataSize +
                             w64.dataInFile;
  (void)n;
  return 0;
}
