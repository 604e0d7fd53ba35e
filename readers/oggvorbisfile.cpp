#include "readers/oggvorbisfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/model/integertext.h"
#include "readers/oggpages.h"
#include "readers/vorbiscomment.h"

namespace scorch {

namespace {

constexpr std::size_t kPageFixedBytes = 27;  // "OggS" ... segment count (byte 26)
constexpr std::size_t kIdHeaderBytes = 30;
// Bytes read at the start of a long comment entry to learn its name.
constexpr std::uint32_t kNameBytes = 256;

// n / 1000 rounded to nearest, ties to even.
std::int64_t roundedThousandths(std::int64_t n) {
  std::int64_t q = n / 1000;
  const std::int64_t r = n % 1000;
  if (r > 500 || (r == 500 && (q & 1) != 0)) ++q;
  if (r < -500 || (r == -500 && (q & 1) != 0)) --q;
  return q;
}

constexpr std::size_t kMaxPacketPages = 4096;

// The bytes of one packet that starts at the beginning of the page at `firstPage` and may
// run on over the pages that follow, seen as one run of bytes. Page headers are read only
// as reads reach them, so stepping over a long entry costs the headers of the pages it
// spans and none of its bytes. Header bytes read are added to `headRead`; no page is
// mapped once it passes `maxHead`.
class PacketReader {
 public:
  PacketReader(ByteSource& file, std::uint64_t firstPage, std::uint64_t& headRead, std::uint64_t maxHead)
      : file_(file), nextPage_(firstPage), headRead_(headRead), maxHead_(maxHead) {}

  // True when the packet holds byte `offset`.
  bool reaches(std::uint64_t offset) {
    while (mapped_ <= offset)
      if (!mapNextPage()) return false;
    return true;
  }

  // Up to n bytes from `offset`; missing bytes read as 0.
  Bytes read(std::uint64_t offset, std::size_t n) {
    std::vector<std::uint8_t> out(n, 0);
    reaches(offset + n - (n > 0 ? 1 : 0));
    for (const Run& run : runs_) {
      const std::uint64_t runEnd = run.logical + run.length;
      const std::uint64_t from = std::max(offset, run.logical);
      const std::uint64_t to = std::min<std::uint64_t>(offset + n, runEnd);
      if (from >= to) continue;
      file_.readAt(run.file + (from - run.logical), out.data() + (from - offset), static_cast<std::size_t>(to - from));
    }
    return Bytes(std::move(out));
  }

 private:
  struct Run {
    std::uint64_t logical;  // offset in the packet
    std::uint64_t file;     // offset in the file
    std::uint64_t length;
  };

  bool mapNextPage() {
    if (ended_ || runs_.size() >= kMaxPacketPages || headRead_ + kPageFixedBytes > maxHead_) return false;
    const Bytes header = file_.read(nextPage_, kPageFixedBytes);
    headRead_ += kPageFixedBytes;
    // The first page is taken as it stands; a later one must be a page that continues
    // the packet.
    if (!runs_.empty() && (!header.matches(0, "OggS") || (header.at(5) & 0x01) == 0)) {
      ended_ = true;
      return false;
    }
    const std::size_t segments = header.at(26);
    const Bytes lacing = file_.read(nextPage_ + kPageFixedBytes, segments);
    headRead_ += segments;
    const std::uint64_t data = nextPage_ + kPageFixedBytes + segments;
    std::uint64_t length = 0;
    std::uint64_t pageBytes = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      pageBytes += lacing.at(i);
      if (!ended_) length += lacing.at(i);
      if (lacing.at(i) < 255) ended_ = true;  // the packet ends in this segment
    }
    if (segments == 0 || lacing.size() < segments) ended_ = true;
    runs_.push_back({mapped_, data, length});
    mapped_ += length;
    nextPage_ = data + pageBytes;
    return length > 0 || !ended_;
  }

  ByteSource& file_;
  std::vector<Run> runs_;
  std::uint64_t mapped_ = 0;  // packet bytes mapped so far
  std::uint64_t nextPage_;
  bool ended_ = false;
  std::uint64_t& headRead_;
  std::uint64_t maxHead_;
};

}  // namespace

bool OggVorbisFile::load(const std::string& path) { return loadFile(*this, path, WhenUnopened::Throw); }

bool OggVorbisFile::load(ByteSource& source) {
  clear();
  const std::uint64_t size = source.size();
  std::uint64_t headRead = 0;  // bytes read from the start so far
  const auto readHead = [&](std::uint64_t at, std::size_t n) {
    headRead += n;
    return source.read(at, n);  // short reads allowed: missing bytes read as 0
  };

  // An ID3v2 tag in front of the stream: its size from the header, bytes not masked to
  // 7 bits; ignored when it would be larger than the file.
  std::uint64_t id3Size = 0;
  const Bytes id3 = readHead(0, 10);
  if (id3.matches(0, "ID3")) {
    id3Size = (std::uint64_t{id3.at(6)} << 21) + (std::uint64_t{id3.at(7)} << 14) + (std::uint64_t{id3.at(8)} << 7) +
              id3.at(9) + 10;
    if (id3.at(5) & 0x10) id3Size += 10;
    if (id3Size > size) id3Size = 0;
  }

  // First page: nothing but the 30-byte identification header.
  const Bytes page1 = readHead(id3Size, kPageFixedBytes);
  if (!page1.matches(0, "OggS")) return false;
  const std::uint64_t idPos = id3Size + kPageFixedBytes + page1.at(26);
  const Bytes ident = readHead(idPos, kIdHeaderBytes);
  if (!ident.matches(0, "\x01vorbis")) return false;

  // Second page: the comment header.
  CommentFields fields;
  std::string vendorText;
  const std::uint64_t page2Pos = idPos + kIdHeaderBytes;
  PacketReader packet(source, page2Pos, headRead, kMaxHeadBytes);
  const auto readPacket = [&](std::uint64_t at, std::size_t n) {
    headRead += n;
    return packet.read(at, n);
  };
  if (readPacket(0, 7).matches(0, "\x03vorbis")) {
    // Entry 0 is the vendor string, then comes the entry count, then entries 1..count.
    // A long entry is read only when its name is one of the fields (a picture is stepped
    // over by its length, unread); the rest are read whole.
    std::uint64_t pos = 7;
    std::uint64_t count = 0;
    for (std::uint64_t entry = 0; entry == 0 || entry <= count; ++entry) {
      if (!packet.reaches(pos)) break;  // end of the packet
      const std::uint32_t length = readPacket(pos, 4).le32(0);
      std::uint32_t textBytes = length < kNameBytes ? length : kNameBytes;
      if (headRead + textBytes > kMaxHeadBytes) break;  // the rest is not read
      Bytes raw = readPacket(pos + 4, textBytes);
      if (textBytes < length) {
        const std::string head = raw.text(0, raw.size());
        const std::size_t eq = head.find('=');
        if (eq != std::string::npos && CommentFields::takes(std::string_view(head).substr(0, eq))) {
          textBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, CommentFields::kMaxEntryBytes));
          if (headRead + textBytes > kMaxHeadBytes) break;
          raw = readPacket(pos + 4, textBytes);
        }
      }
      const std::string text = raw.text(0, raw.size());
      if (text.find('=') == std::string::npos) {
        if (vendorText.empty()) vendorText = commentText(text);
      } else if (entry > 0) {
        fields.take(text);
      }
      pos += 4 + std::uint64_t{length};
      if (entry == 0) {
        if (!packet.reaches(pos)) break;
        count = readPacket(pos, 4).le32(0);
        pos += 4;
      }
    }
  }

  // Last page: the nearest whole page of the stream from the end of the file back (pages
  // may be tens of kilobytes long: ffmpeg's muxer writes them of about 12 to 25 KB).
  std::int32_t lastGranule = 0;
  if (const std::optional<OggPage> last = findLastOggPage(source, page1.le32(14), page2Pos))
    lastGranule = static_cast<std::int32_t>(static_cast<std::uint32_t>(last->granule));

  fileSize = static_cast<std::int64_t>(size);
  id3v2Size = static_cast<std::int32_t>(id3Size);
  channelCount = ident.at(11);
  sampleRate = ident.le32(12);
  const auto nominal = static_cast<std::int32_t>(ident.le32(20));
  nominalBitRateKbps = static_cast<std::uint16_t>(static_cast<std::uint64_t>(roundedThousandths(nominal)));
  sampleCount = lastGranule;
  const TagFields tag = fields.tagFields();
  title = tag.title;
  artist = tag.artist;
  album = tag.album;
  trackNumber = static_cast<std::uint16_t>(static_cast<std::uint32_t>(tag.trackNumber) & 0xFFu);
  albumArtist = tag.albumArtist;
  discNumber = static_cast<std::uint16_t>(tag.discNumber);
  date = fields.date;
  genre = fields.genre;
  comment = fields.comment.empty() ? fields.description : fields.comment;
  vendor = vendorText;
  replayGain = fields.replayGain.tags();
  return true;
}

double OggVorbisFile::lengthSeconds() const {
  if (sampleCount > 0) return sampleRate > 0 ? static_cast<double>(sampleCount) / sampleRate : 0.0;
  if (nominalBitRateKbps > 0 && channelCount > 0)
    return static_cast<double>(fileSize - id3v2Size) / nominalBitRateKbps / channelCount / 125.0 * 2.0;
  return 0.0;
}

std::int32_t OggVorbisFile::bitRateKbps() const {
  const double length = lengthSeconds();
  if (!(length > 0.0)) return 0;
  const double rate = std::nearbyint(static_cast<double>(fileSize - id3v2Size) / length / 125.0);
  if (!std::isfinite(rate)) return 0;
  // Low 32 bits of the rounded value, without converting an out-of-range double.
  double low = std::fmod(rate, 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

bool OggVorbisFile::isValid() const {
  return (channelCount == 1 || channelCount == 2) && sampleRate > 0 && lengthSeconds() > 0.1 &&
         static_cast<std::uint16_t>(static_cast<std::uint32_t>(bitRateKbps())) > 0;
}

std::string OggVorbisFile::channelModeText() const {
  switch (channelCount) {
    case 1: return "Mono";
    case 2: return "Stereo";
    default: return "Unknown";
  }
}

}  // namespace scorch
