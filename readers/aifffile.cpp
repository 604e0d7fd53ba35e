/*
 * Walks the chunks of a FORM file once and keeps what COMM, SSND, the text chunks and an ID3v2 tag
 * say as plain fields; the derived figures are worked out from those fields on each call. One
 * table maps a compression type to its sample layout and packet shape, and the layout, sample size
 * and frame count all depend on it. The validity check and the playing time build on the frame
 * count in turn, so load() has to run first: until then the compression type is empty and matches
 * no row.
 */
#include "readers/aifffile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/model/text.h"
#include "readers/bytesource.h"

namespace scorch {

namespace {

constexpr std::size_t kCommBytes = 18;      // channels, frames, sample size, rate
constexpr std::size_t kCommAifcBytes = 22;  // and the compression type
constexpr std::uint64_t kSsndHeaderBytes = 8;

// One AIFF-C compression type: how its samples are stored, and for the compressed kinds the
// bytes one packet takes per channel and the samples it decodes to.
struct Compression {
  std::string_view type;
  AiffSamples samples;
  // Both stay 0 in the uncompressed rows. frameCount() divides by packetBytes for a compressed
  // kind, so such a row needs a value above 0.
  unsigned packetBytes = 0;
  unsigned packetSamples = 0;
};

constexpr Compression kCompressions[] = {
    {"NONE", AiffSamples::BigEndian},
    {"twos", AiffSamples::BigEndian},
    {"in24", AiffSamples::BigEndian},
    {"in32", AiffSamples::BigEndian},
    {"sowt", AiffSamples::LittleEndian},
    {"raw ", AiffSamples::UnsignedByte},
    {"fl32", AiffSamples::Float},
    {"FL32", AiffSamples::Float},
    {"fl64", AiffSamples::Float},
    {"FL64", AiffSamples::Float},
    {"ulaw", AiffSamples::Compressed, 1, 1},
    {"ULAW", AiffSamples::Compressed, 1, 1},
    {"alaw", AiffSamples::Compressed, 1, 1},
    {"ALAW", AiffSamples::Compressed, 1, 1},
    {"ima4", AiffSamples::Compressed, 34, 64},  // IMA ADPCM in QuickTime's packets
    {"MAC3", AiffSamples::Compressed, 2, 6},
    {"MAC6", AiffSamples::Compressed, 1, 6},
    {"GSM ", AiffSamples::Compressed, 33, 160},
};

// The match is exact, case and trailing space included, which is why some types have a row for
// each spelling. The pointer leads into the static table and stays valid; null means an unknown
// type.
const Compression* compressionOf(std::string_view type) {
  for (const Compression& c : kCompressions)
    if (c.type == type) return &c;
  return nullptr;
}

std::string chunkText(ByteSource& source, std::uint64_t at, std::uint32_t size) {
  // The size is whatever the file declares, so the cap keeps a huge one from becoming a huge read.
  const Bytes raw = source.read(at, std::min<std::size_t>(size, AiffFile::kMaxTextBytes));
  std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  // Pascal-style padding and C strings leave zero bytes at the end.
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return legacyToUtf8(text);
}

}  // namespace

// For 44100 Hz the exponent field is 16398 and the mantissa is 44100 * 2^48: 16398 - 16383 - 63 =
// -48, and scaling by 2^-48 gives 44100 back.
double extendedToDouble(const Bytes& bytes, std::size_t at) {
  const std::uint16_t signAndExponent = bytes.be16(at);
  const std::uint64_t mantissa = bytes.be64(at + 2);
  const int exponent = signAndExponent & 0x7FFF;
  if (exponent == 0x7FFF || mantissa == 0) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (signAndExponent & 0x8000) != 0 ? -magnitude : magnitude;
}

bool AiffFile::load(ByteSource& source) {
  // Drops the results of an earlier file, since the "first of its kind" tests below rely on empty
  // fields and unset flags.
  clear();
  const Bytes head = source.read(0, 12);
  if (!head.matches(0, "FORM")) return false;
  if (head.matches(8, "AIFF"))
    form = Form::Aiff;
  else if (head.matches(8, "AIFC"))
    form = Form::Aifc;
  else
    return false;

  const std::uint64_t fileSize = source.size();
  std::uint64_t pos = 12;
  // The subtraction is unsigned. It cannot wrap, because the form type matched at bytes 8 to 11
  // puts at least 12 bytes in the file, and the loop breaks off once pos passes the file's end.
  for (std::size_t chunks = 0; chunks < kMaxChunks && fileSize - pos >= 8; ++chunks) {
    const Bytes header = source.read(pos, 8);
    if (header.size() < 8) break;
    const std::string id = header.text(0, 4);
    const std::uint32_t size = header.be32(4);
    const std::uint64_t body = pos + 8;
    const std::uint64_t bodyInFile = std::min<std::uint64_t>(size, fileSize - body);

    if (id == "COMM" && !commFound) {
      // Set before the contents are checked, so a first COMM that is too short still shuts out
      // later ones and leaves commRead false.
      commFound = true;
      const Bytes comm = source.read(body, std::min<std::uint64_t>(bodyInFile, 256));
      const std::size_t needed = form == Form::Aifc ? kCommAifcBytes : kCommBytes;
      // Both the declared size and the bytes really read must cover the fields; otherwise bytes of
      // the next chunk could be taken for COMM's.
      commRead = size >= needed && comm.size() >= needed;
      if (commRead) {
        channelCount = comm.be16(0);
        sampleFrames = comm.be32(2);
        sampleSize = comm.be16(6);
        sampleRate = extendedToDouble(comm, 8);
        if (form == Form::Aifc) {
          compression = comm.text(18, 4);
          // A Pascal string: its length, then its letters.
          compressionName = legacyToUtf8(comm.text(23, comm.at(22)));
        } else {
          compression = "NONE";
        }
      }
    } else if (id == "SSND" && !ssndFound) {
      ssndFound = true;
      const Bytes ssnd = source.read(body, kSsndHeaderBytes);
      const std::uint32_t offset = ssnd.be32(0);
      dataOffset = body + kSsndHeaderBytes + offset;
      // With a size of 1008 and an offset of 0, 1000 bytes are declared; if the file ends 600
      // bytes after dataOffset, dataInFile is 600. The comparisons keep both unsigned subtractions
      // from wrapping.
      declaredDataSize = size >= kSsndHeaderBytes + offset ? size - kSsndHeaderBytes - offset : 0;
      dataInFile = dataOffset < fileSize ? std::min(declaredDataSize, fileSize - dataOffset) : 0;
    } else if (id == "NAME" && name.empty()) {
      // A text that comes out empty leaves the field empty, so a later chunk of the same kind
      // still gets its turn.
      name = chunkText(source, body, size);
    } else if (id == "AUTH" && author.empty()) {
      author = chunkText(source, body, size);
    } else if (id == "ANNO" && annotation.empty()) {
      annotation = chunkText(source, body, size);
    } else if (id == "(c) " && copyright.empty()) {
      copyright = chunkText(source, body, size);
    } else if ((id == "ID3 " || id == "id3 ") && !id3Found) {
      // The slice confines the tag reader to this chunk's bytes. A chunk without a readable tag
      // leaves id3Found false, and a later one is tried.
      SliceSource tag(source, body, bodyInFile);
      id3Found = id3v2Tag.load(tag) && id3v2Tag.tagPresent;
    }
    // Chunks are padded to an even size.
    pos = body + std::uint64_t{size} + (size & 1u);
    if (pos > fileSize) break;
  }
  return true;
}

AiffSamples AiffFile::samples() const {
  const Compression* c = compressionOf(compression);
  return c ? c->samples : AiffSamples::Unknown;
}

unsigned AiffFile::bytesPerSample() const {
  switch (samples()) {
    case AiffSamples::BigEndian:
    case AiffSamples::LittleEndian:
      if (compression == "in24") return 3;
      if (compression == "in32") return 4;
      // A 12-bit sample gives (12 + 7) / 8 = 2 bytes.
      return (sampleSize + 7u) / 8u;
    case AiffSamples::UnsignedByte: return 1;
    case AiffSamples::Float: return compression == "fl64" || compression == "FL64" ? 8 : 4;
    case AiffSamples::Compressed:
    case AiffSamples::Unknown: break;
  }
  return 0;
}

std::uint64_t AiffFile::frameCount() const {
  if (!commRead || !ssndFound || channelCount == 0) return 0;
  const Compression* c = compressionOf(compression);
  if (!c || c->samples == AiffSamples::Unknown) return 0;
  if (c->samples == AiffSamples::Compressed) {
    // For compressed kinds sampleFrames counts packets. Stereo "ima4" takes 34 * 2 = 68 bytes a
    // packet, so 6800 bytes hold 100 packets, or 6400 frames; a packet cut short is not counted.
    const std::uint64_t packets =
        std::min<std::uint64_t>(sampleFrames, dataInFile / (std::uint64_t{c->packetBytes} * channelCount));
    return packets * c->packetSamples;
  }
  const std::uint64_t frameBytes = std::uint64_t{bytesPerSample()} * channelCount;
  if (frameBytes == 0) return 0;
  return std::min<std::uint64_t>(sampleFrames, dataInFile / frameBytes);
}

std::uint32_t AiffFile::sampleRateHz() const {
  // Written as a negated comparison so that a NaN fails too; anything below 0.5 would round to 0.
  if (!(sampleRate >= 0.5) || sampleRate > 4294967295.0) return 0;
  return static_cast<std::uint32_t>(std::lround(sampleRate));
}

bool AiffFile::isValid() const {
  if (!commRead || !ssndFound || channelCount == 0 || sampleRateHz() == 0) return false;
  const AiffSamples kind = samples();
  if (kind == AiffSamples::Unknown) return false;
  if ((kind == AiffSamples::BigEndian || kind == AiffSamples::LittleEndian) && (sampleSize == 0 || sampleSize > 32))
    return false;
  return frameCount() > 0;
}

double AiffFile::lengthSeconds() const {
  return isValid() ? static_cast<double>(frameCount()) / static_cast<double>(sampleRateHz()) : 0.0;
}

}  // namespace scorch
