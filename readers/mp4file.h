// MP4 / M4A reader: walks the box tree by the boxes' sizes for the media time scale,
// duration, sample description and decoded rate of the first sound track, the movie
// fragments that hold its samples in a fragmented file, and the 0xA9 "nam", "ART" and
// "alb", the "aART", "trkn" and "disk" metadata items. Reads only box headers and what it
// takes, never outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

class Mp4File final {
 public:
  // Most boxes one load visits, and most text bytes it reads of one metadata item.
  static constexpr std::size_t kMaxBoxes = 4096;
  // Most boxes the walk over a fragmented file's movie fragments visits (a fragment is a
  // "moof" and an "mdat" box, and a few inside the "moof").
  static constexpr std::size_t kMaxFragmentBoxes = std::size_t{1} << 20;
  static constexpr std::size_t kItemBytes = 4096;

  // 2% of the file, at least 4096 and at most 512000 bytes: a file shorter than this (that
  // is, shorter than 4096 bytes) is not read.
  static std::size_t blockSize(std::uint64_t fileSize);

  Mp4File() = default;

  void clear() { *this = Mp4File(); }
  // False when the file cannot be opened, and as the load from a source.
  bool load(const std::string& path);
  // The time scale and duration from the media header of the first sound track (moov,
  // trak, mdia with a "soun" handler, mdhd; a track without a handler box when no track
  // is marked as sound), its decoded rate from its sample description, and the first non-empty metadata items (moov,
  // udta, meta, ilst). True when a media header with a time scale was found; a file shorter than 4096 bytes, no movie
  // box, no media header, a read that comes up short or a time scale of 0 leave every value empty but fileSize. Never
  // throws.
  bool load(ByteSource& source) noexcept;

  bool isValid() const { return timeScale != 0; }
  // duration / timeScale; 0 when not valid.
  double lengthSeconds() const;

  std::int64_t fileSize = 0;
  std::uint32_t timeScale = 0;
  // In timeScale units: the media header's, and in a fragmented file that of the samples
  // its fragments add.
  std::uint64_t duration = 0;
  // The rate the sound track decodes at, from its sample description (an HE-AAC stream's
  // SBR rate); 0 when it does not tell.
  std::uint32_t outputRate = 0;
  // The tracks have handler boxes, and none is a sound track (a video without sound).
  bool noSoundTrack = false;
  // The sound track's sample description: its type ("mp4a", "alac", "ac-3", ...) and, for
  // "mp4a", the object type of its decoder configuration (0x40 MPEG-4 audio, 0x69 and
  // 0x6B MPEG audio); 0 where it has none.
  std::string sampleEntry;
  std::uint8_t objectType = 0;
  // From an ALAC configuration; 0 for other codecs, whose description the reader does not
  // trust for them.
  unsigned channels = 0;
  unsigned bitsPerSample = 0;
  // The movie's samples come in movie fragments after the movie box.
  bool fragmented = false;
  // Another track (a video) comes before the sound track.
  bool soundTrackNotFirst = false;
  std::string name;  // the 0xA9 "nam", "ART" and "alb" items
  std::string artist;
  std::string album;
  std::string albumArtist;  // "aART"
  int trackNumber = 0;      // "trkn" and "disk": the number, not the total
  int discNumber = 0;
  // The freeform "----:com.apple.iTunes:replaygain_*" items.
  ReplayGainTags replayGain;
};

}  // namespace scorch
