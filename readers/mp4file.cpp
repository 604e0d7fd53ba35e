#include "readers/mp4file.h"

#include <algorithm>
#include <optional>

#include "readers/tagtext.h"

namespace scorch {

namespace {

constexpr std::string_view kNameItem("\xA9nam", 4);
constexpr std::string_view kArtistItem(
    "\xA9"
    "ART",
    4);
constexpr std::string_view kAlbumItem(
    "\xA9"
    "alb",
    4);
constexpr std::string_view kAlbumArtistItem("aART");

// Time scale and duration of the media header box whose payload starts at `payload`:
// version 0 has 32-bit times and duration, version 1 64-bit ones.
bool readMediaHeader(ByteSource& source, std::uint64_t payload, Mp4File& file) {
  std::uint8_t version = 0;
  if (!source.readExact(payload, &version, 1)) return false;
  if (version == 1) {
    std::uint8_t raw[12];
    if (!source.readExact(payload + 20, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    file.timeScale = b.be32(0);
    file.duration = b.be64(4);
  } else {
    std::uint8_t raw[8];
    if (!source.readExact(payload + 12, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    file.timeScale = b.be32(0);
    file.duration = b.be32(4);
  }
  return file.timeScale != 0;
}

}  // namespace

std::size_t Mp4File::blockSize(std::uint64_t fileSize) {
  const std::uint64_t block = fileSize / 100u * 2u;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(block, 4096u, 512000u));
}

namespace {

// One box: where its payload starts and ends (the end cut to the parent's end).
struct Box {
  std::string type;
  std::uint64_t payload = 0;
  std::uint64_t end = 0;
};

// The boxes from `pos` to `end`, by their sizes: a 32-bit size, or 1 and a 64-bit size
// after the type, or 0 for a box that runs to `end`. A size that cannot hold its own
// header ends the walk. `visit` returns false to stop.
template <class Visit>
void walkBoxes(ByteSource& source, std::uint64_t pos, std::uint64_t end, std::size_t& budget, Visit visit) {
  while (end - pos >= 8 && budget > 0) {
    --budget;
    std::uint8_t raw[16];
    if (!source.readExact(pos, raw, 8)) return;
    const Bytes h(raw, 8);
    std::uint64_t size = h.be32(0);
    std::uint64_t header = 8;
    if (size == 1) {
      if (end - pos < 16 || !source.readExact(pos + 8, raw + 8, 8)) return;
      size = Bytes(raw, 16).be64(8);
      header = 16;
    } else if (size == 0) {
      size = end - pos;
    }
    if (size < header) return;
    const std::uint64_t boxEnd = size > end - pos ? end : pos + size;
    if (!visit(Box{h.text(4, 4), pos + header, boxEnd})) return;
    if (size > end - pos) return;
    pos += size;
  }
}

// The first child of the given type inside [pos, end), or nullopt.
std::optional<Box> childBox(ByteSource& source, std::uint64_t pos, std::uint64_t end, std::string_view type,
                            std::size_t& budget) {
  std::optional<Box> found;
  walkBoxes(source, pos, end, budget, [&](const Box& b) {
    if (b.type != type) return true;
    found = b;
    return false;
  });
  return found;
}

// Text of a metadata item box: as the item's first "data" box stores it, 16 bytes into the
// payload (data box header, type flags, locale), the data box's size less 16 bytes long
// (an item of several values holds a data box for each), cut where the item ends and at
// Mp4File::kItemBytes.
std::string itemText(ByteSource& source, const Box& item) {
  const std::uint64_t start = item.payload + 16;
  if (item.end <= start) return {};
  std::uint8_t head[4];
  std::uint64_t end = item.end;
  if (source.readExact(item.payload, head, sizeof head)) {
    const std::uint32_t dataSize = Bytes(head, sizeof head).be32(0);
    if (dataSize >= 16 && item.payload + dataSize < end) end = item.payload + dataSize;
  }
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(end - start, Mp4File::kItemBytes));
  const Bytes text = source.read(start, length);
  return declaredUtf8Text(text.text(0, text.size()));
}

// The number of a "trkn" or "disk" item: its data box holds two reserved bytes, the number
// and the total as 16-bit big-endian values; 0 when it is too short.
int itemNumber(ByteSource& source, const Box& item) {
  std::uint8_t raw[4];
  if (item.end - item.payload < 20 || !source.readExact(item.payload + 16, raw, sizeof raw)) return 0;
  return Bytes(raw, sizeof raw).be16(2);
}

// The text of a "mean", "name" or "data" box inside a freeform item: after its version and
// flags (and for "data" its locale as well).
std::string freeformText(ByteSource& source, const Box& box, std::uint64_t skip) {
  if (box.end <= box.payload + skip) return {};
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(box.end - box.payload - skip, Mp4File::kItemBytes));
  const Bytes text = source.read(box.payload + skip, length);
  return declaredUtf8Text(text.text(0, text.size()));
}

// A freeform "----" item: its "mean" (who defined it), its "name" and its first "data".
// iTunes-style taggers put ReplayGain there as "com.apple.iTunes" "replaygain_track_gain".
void readFreeformItem(ByteSource& source, const Box& item, ReplayGainItems& gains, std::size_t& budget) {
  std::string mean, name, value;
  bool hasValue = false;
  walkBoxes(source, item.payload, item.end, budget, [&](const Box& child) {
    if (child.type == "mean")
      mean = freeformText(source, child, 4);
    else if (child.type == "name")
      name = freeformText(source, child, 4);
    else if (child.type == "data" && !hasValue) {
      value = freeformText(source, child, 8);
      hasValue = true;
    }
    return true;
  });
  if (hasValue && mean == "com.apple.iTunes" && ReplayGainItems::takes(name)) gains.take(name, value);
}

// The first item of each type with at least one text byte gives its text (even when that
// decodes to nothing); the first track and disc item its number.
void readItems(ByteSource& source, const Box& ilst, Mp4File& file, std::size_t& budget) {
  const std::string_view textItems[] = {kNameItem, kArtistItem, kAlbumItem, kAlbumArtistItem};
  std::string* targets[] = {&file.name, &file.artist, &file.album, &file.albumArtist};
  bool taken[4] = {false, false, false, false};
  bool trackTaken = false, discTaken = false;
  ReplayGainItems gains;
  walkBoxes(source, ilst.payload, ilst.end, budget, [&](const Box& item) {
    if (item.type == "----") {
      readFreeformItem(source, item, gains, budget);
      return true;
    }
    if (item.type == "trkn" && !trackTaken) {
      trackTaken = true;
      file.trackNumber = itemNumber(source, item);
      return true;
    }
    if (item.type == "disk" && !discTaken) {
      discTaken = true;
      file.discNumber = itemNumber(source, item);
      return true;
    }
    const auto* found = std::find(std::begin(textItems), std::end(textItems), item.type);
    const auto which = static_cast<std::size_t>(found - std::begin(textItems));
    if (which >= std::size(textItems) || taken[which] || item.end - item.payload <= 16) return true;
    taken[which] = true;
    *targets[which] = itemText(source, item);
    return true;
  });
  file.replayGain = gains.tags();
}

// The handler type of a media box ("soun", "vide", ...), or nullopt without a handler box.
std::optional<std::string> handlerType(ByteSource& source, const Box& mdia, std::size_t& budget) {
  const std::optional<Box> hdlr = childBox(source, mdia.payload, mdia.end, "hdlr", budget);
  if (!hdlr) return std::nullopt;
  // Version and flags, a predefined word, then the type.
  std::uint8_t raw[4];
  if (hdlr->end - hdlr->payload < 12 || !source.readExact(hdlr->payload + 8, raw, 4)) return std::string();
  return Bytes(raw, 4).text(0, 4);
}

// Reads bits, most significant first, from a byte string; past its end it reads zeros and
// says so.
class BitReader {
 public:
  explicit BitReader(const Bytes& bytes) : bytes_(bytes) {}
  std::uint32_t take(unsigned count) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++pos_) {
      const std::size_t byte = pos_ / 8;
      if (byte >= bytes_.size()) {
        short_ = true;
        value <<= 1;
        continue;
      }
      value = (value << 1) | ((bytes_.at(byte) >> (7 - pos_ % 8)) & 1u);
    }
    return value;
  }
  bool ranShort() const { return short_; }

 private:
  const Bytes& bytes_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

constexpr std::uint32_t kAacRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                         22050, 16000, 12000, 11025, 8000,  7350};

std::uint32_t aacRate(BitReader& bits) {
  const std::uint32_t index = bits.take(4);
  if (index == 0xF) return bits.take(24);
  return index < 13 ? kAacRates[index] : 0;
}

std::uint32_t audioObjectType(BitReader& bits) {
  const std::uint32_t type = bits.take(5);
  return type == 31 ? 32 + bits.take(6) : type;
}

// The rate an AAC AudioSpecificConfig decodes at: with spectral band replication (HE-AAC,
// signalled as object type 5 or 29, or by the sync extension 0x2B7 after an AAC-LC
// configuration) the SBR part's rate, else the core rate. 0 when it cannot be read.
std::uint32_t decodedAacRate(const Bytes& config) {
  constexpr std::uint32_t kSbr = 5;
  constexpr std::uint32_t kPs = 29;
  constexpr std::uint32_t kLowComplexity = 2;
  BitReader bits(config);
  const std::uint32_t type = audioObjectType(bits);
  const std::uint32_t coreRate = aacRate(bits);
  bits.take(4);  // channel configuration
  if (type == kSbr || type == kPs) {
    const std::uint32_t rate = aacRate(bits);
    return bits.ranShort() ? 0 : rate;
  }
  if (bits.ranShort()) return 0;
  if (type != kLowComplexity) return coreRate;
  // GASpecificConfig without a core coder or extension, then the sync extension.
  bits.take(1);                       // frame length flag
  if (bits.take(1)) bits.take(14);    // core coder delay
  if (bits.take(1)) return coreRate;  // extension flag: error resilience fields follow
  if (bits.take(11) != 0x2B7 || audioObjectType(bits) != kSbr || !bits.take(1)) return coreRate;
  const std::uint32_t rate = aacRate(bits);
  return bits.ranShort() || rate == 0 ? coreRate : rate;
}

// The length of an MPEG-4 descriptor: up to four bytes of 7 bits, the high bit saying that
// another byte follows.
bool descriptorLength(const Bytes& bytes, std::size_t& pos, std::size_t& length) {
  length = 0;
  for (int n = 0; n < 4; ++n) {
    if (pos >= bytes.size()) return false;
    const std::uint8_t b = bytes.at(pos++);
    length = (length << 7) | (b & 0x7Fu);
    if ((b & 0x80u) == 0) return true;
  }
  return true;
}

// The decoder configuration inside an "esds" box's payload (version and flags, then the
// elementary stream descriptor): its object type, and its AudioSpecificConfig (empty when
// absent).
struct EsConfig {
  std::uint8_t objectType = 0;
  Bytes audioSpecific;
};
EsConfig esConfig(const Bytes& esds) {
  EsConfig out;
  std::size_t pos = 4;
  std::size_t length = 0;
  if (pos >= esds.size() || esds.at(pos++) != 0x03 || !descriptorLength(esds, pos, length)) return out;
  if (pos + 3 > esds.size()) return out;
  const std::uint8_t flags = esds.at(pos + 2);
  pos += 3;                     // ES_ID, flags
  if (flags & 0x80u) pos += 2;  // depends on another stream
  if (flags & 0x40u) {          // a URL
    if (pos >= esds.size()) return out;
    pos += 1u + esds.at(pos);
  }
  if (flags & 0x20u) pos += 2;  // OCR stream
  if (pos >= esds.size() || esds.at(pos++) != 0x04 || !descriptorLength(esds, pos, length)) return out;
  if (pos >= esds.size()) return out;
  out.objectType = esds.at(pos);
  pos += 13;  // object type, stream type, buffer size, bit rates
  if (pos >= esds.size() || esds.at(pos++) != 0x05 || !descriptorLength(esds, pos, length)) return out;
  if (pos >= esds.size()) return out;
  out.audioSpecific = esds.mid(pos, std::min(length, esds.size() - pos));
  return out;
}

// The first sample description of a media box: its type, the rate it decodes at (an AAC
// stream's configuration where the "mp4a" entry has one, an ALAC configuration's rate, else
// the entry's own rate; 0 when unknown), and an ALAC configuration's channels and sample size.
void readSampleEntry(ByteSource& source, const Box& mdia, std::size_t& budget, Mp4File& file) {
  std::optional<Box> box = childBox(source, mdia.payload, mdia.end, "minf", budget);
  if (box) box = childBox(source, box->payload, box->end, "stbl", budget);
  if (box) box = childBox(source, box->payload, box->end, "stsd", budget);
  if (!box || box->end - box->payload < 8) return;
  // Version and flags and the entry count come before the entries.
  std::optional<Box> entry;
  walkBoxes(source, box->payload + 8, box->end, budget, [&](const Box& b) {
    entry = b;
    return false;
  });
  if (!entry) return;
  file.sampleEntry = entry->type;
  // An audio sample entry: reserved bytes and the data reference (8), the sound version
  // (2), 6 more, channels, sample size, 4 more, then the rate as 16.16 fixed point;
  // version 1 adds 16 bytes before the child boxes, version 2 (a QuickTime description of
  // its own) 36.
  constexpr std::size_t kEntryBytes = 28;
  if (entry->end - entry->payload < kEntryBytes) return;
  std::uint8_t raw[kEntryBytes];
  if (!source.readExact(entry->payload, raw, kEntryBytes)) return;
  const Bytes fields(raw, kEntryBytes);
  const std::uint16_t soundVersion = fields.be16(8);
  if (soundVersion > 2) return;
  const std::uint32_t entryRate = soundVersion == 2 ? 0 : fields.be32(24) >> 16;
  file.outputRate = entryRate;
  const std::uint64_t children = entry->payload + kEntryBytes + (soundVersion == 1 ? 16 : soundVersion == 2 ? 36 : 0);
  if (children > entry->end) return;
  if (entry->type == "alac") {
    // A full box, then frame length (4), compatible version, bit depth, three tuning
    // bytes, channels, the longest run (2), frame bytes, bit rate (4 each), rate (4).
    const std::optional<Box> cookie = childBox(source, children, entry->end, "alac", budget);
    constexpr std::size_t kCookieBytes = 28;
    std::uint8_t config[kCookieBytes];
    if (!cookie || cookie->end - cookie->payload < kCookieBytes ||
        !source.readExact(cookie->payload, config, kCookieBytes))
      return;
    const Bytes c(config, kCookieBytes);
    file.bitsPerSample = c.at(9);
    file.channels = c.at(13);
    if (c.be32(24) != 0) file.outputRate = c.be32(24);
    return;
  }
  if (entry->type != "mp4a") return;
  const std::optional<Box> esds = childBox(source, children, entry->end, "esds", budget);
  if (!esds) return;
  const Bytes payload =
      source.read(esds->payload, static_cast<std::size_t>(std::min<std::uint64_t>(esds->end - esds->payload, 256)));
  const EsConfig config = esConfig(payload);
  file.objectType = config.objectType;
  const std::uint32_t rate = config.audioSpecific.size() > 0 ? decodedAacRate(config.audioSpecific) : 0;
  if (rate != 0) file.outputRate = rate;
}

// The track ID of a track's header box, 0 without one.
std::uint32_t trackId(ByteSource& source, const Box& trak, std::size_t& budget) {
  const std::optional<Box> tkhd = childBox(source, trak.payload, trak.end, "tkhd", budget);
  std::uint8_t raw[24];
  if (!tkhd || tkhd->end - tkhd->payload < 24 || !source.readExact(tkhd->payload, raw, sizeof raw)) return 0;
  const Bytes b(raw, sizeof raw);
  // Version and flags, then the creation and modification times: 32-bit in version 0,
  // 64-bit in version 1.
  return b.be32(b.at(0) == 1 ? 20 : 12);
}

// The default sample duration the movie extends box gives the track's fragments (its
// "trex" box); 0 when none.
std::uint32_t trexDuration(ByteSource& source, const Box& mvex, std::uint32_t track, std::size_t& budget) {
  std::uint32_t duration = 0;
  walkBoxes(source, mvex.payload, mvex.end, budget, [&](const Box& b) {
    std::uint8_t raw[16];
    if (b.type != "trex" || b.end - b.payload < 16 || !source.readExact(b.payload, raw, sizeof raw)) return true;
    const Bytes t(raw, sizeof raw);
    // Version and flags, track ID, sample description index, default duration.
    if (t.be32(4) != track) return true;
    duration = t.be32(12);
    return false;
  });
  return duration;
}

// The duration, in the track's time scale, of the samples one track fragment ("traf")
// adds: each run's samples ("trun"), with their own durations or the fragment's default
// ("tfhd") or the movie's (`trexDefault`). Fragments of other tracks add nothing.
std::uint64_t fragmentDuration(ByteSource& source, const Box& traf, std::uint32_t track, std::uint32_t trexDefault,
                               std::size_t& budget) {
  std::uint64_t total = 0;
  std::uint32_t defaultDuration = trexDefault;
  bool ours = false;
  walkBoxes(source, traf.payload, traf.end, budget, [&](const Box& b) {
    if (b.type == "tfhd") {
      // Version and flags, track ID, then the fields the flags name: base data offset (8),
      // sample description index (4), default sample duration (4), ...
      const Bytes h = source.read(b.payload, static_cast<std::size_t>(std::min<std::uint64_t>(b.end - b.payload, 32)));
      if (h.size() < 8) return false;
      const std::uint32_t flags = h.be24(1);
      ours = h.be32(4) == track;
      if (!ours) return false;
      std::size_t at = 8 + ((flags & 0x01u) ? 8 : 0) + ((flags & 0x02u) ? 4 : 0);
      if ((flags & 0x08u) && at + 4 <= h.size()) defaultDuration = h.be32(at);
      return true;
    }
    if (b.type != "trun" || !ours) return true;
    std::uint8_t raw[8];
    if (b.end - b.payload < 8 || !source.readExact(b.payload, raw, sizeof raw)) return false;
    const Bytes r(raw, sizeof raw);
    const std::uint32_t flags = r.be24(1);
    const std::uint64_t count = r.be32(4);
    if (!(flags & 0x100u)) {
      total += count * defaultDuration;
      return true;
    }
    // Each sample's entry holds the fields the flags name, the duration first.
    const std::uint64_t entryBytes =
        4u * (1u + ((flags & 0x200u) ? 1 : 0) + ((flags & 0x400u) ? 1 : 0) + ((flags & 0x800u) ? 1 : 0));
    const std::uint64_t first = b.payload + 8 + ((flags & 0x01u) ? 4 : 0) + ((flags & 0x04u) ? 4 : 0);
    if (first > b.end || count > (b.end - first) / entryBytes) return false;
    constexpr std::uint64_t kChunk = 4096;  // entries read at once
    for (std::uint64_t done = 0; done < count;) {
      const std::uint64_t n = std::min(count - done, kChunk);
      const Bytes entries = source.read(first + done * entryBytes, static_cast<std::size_t>(n * entryBytes));
      if (entries.size() < n * entryBytes) return false;
      for (std::uint64_t i = 0; i < n; ++i) total += entries.be32(static_cast<std::size_t>(i * entryBytes));
      done += n;
    }
    return true;
  });
  return total;
}

}  // namespace

bool Mp4File::load(const std::string& path) { return loadFile(*this, path); }

bool Mp4File::load(ByteSource& source) noexcept {
  clear();
  try {
    const std::uint64_t size = source.size();
    fileSize = static_cast<std::int64_t>(size);
    if (size < blockSize(size)) return false;
    std::size_t budget = kMaxBoxes;
    const std::optional<Box> movie = childBox(source, 0, size, "moov", budget);
    if (!movie) return false;
    // The media of the first sound track (handler "soun"); a track without a handler box
    // is taken when no track is marked as sound. A video track's media header tells the
    // video's time scale, not the audio's.
    std::optional<Box> sound;
    std::optional<Box> unmarked;
    std::uint32_t soundId = 0;
    std::uint32_t unmarkedId = 0;
    bool handlers = false;
    bool tracksBefore = false;
    bool tracksBeforeUnmarked = false;
    walkBoxes(source, movie->payload, movie->end, budget, [&](const Box& trak) {
      if (trak.type != "trak") return true;
      const std::optional<Box> mdia = childBox(source, trak.payload, trak.end, "mdia", budget);
      if (!mdia) return true;
      const std::optional<std::string> handler = handlerType(source, *mdia, budget);
      handlers = handlers || handler.has_value();
      if (handler == "soun") {
        sound = mdia;
        soundId = trackId(source, trak, budget);
        soundTrackNotFirst = tracksBefore;
        return false;
      }
      if (!handler && !unmarked) {
        unmarked = mdia;
        unmarkedId = trackId(source, trak, budget);
        tracksBeforeUnmarked = tracksBefore;
      }
      tracksBefore = true;
      return true;
    });
    if (!sound) soundTrackNotFirst = tracksBeforeUnmarked;
    const std::optional<Box> media = sound ? sound : unmarked;
    const std::optional<Box> mdhd = media ? childBox(source, media->payload, media->end, "mdhd", budget) : std::nullopt;
    if (!mdhd || !readMediaHeader(source, mdhd->payload, *this)) {
      const bool noSound = !sound && !unmarked && handlers;
      clear();
      fileSize = static_cast<std::int64_t>(size);
      noSoundTrack = noSound;
      return false;
    }
    readSampleEntry(source, *media, budget, *this);
    // A fragmented movie (a movie extends box) keeps its samples, or most of them, in the
    // fragments after the movie box: their durations add to the media header's.
    if (const auto mvex = childBox(source, movie->payload, movie->end, "mvex", budget)) {
      fragmented = true;
      const std::uint32_t track = sound ? soundId : unmarkedId;
      const std::uint32_t trexDefault = trexDuration(source, *mvex, track, budget);
      std::size_t fragmentBudget = kMaxFragmentBoxes;
      walkBoxes(source, movie->end, size, fragmentBudget, [&](const Box& moof) {
        if (moof.type != "moof") return true;
        walkBoxes(source, moof.payload, moof.end, fragmentBudget, [&](const Box& traf) {
          if (traf.type == "traf") duration += fragmentDuration(source, traf, track, trexDefault, fragmentBudget);
          return true;
        });
        return true;
      });
    }
    // The items: moov, udta, meta (a full box: version and flags before its children,
    // unless a child box follows at once), ilst.
    if (const auto udta = childBox(source, movie->payload, movie->end, "udta", budget)) {
      if (auto meta = childBox(source, udta->payload, udta->end, "meta", budget)) {
        std::uint8_t peek[8];
        if (!source.readExact(meta->payload, peek, 8) || Bytes(peek, 8).text(4, 4) != "hdlr") meta->payload += 4;
        if (meta->payload <= meta->end)
          if (const auto ilst = childBox(source, meta->payload, meta->end, "ilst", budget))
            readItems(source, *ilst, *this, budget);
      }
    }
    return true;
  } catch (...) {
    clear();
    return false;
  }
}

double Mp4File::lengthSeconds() const { return isValid() ? static_cast<double>(duration) / timeScale : 0.0; }

}  // namespace scorch
