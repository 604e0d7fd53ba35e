// Feeds arbitrary bytes to the Shorten reader (its bit stream and the verbatim header it
// carries) and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "readers/formatreaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::ReaderSet readers;
  const scorch::AudioInfo info = scorch::readShorten(readers, source);
  const scorch::ShortenFile& shn = readers.shorten;
  const bool valid = shn.isValid();
  if ((info.outcome == scorch::ReadOutcome::Read) != valid) std::abort();
  // A valid stream is one a decoder decodes: 8 or 16 bits, 1 to 8 channels, a rate, a
  // block size, a verbatim header within bounds.
  if (valid && (shn.sampleRate == 0 || shn.sampleCount == 0 || shn.channelCount < 1 || shn.channelCount > 8 ||
                (shn.bitsPerSample != 8 && shn.bitsPerSample != 16) || shn.blockSize < 1 || shn.version > 3))
    std::abort();
  if (!valid && shn.lengthSeconds() != 0.0) std::abort();
  if (!(shn.lengthSeconds() >= 0.0)) std::abort();
  return 0;
}
