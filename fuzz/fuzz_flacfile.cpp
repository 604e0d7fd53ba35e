// Feeds arbitrary bytes to the FLAC reader and asks for every value, the comments included.
#include <cstddef>
#include <cstdint>

#include "readers/flacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TFLACfile flac;
  volatile bool loaded = flac.Load(source);
  (void)loaded;
  volatile double length = flac.LengthSeconds();
  (void)length;
  volatile std::size_t n = flac.IsValid() + flac.ChannelCount + flac.BitsPerSample +
                           static_cast<std::size_t>(flac.SampleCount) + static_cast<std::size_t>(flac.FileSize);
  const scorch::TVorbisComment& vc = flac.VorbisComments;
  n = n + vc.Vendor.size() + vc.CommentCount;
  for (std::size_t i = 0; i < vc.Entries.size(); ++i) n = n + vc.ValueAt(static_cast<std::int32_t>(i)).size();
  n = n + vc.ValueOf("TITLE").size() + vc.ValueOf("artist").size() + vc.ValueOf("").size() +
      static_cast<std::size_t>(vc.IndexOf("Album"));
  (void)n;
  return 0;
}
