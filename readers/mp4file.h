// MP4 / M4A reader: walks the box tree by the boxes' sizes for the media time scale,
// duration and decoded rate of the first sound track, and for the 0xA9 "nam", "ART" and
// "alb", the "aART", "trkn" and "disk" metadata items. Reads only box headers and what it takes, never outside them.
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
  std::uint64_t duration = 0;  // in timeScale units
  // The rate the sound track decodes at, from its sample description (an HE-AAC stream's
  // SBR rate); 0 when it does not tell.
  std::uint32_t outputRate = 0;
  // The tracks have handler boxes, and none is a sound track (a video without sound).
  bool noSoundTrack = false;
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
