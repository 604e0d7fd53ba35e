// Feeds arbitrary bytes to the Ogg Opus reader (the page and packet walk, the comment block
// in its packet, the last-page search) and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/opusfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::OpusFile opus;
  volatile bool loaded = opus.load(source);
  (void)loaded;
  volatile double length = opus.lengthSeconds();
  (void)length;
  volatile std::size_t n = opus.isValid() + opus.version + opus.channelCount + opus.preSkip + opus.inputSampleRate +
                           static_cast<std::size_t>(opus.outputGain) + opus.mappingFamily + opus.serial +
                           static_cast<std::size_t>(opus.lastGranule) + static_cast<std::size_t>(opus.sampleCount) +
                           opus.tagsFound + opus.comments.valueOf("TITLE").size() + opus.comments.vendor.size() +
                           opus.comments.entries.size();
  (void)n;
  return 0;
}
