#include "readers/oggpages.h"

#include <algorithm>
#include <array>
#include <string>

namespace scorch {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

constexpr std::size_t kChecksumAt = 22;

// The page whose header begins at `at` inside `tail` (which begins at file offset
// `tailStart`), when all of it lies inside `tail`.
std::optional<OggPage> wholePageIn(const Bytes& tail, std::size_t at, std::uint64_t tailStart) {
  if (!tail.matches(at, "OggS") || tail.at(at + 4) != 0) return std::nullopt;
  if (tail.size() - at < kOggPageFixedBytes) return std::nullopt;
  const std::size_t segments = tail.at(at + 26);
  if (tail.size() - at - kOggPageFixedBytes < segments) return std::nullopt;
  OggPage page;
  page.offset = tailStart + at;
  page.headerType = tail.at(at + 5);
  page.granule = tail.le64(at + 6);
  page.serial = tail.le32(at + 14);
  page.sequence = tail.le32(at + 18);
  page.lacing.resize(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    page.lacing[i] = tail.at(at + kOggPageFixedBytes + i);
    page.bodyBytes += page.lacing[i];
  }
  if (tail.size() - at < page.headerBytes() + page.bodyBytes) return std::nullopt;
  return page;
}

bool checksumHolds(const Bytes& tail, std::size_t at, const OggPage& page) {
  const std::string bytes = tail.text(at, static_cast<std::size_t>(page.headerBytes() + page.bodyBytes));
  return oggPageChecksum(bytes) == tail.le32(at + kChecksumAt);
}

}  // namespace

std::optional<OggPage> readOggPage(ByteSource& source, std::uint64_t offset) {
  const Bytes fixed = source.read(offset, kOggPageFixedBytes);
  if (fixed.size() < kOggPageFixedBytes || !fixed.matches(0, "OggS") || fixed.at(4) != 0) return std::nullopt;
  OggPage page;
  page.offset = offset;
  page.headerType = fixed.at(5);
  page.granule = fixed.le64(6);
  page.serial = fixed.le32(14);
  page.sequence = fixed.le32(18);
  const std::size_t segments = fixed.at(26);
  const Bytes lacing = source.read(offset + kOggPageFixedBytes, segments);
  if (lacing.size() < segments) return std::nullopt;
  page.lacing.assign(lacing.data(), lacing.data() + segments);
  for (const std::uint8_t value : page.lacing) page.bodyBytes += value;
  return page;
}

std::uint32_t oggPageChecksum(std::string_view bytes) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = i >= kChecksumAt && i < kChecksumAt + 4 ? std::uint8_t{0} : static_cast<std::uint8_t>(bytes[i]);
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFFu];
  }
  return crc;
}

std::uint64_t oggStreamStart(ByteSource& source) {
  const Bytes id3 = source.read(0, 10);
  if (!id3.matches(0, "ID3")) return 0;
  std::uint64_t size = (std::uint64_t{id3.at(6)} << 21) + (std::uint64_t{id3.at(7)} << 14) +
                       (std::uint64_t{id3.at(8)} << 7) + id3.at(9) + 10;
  if ((id3.at(5) & 0x10) != 0) size += 10;  // a footer
  return size > source.size() ? 0 : size;
}

std::optional<OggPage> findLastOggPage(ByteSource& source, std::uint32_t serial, std::uint64_t notBefore) {
  const std::uint64_t size = source.size();
  if (notBefore >= size) return std::nullopt;
  std::optional<OggPage> unchecked;   // the nearest whole page of the stream, checksum aside
  std::uint64_t searchedFrom = size;  // every page beginning at or after this was looked at
  for (const std::uint64_t window : {kOggFirstTailBytes, kOggWholeTailBytes}) {
    const std::uint64_t start = size - std::min(window, size - notBefore);
    if (start >= searchedFrom) continue;
    const Bytes tail = source.read(start, static_cast<std::size_t>(size - start));
    for (std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(searchedFrom - start, tail.size()));
         at-- > 0;) {
      if (tail.at(at) != 'O') continue;
      const std::optional<OggPage> page = wholePageIn(tail, at, start);
      if (!page || page->serial != serial || page->granule == kNoGranule) continue;
      if (checksumHolds(tail, at, *page)) return page;
      if (!unchecked) unchecked = page;
    }
    searchedFrom = start;
  }
  return unchecked;
}

OggPacketWalker::OggPacketWalker(ByteSource& source, const OggPage& firstPage, std::uint64_t maxHeaderBytes)
    : source_(source),
      page_(firstPage),
      segmentAt_(firstPage.bodyOffset()),
      nextPage_(firstPage.end()),
      serial_(firstPage.serial),
      headerBytesLeft_(maxHeaderBytes) {}

bool OggPacketWalker::loadNextPage() {
  // Pages of other streams count against the budget, so the loop ends.
  while (headerBytesLeft_ >= kOggPageFixedBytes) {
    std::optional<OggPage> page = readOggPage(source_, nextPage_);
    if (!page) return false;
    headerBytesLeft_ -= std::min<std::uint64_t>(headerBytesLeft_, page->headerBytes());
    nextPage_ = page->end();
    if (page->serial != serial_) continue;
    page_ = std::move(page);
    segment_ = 0;
    segmentAt_ = page_->bodyOffset();
    return true;
  }
  return false;
}

std::optional<OggPacket> OggPacketWalker::next() {
  if (ended_) return std::nullopt;
  OggPacket packet;
  bool started = false;
  const std::uint64_t fileSize = source_.size();
  for (;;) {
    if (!page_ || segment_ >= page_->lacing.size()) {
      if (!loadNextPage()) {
        ended_ = true;
        if (!started) return std::nullopt;
        return packet;  // cut short
      }
      if (page_->continuesPacket() != started) {
        // A page missing between two: the packet begun ends here, cut short; or the page
        // goes on with a packet whose start is gone, whose rest is passed over.
        if (started) return packet;
        while (segment_ < page_->lacing.size()) {
          const std::uint8_t value = page_->lacing[segment_++];
          segmentAt_ += value;
          if (value < 255) break;
        }
      }
      continue;  // the page may hold no segment at all
    }
    const std::uint8_t value = page_->lacing[segment_++];
    started = true;
    std::uint64_t length = value;
    if (segmentAt_ >= fileSize)
      length = 0;
    else
      length = std::min<std::uint64_t>(length, fileSize - segmentAt_);
    if (length > 0) {
      if (!packet.runs.empty() && packet.runs.back().fileOffset + packet.runs.back().length == segmentAt_)
        packet.runs.back().length += length;
      else
        packet.runs.push_back({segmentAt_, length});
      packet.size += length;
    }
    if (length < value) {  // the file ends inside the segment
      ended_ = true;
      return packet;
    }
    segmentAt_ += value;
    if (value < 255) {
      packet.complete = true;
      return packet;
    }
  }
}

std::size_t OggPacketSource::doRead(std::uint64_t offset, void* out, std::size_t n) {
  auto* dst = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  std::uint64_t runStart = 0;  // packet offset of the run
  for (const OggPacket::Run& run : packet_.runs) {
    if (done == n) break;
    const std::uint64_t at = offset + done;
    if (at < runStart + run.length) {
      const std::uint64_t into = at - runStart;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(run.length - into, n - done));
      const std::size_t got = file_.readAt(run.fileOffset + into, dst + done, want);
      done += got;
      if (got < want) break;
    }
    runStart += run.length;
  }
  return done;
}

}  // namespace scorch
