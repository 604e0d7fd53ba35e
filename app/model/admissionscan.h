// The two raw scans the admission makes without a reader class: the FLAC comment scan
// over the first bytes of a file, and the MP4 box scan for the media time scale, the
// duration and three metadata items. Both read only through a ByteSource, never outside
// what they read, and never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/bytesource.h"

namespace scorch {

// Bytes at the start of a FLAC file that the comment scan looks at.
inline constexpr std::size_t kFlacScanBytes = 4096;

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

// TITLE, ARTIST and ALBUM from the first kFlacScanBytes bytes of `source`.
FlacCommentScan ScanFlacComments(ByteSource& source);

struct Mp4Scan {
  std::uint32_t TimeScale = 0;  // 0 when the scan failed
  std::uint64_t Duration = 0;   // in TimeScale units
  std::string Name;             // the 0xA9 "nam", "ART" and "alb" items
  std::string Artist;
  std::string Album;
};

// Size of each block the MP4 scan reads: 2% of the file, at least 4096 and at most 512000
// bytes.
std::size_t Mp4ScanBlockSize(std::uint64_t fileSize);

// Looks for the media header box ("mdhd") in the last block of the file, else in the
// first, and takes the time scale and duration from it and the metadata items from the
// same block. A file shorter than one block, a read that comes up short, no media header
// or a time scale of 0 give a TimeScale of 0.
Mp4Scan ScanMp4(ByteSource& source) noexcept;

}  // namespace scorch
