// Feeds arbitrary bytes to the reader of the formats FFmpeg's libavformat reads, through the
// entry point the list uses, and asks for every value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/model/text.h"
#include "readers/formatreaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::ReaderSet readers;
  const scorch::AudioInfo info = scorch::readOther(readers, source);
  const scorch::FfmpegFile& file = readers.ffmpeg;
  // A read file has a stream with a rate and channels; a length that is a number; tags in
  // well-formed UTF-8; and a count of samples only with a length.
  if ((info.outcome == scorch::ReadOutcome::Read) != file.isValid()) std::abort();
  if (file.isValid() && (file.sampleRate == 0 || file.channels == 0)) std::abort();
  if (!std::isfinite(info.properties.seconds) || info.properties.seconds < 0) std::abort();
  if (info.properties.listSeconds < 0) std::abort();
  if (file.lossless && !file.samples) std::abort();
  if (!info.tags.comments) std::abort();
  for (const std::string* text : {&file.title, &file.artist, &file.album, &file.albumArtist})
    if (!scorch::isValidUtf8(*text)) std::abort();
  if (file.trackNumber < 0 || file.discNumber < 0) std::abort();
  return 0;
}
