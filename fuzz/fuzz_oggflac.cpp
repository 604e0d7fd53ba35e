// Feeds arbitrary bytes to the reader of FLAC in Ogg (the mapping's first packet, the
// metadata packets, the last-page search) and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/oggflacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::OggFlacFile flac;
  volatile bool loaded = flac.load(source);
  (void)loaded;
  volatile double length = flac.lengthSeconds();
  (void)length;
  volatile std::size_t n = flac.isValid() + flac.mappingMajor + flac.mappingMinor + flac.headerPackets +
                           flac.channelCount + flac.sampleRate + flac.bitsPerSample +
                           static_cast<std::size_t>(flac.streamInfoSamples) + flac.serial +
                           static_cast<std::size_t>(flac.lastGranule) + static_cast<std::size_t>(flac.sampleCount) +
                           flac.commentsFound + flac.comments.valueOf("TITLE").size() + flac.comments.entries.size();
  (void)n;
  return 0;
}
