// Feeds arbitrary bytes to the FLAC reader and asks for every value, the comments included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "readers/flacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::FlacFile flac;
  volatile bool loaded = flac.load(source);
  (void)loaded;
  // Values come only from a first block that is a 34-byte STREAMINFO block, after the
  // ID3v2 tags in front of the stream.
  scorch::MemorySource again(data, size);
  const std::uint64_t start = size >= 4 && data[0] == 'f' ? 0 : scorch::endOfLeadingId3v2Tags(again);
  const std::uint8_t* stream = data + start;
  if (flac.isValid() &&
      (size < start + 8 || (stream[4] & 0x7F) != 0 || stream[5] != 0 || stream[6] != 0 || stream[7] != 34))
    std::abort();
  if (!(flac.lengthSeconds() >= 0.0)) std::abort();
  volatile double length = flac.lengthSeconds();
  (void)length;
  volatile std::size_t n = flac.isValid() + flac.channelCount + flac.bitsPerSample +
                           static_cast<std::size_t>(flac.sampleCount) + static_cast<std::size_t>(flac.fileSize);
  const scorch::VorbisComment& vc = flac.vorbisComments;
  n = n + vc.vendor.size() + vc.commentCount;
  for (std::size_t i = 0; i < vc.entries.size(); ++i) n = n + vc.valueAt(static_cast<std::int32_t>(i)).size();
  n = n + vc.valueOf("TITLE").size() + vc.valueOf("artist").size() + vc.valueOf("").size() +
      static_cast<std::size_t>(vc.indexOf("Album"));
  (void)n;
  return 0;
}
