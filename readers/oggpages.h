// Ogg pages and packets, as the readers of the codecs an Ogg file may hold (Vorbis, Opus,
// FLAC) walk them: a page's header, its checksum, the stream's first page, the packets of a
// stream across the pages they span (only page headers are read to map them), and the last
// page, whose granule position tells the stream's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "readers/bytesource.h"

namespace scorch {

// The fixed part of a page header: "OggS" ... the segment count (byte 26).
inline constexpr std::size_t kOggPageFixedBytes = 27;
// The largest page: the fixed header, 255 lacing values and 255 segments of 255 bytes.
inline constexpr std::size_t kMaxOggPageBytes = kOggPageFixedBytes + 255 + 255 * 255;
// The tails of the file the last page is looked for in: first a short one (libvorbis and
// opusenc end their streams with pages of a few kilobytes), then one that holds the largest
// page and some room for what a tagger appended after it (an ID3v1 or APE tag); ffmpeg's
// muxer writes pages of 12 to 25 KB.
inline constexpr std::uint64_t kOggFirstTailBytes = 4 * 1024;
inline constexpr std::uint64_t kOggWholeTailBytes = kMaxOggPageBytes + 8 * 1024;
// A granule position of all ones: no packet ends on the page.
inline constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

struct OggPage {
  std::uint64_t offset = 0;     // of its "OggS"
  std::uint8_t headerType = 0;  // 0x01 continues a packet, 0x02 first page, 0x04 last page
  std::uint64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> lacing;  // one value per segment
  std::uint64_t bodyBytes = 0;       // the segments' bytes together

  bool continuesPacket() const { return (headerType & 0x01) != 0; }
  std::uint64_t headerBytes() const { return kOggPageFixedBytes + lacing.size(); }
  std::uint64_t bodyOffset() const { return offset + headerBytes(); }
  std::uint64_t end() const { return bodyOffset() + bodyBytes; }
};

// The page whose header starts at `offset`: nullopt when no "OggS" of stream structure
// version 0 stands there or the header is cut short by the end of the source.
std::optional<OggPage> readOggPage(ByteSource& source, std::uint64_t offset);

// The page's CRC-32 (polynomial 0x04C11DB7, not reflected, starting at 0) over `bytes`,
// the whole page with its checksum field (bytes 22-25) taken as zero.
std::uint32_t oggPageChecksum(std::string_view bytes);

// Where the first page lies: at the start of the file, or after an ID3v2 tag that a tagger
// put in front of the stream (its size from its header, the bytes not masked to 7 bits; a
// tag that would be larger than the file is not taken).
std::uint64_t oggStreamStart(ByteSource& source);

// The last page of stream `serial` that ends a packet, found from the end of the file
// backwards, never before `notBefore`: the nearest page whose checksum holds (a page cut
// short by the end of the file, or whose bytes were damaged, is passed over). Only the tail
// of the file is read (kOggFirstTailBytes, then kOggWholeTailBytes when no page with a valid
// checksum begins in the first). When no page there has a valid checksum, the nearest one that is whole and of the
// stream is taken (some muxers leave checksums unset). nullopt when there is neither.
std::optional<OggPage> findLastOggPage(ByteSource& source, std::uint32_t serial, std::uint64_t notBefore);

// One packet: where its bytes lie in the file, in order.
struct OggPacket {
  struct Run {
    std::uint64_t fileOffset = 0;
    std::uint64_t length = 0;
  };
  std::vector<Run> runs;
  std::uint64_t size = 0;
  // False when the packet's pages ran out (the file ended, a page of the stream was
  // missing, or the walk's budget was spent) before the packet ended: `runs` hold its first
  // `size` bytes.
  bool complete = false;
};

// The packets of one stream from its first page on, in order. Pages of other streams
// (multiplexed into the file) are stepped over. Only page headers are read, at most
// `maxHeaderBytes` of them, so a packet of megabytes (a picture in the comments) costs its
// pages' headers and none of its bytes.
class OggPacketWalker {
 public:
  OggPacketWalker(ByteSource& source, const OggPage& firstPage, std::uint64_t maxHeaderBytes);

  // The next packet; nullopt when no byte of one could be found.
  std::optional<OggPacket> next();
  // The page after the last one walked (where the walk would go on).
  std::uint64_t nextPageOffset() const { return nextPage_; }

 private:
  bool loadNextPage();

  ByteSource& source_;
  std::optional<OggPage> page_;
  std::size_t segment_ = 0;      // the next segment of page_ to take
  std::uint64_t segmentAt_ = 0;  // its file offset
  std::uint64_t nextPage_ = 0;   // file offset of the page after page_
  std::uint32_t serial_ = 0;
  std::uint64_t headerBytesLeft_;  // budget for page headers still to read
  bool ended_ = false;
};

// The bytes of one packet seen as one run, for the parsers of what packets hold (a Vorbis
// comment block). It reads through the source it was mapped from.
class OggPacketSource final : public ByteSource {
 public:
  OggPacketSource(ByteSource& file, OggPacket packet) : file_(file), packet_(std::move(packet)) {}
  std::uint64_t size() const override { return packet_.size; }

 private:
  std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) override;
  ByteSource& file_;
  OggPacket packet_;
};

}  // namespace scorch
