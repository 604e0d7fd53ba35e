// Feeds arbitrary bytes to the reader of every audio format's row, as the admission reads a
// file, names a track from what it found, and checks the interface's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/model/text.h"
#include "readers/formats.h"
#include "readers/readerset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::ReaderSet readers;
  for (const scorch::AudioFormatRow& row : scorch::audioFormatRows()) {
    scorch::MemorySource source(data, size);
    const scorch::AudioInfo info = row.read(readers, source);
    if (info.outcome == scorch::ReadOutcome::CannotOpen) std::abort();  // a source is always open
    if (info.partial && info.outcome != scorch::ReadOutcome::Read) std::abort();
    const scorch::AudioProperties& p = info.properties;
    if (p.listSeconds < 0) std::abort();
    // A length is never negative; a refusal always has one of the reasons.
    if (!(p.seconds >= 0.0)) std::abort();
    if (info.outcome == scorch::ReadOutcome::NotUnderstood &&
        (static_cast<int>(info.unusable) < 0 ||
         static_cast<int>(info.unusable) > static_cast<int>(scorch::Unusable::NoLibrary)))
      std::abort();
    // A header too short to read is never called damaged: below 32 bytes only the WAV,
    // FLAC, Ogg and tag-reading readers can refuse, and each says the file is short. (A
    // Shorten stream's header is a few bytes long, and FFmpeg's formats are recognised by
    // their content: bytes of no such stream are damaged however few.)
    if (info.outcome == scorch::ReadOutcome::NotUnderstood && size < 23 &&
        info.unusable != scorch::Unusable::TooShort && row.format != scorch::AudioFormat::Shorten &&
        row.format != scorch::AudioFormat::Other)
      std::abort();
    const scorch::TrackNames names = scorch::chooseTrackNames(row.tagOrder, info.tags, "/music/01 - Artist - Title.x");
    if (!scorch::isValidUtf8(names.title) || !scorch::isValidUtf8(names.performer) ||
        !scorch::isValidUtf8(names.discArtist) || !scorch::isValidUtf8(names.discTitle))
      std::abort();
    volatile double n = p.seconds + static_cast<double>(p.samples.value_or(0)) + p.channels.value_or(0) + p.sampleRate +
                        p.bitsPerSample + scorch::lengthFitsFile(row.format, p.seconds, size);
    (void)n;
  }
  return 0;
}
