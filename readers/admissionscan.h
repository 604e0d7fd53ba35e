// The two raw scans the admission makes without a reader class: the FLAC comment scan of
// the VORBIS_COMMENT block, and the MP4 box walk for the media time scale, the duration
// and three metadata items. Both read only through a ByteSource, never outside
// what they read, and never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/bytesource.h"

namespace scorch {

// Most metadata block headers the FLAC comment scan walks, and most bytes of the comment
// block it reads.
inline constexpr std::size_t kFlacMaxBlocks = 1024;
inline constexpr std::size_t kFlacCommentBlockBytes = 64 * 1024;

struct FlacCommentScan {
  std::string Title;
  std::string Artist;
  std::string Album;
};

// The value of the comment entry KEY=value in `bytes`, decoded with DecodeUtf8Text; "" when
// there is none. `key` is compared without regard to the case of its letters. A match
// counts only where the key is a whole field name: it must be directly preceded by a
// 32-bit little-endian entry length that can hold "KEY=" and that fits in a metadata block
// (below 2^24, so its high byte is 0 and never a letter of a longer name such as
// ALBUMARTIST or SUBTITLE). The value is the entry's bytes after the "=", cut where `bytes`
// end. The first such entry with at least one value byte wins.
std::string ScanFlacComment(const Bytes& bytes, std::string_view key);

// TITLE, ARTIST and ALBUM from the VORBIS_COMMENT block of a FLAC file, found by walking
// the metadata block headers after "fLaC" (at most kFlacMaxBlocks of them); only those
// headers and the comment block (at most kFlacCommentBlockBytes of it) are read. The keys
// are looked for in the block's bytes by ScanFlacComment. Empty values when the file does
// not start with "fLaC" or has no comment block.
FlacCommentScan ScanFlacComments(ByteSource& source);

struct Mp4Scan {
  std::uint32_t TimeScale = 0;  // 0 when the scan failed
  std::uint64_t Duration = 0;   // in TimeScale units
  std::string Name;             // the 0xA9 "nam", "ART" and "alb" items
  std::string Artist;
  std::string Album;
};

// 2% of the file, at least 4096 and at most 512000 bytes: a file shorter than this (that
// is, shorter than 4096 bytes) is not scanned.
std::size_t Mp4ScanBlockSize(std::uint64_t fileSize);

// Most boxes the MP4 scan visits, and most text bytes it reads of one metadata item.
inline constexpr std::size_t kMp4MaxBoxes = 4096;
inline constexpr std::size_t kMp4ItemBytes = 4096;

// Walks the box tree by the boxes' sizes, reading only box headers and what it takes:
// the time scale and duration from the media header of the first track that has one
// (moov, trak, mdia, mdhd), and the first non-empty 0xA9 "nam", "ART" and "alb" items
// (moov, udta, meta, ilst). A file shorter than 4096 bytes, no movie box, no media header,
// a read that comes up short or a time scale of 0 give a TimeScale of 0.
Mp4Scan ScanMp4(ByteSource& source) noexcept;

}  // namespace scorch
