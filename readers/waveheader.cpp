#include "readers/waveheader.h"

#include <algorithm>

namespace scorch {

namespace {

// Bytes 2..15 of the standard sub-format GUIDs; bytes 0..1 hold the format code.
constexpr std::string_view kGuidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

constexpr std::size_t kBasicFormatBytes = 16;
constexpr std::size_t kExtensibleFormatBytes = 40;
constexpr std::uint16_t kExtensionBytes = 22;

}  // namespace

RiffForm riffFormOf(const Bytes& head) {
  if (!head.matches(8, "WAVE")) return RiffForm::None;
  if (head.matches(0, "RIFF")) return RiffForm::Riff;
  if (head.matches(0, "RF64")) return RiffForm::Rf64;
  if (head.matches(0, "BW64")) return RiffForm::Bw64;
  return RiffForm::None;
}

std::uint16_t WaveFormat::sampleCode() const {
  if (!extensible()) return formatTag;
  return extensionRead && standardGuid ? subFormat : 0;
}

WaveFormat decodeWaveFormat(const Bytes& body) {
  WaveFormat f;
  f.formatTag = body.le16(0);
  f.channels = body.le16(2);
  f.sampleRate = body.le32(4);
  f.bytesPerSecond = body.le32(8);
  f.blockAlign = body.le16(12);
  f.bitsPerSample = body.le16(14);
  if ((f.formatTag == kWaveFormatImaAdpcm || f.formatTag == kWaveFormatMsAdpcm || f.formatTag == kWaveFormatGsm) &&
      body.size() >= 20 && body.le16(16) >= 2)
    f.samplesPerBlock = body.le16(18);
  if (f.extensible() && body.size() >= kExtensibleFormatBytes && body.le16(16) >= kExtensionBytes) {
    f.extensionRead = true;
    f.validBits = body.le16(18);
    f.subFormat = body.le16(24);
    f.standardGuid = body.matches(26, kGuidTail);
  }
  return f;
}

std::uint64_t bytesInFile(std::uint64_t declared, std::uint64_t offset, std::uint64_t fileSize) {
  return std::min(declared, fileSize > offset ? fileSize - offset : 0);
}

bool WaveFormat::plainSamples() const {
  const std::uint16_t code = sampleCode();
  return code == kWaveFormatPcm || code == kWaveFormatFloat;
}

bool WaveHeader::dataSizeIsPlaceholder() const {
  return form == RiffForm::Riff && (dataSizeField == 0 || dataSizeField == 0xFFFFFFFFu);
}

std::uint64_t WaveHeader::dataBytes() const {
  if (!dataFound) return 0;
  if (dataSizeIsPlaceholder()) return fileSize > dataOffset ? fileSize - dataOffset : 0;
  return dataInFile;
}

std::optional<std::uint64_t> WaveHeader::sampleFrames() const {
  if (!formatRead || !dataFound) return std::nullopt;
  const std::uint64_t bytes = dataBytes();
  const std::uint64_t align = format.blockAlign;
  const std::uint64_t channels = format.channels;
  const std::uint16_t code = format.sampleCode();
  if (code == kWaveFormatPcm || code == kWaveFormatFloat || code == kWaveFormatALaw || code == kWaveFormatMuLaw) {
    if (align == 0) return std::nullopt;
    return bytes / align;
  }
  if ((code == kWaveFormatImaAdpcm || code == kWaveFormatMsAdpcm || code == kWaveFormatGsm) && align > 0 &&
      channels > 0 && format.samplesPerBlock > 0) {
    // A GSM block that is cut short decodes to nothing.
    const std::uint64_t rest = bytes % align;
    std::uint64_t frames = bytes / align * format.samplesPerBlock;
    if (code == kWaveFormatImaAdpcm && rest >= 4 * channels) {
      // A block: a 4-byte preamble per channel (its first sample), then groups of 4 bytes
      // per channel of 8 samples each.
      frames += 1 + (rest - 4 * channels) / (4 * channels) * 8;
    } else if (code == kWaveFormatMsAdpcm && rest >= 7 * channels) {
      // A 7-byte preamble per channel (two samples), then a sample per channel and nibble.
      frames += 2 + (rest - 7 * channels) * 2 / channels;
    }
    return frames;
  }
  if (factFrames) return *factFrames;
  return std::nullopt;
}

WaveHeader parseWaveHeader(ByteSource& source) {
  WaveHeader h;
  h.fileSize = source.size();
  h.form = riffFormOf(source.read(0, 12));
  if (h.form == RiffForm::None) return h;
  const bool sizesInDs64 = h.form == RiffForm::Rf64 || h.form == RiffForm::Bw64;
  bool haveDs64 = false;
  std::uint64_t ds64DataSize = 0;

  const auto damaged = [&h](WaveDamage damage, const std::string& chunk) {
    if (h.damage != WaveDamage::None) return;
    h.damage = damage;
    h.damagedChunk = chunk;
    h.damageBeforeFormat = !h.formatFound;
  };

  std::uint64_t pos = 12;
  for (std::size_t chunks = 0; pos + 8 <= h.fileSize && !(h.formatFound && h.dataFound) && chunks < kMaxWaveChunks;
       ++chunks) {
    const Bytes head = source.read(pos, 8);
    if (head.size() < 8) break;
    const std::string id = head.text(0, 4);
    const std::uint32_t size = head.le32(4);
    const std::uint64_t body = pos + 8;
    const bool data = id == "data";

    if (!data && size > h.fileSize - body) damaged(WaveDamage::ChunkPastEnd, id);
    if (sizesInDs64 && id == "ds64") {
      const Bytes ds64 = source.read(body, 16);
      if (ds64.size() == 16) {
        haveDs64 = true;
        ds64DataSize = ds64.le64(8);
      }
    } else if (id == "fmt ") {
      if (h.formatFound) {
        damaged(WaveDamage::SecondFormat, id);
      } else {
        h.formatFound = true;
        h.formatSize = size;
        const Bytes fmt = source.read(body, std::min<std::size_t>(size, kExtensibleFormatBytes));
        h.formatRead = size >= kBasicFormatBytes && fmt.size() >= kBasicFormatBytes;
        if (h.formatRead) h.format = decodeWaveFormat(fmt);
      }
    } else if (id == "fact" && !h.factFrames) {
      const Bytes fact = source.read(body, 4);
      if (size >= 4 && fact.size() == 4) h.factFrames = fact.le32(0);
    } else if (data && !h.dataFound) {
      h.dataFound = true;
      h.dataOffset = body;
      h.dataSizeField = size;
      h.declaredDataSize = sizesInDs64 && size == 0xFFFFFFFFu && haveDs64 ? ds64DataSize : size;
      h.dataInFile = bytesInFile(h.declaredDataSize, body, h.fileSize);
      if (!h.formatFound) {
        damaged(WaveDamage::DataBeforeFormat, id);
        // A size that says nothing of where the chunk ends hides whatever follows it.
        if (size == 0 || size == 0xFFFFFFFFu) break;
      }
    }
    pos = body + size + (size & 1u);
  }
  return h;
}

}  // namespace scorch
