// Feeds arbitrary bytes to the Ogg Vorbis reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/oggvorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TOggVorbis ogg;
  volatile bool loaded = ogg.Load(source);
  (void)loaded;
  volatile double length = ogg.LengthSeconds();
  (void)length;
  volatile std::size_t n = ogg.IsValid() + static_cast<std::size_t>(ogg.BitRateKbps()) + ogg.ChannelModeText().size() +
                           ogg.SampleRate + ogg.NominalBitRateKbps + static_cast<std::size_t>(ogg.SampleCount) +
                           static_cast<std::size_t>(ogg.Id3v2Size) + static_cast<std::size_t>(ogg.FileSize) +
                           ogg.Title.size() + ogg.Artist.size() + ogg.Album.size() + ogg.TrackNumber +
                           ogg.Date.size() + ogg.Genre.size() + ogg.Comment.size() + ogg.Vendor.size();
  (void)n;
  return 0;
}
