// Feeds arbitrary bytes to the AIFF and AIFF-C reader (the chunk walk, COMM with its 80-bit
// rate, SSND, the text chunks and the ID3 chunk) and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/aifffile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::AiffFile aiff;
  volatile bool loaded = aiff.load(source);
  (void)loaded;
  volatile double length = aiff.lengthSeconds() + aiff.sampleRate;
  (void)length;
  volatile std::uint64_t n = std::uint64_t{0} + aiff.isValid() + static_cast<unsigned>(aiff.samples()) +
                             aiff.bytesPerSample() + aiff.frameCount() + aiff.sampleRateHz() + aiff.channelCount +
                             aiff.sampleFrames + aiff.sampleSize + aiff.compression.size() +
                             aiff.compressionName.size() + aiff.dataOffset + aiff.declaredDataSize + aiff.dataInFile +
                             aiff.name.size() + aiff.author.size() + aiff.annotation.size() + aiff.copyright.size() +
                             aiff.id3Found + aiff.id3v2Tag.title.size();
  (void)n;
  return 0;
}
