#include "tools/model/wavpcm.h"

namespace scorch {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// An fmt chunk is 16, 18 or 40 bytes; anything past this is not a format description.
constexpr std::uint32_t kLargestFmtChunk = 1024;

WavPcmResult failure(std::string problem) {
  WavPcmResult r;
  r.problem = std::move(problem);
  return r;
}

// The GUID that follows the format code in an extensible fmt chunk's subformat:
// xxxxxxxx-0000-0010-8000-00AA00389B71.
bool isStandardSubformatTail(const Bytes& fmt, std::size_t at) {
  static const std::uint8_t tail[12] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38};
  for (std::size_t i = 0; i < sizeof tail; ++i)
    if (fmt.at(at + 2 + i) != tail[i]) return false;
  return fmt.at(at + 14) == 0x9B && fmt.at(at + 15) == 0x71;
}

}  // namespace

WavPcmResult readWavPcmLayout(ByteSource& source) {
  const std::uint64_t fileSize = source.size();
  const Bytes head = source.read(0, 12);
  if (head.size() < 12 || !head.matches(8, "WAVE")) return failure("not a WAV file");
  if (head.matches(0, "RF64") || head.matches(0, "BW64")) return failure("RF64 WAV files are not supported");
  if (!head.matches(0, "RIFF")) return failure("not a WAV file");

  bool haveFmt = false;
  WavPcmLayout layout;
  layout.fileSize = fileSize;
  std::uint16_t formatCode = 0;
  std::uint16_t validBits = 0;

  std::uint64_t pos = 12;
  while (pos + 8 <= fileSize) {
    const Bytes chunkHead = source.read(pos, 8);
    if (chunkHead.size() < 8) break;
    const std::string id = chunkHead.text(0, 4);
    const std::uint64_t size = chunkHead.le32(4);
    const std::uint64_t body = pos + 8;
    const std::uint64_t available = fileSize - body;

    if (id == "data") {
      if (!haveFmt) return failure("the data chunk comes before the format chunk");
      layout.dataOffset = body;
      std::uint64_t bytes = size;
      if (bytes > available) {
        layout.truncated = true;
        bytes = available;
      }
      layout.frameCount = bytes / layout.blockAlign;
      return WavPcmResult{true, layout, {}};
    }

    if (size > available) return failure("damaged: chunk \"" + id + "\" runs past the end of the file");
    if (id == "fmt ") {
      if (haveFmt) return failure("damaged: two format chunks");
      if (size < 16 || size > kLargestFmtChunk) return failure("damaged: format chunk of " + std::to_string(size) + " bytes");
      const Bytes fmt = source.read(body, static_cast<std::size_t>(size));
      if (fmt.size() != size) return failure("damaged: format chunk cannot be read");
      formatCode = fmt.le16(0);
      layout.channels = fmt.le16(2);
      layout.sampleRate = fmt.le32(4);
      layout.blockAlign = fmt.le16(12);
      layout.bitsPerSample = fmt.le16(14);
      validBits = layout.bitsPerSample;
      if (formatCode == kFormatExtensible) {
        if (size < 40 || fmt.le16(16) < 22) return failure("damaged: extensible format chunk too short");
        validBits = fmt.le16(18);
        formatCode = isStandardSubformatTail(fmt, 24) ? fmt.le16(24) : 0;
      }
      haveFmt = true;
      if (formatCode == kFormatFloat) return failure("floating-point samples, only 16-bit PCM is supported");
      if (formatCode != kFormatPcm)
        return failure("sample format " + std::to_string(formatCode) + ", only 16-bit PCM is supported");
      if (layout.bitsPerSample != 16 || validBits != 16)
        return failure(std::to_string(validBits) + "-bit samples, only 16-bit PCM is supported");
      if (layout.channels != 1 && layout.channels != 2)
        return failure(std::to_string(layout.channels) + " channels, only mono and stereo are supported");
      if (layout.blockAlign != 2u * layout.channels)
        return failure("damaged: block size " + std::to_string(layout.blockAlign) + " does not fit the format");
      if (layout.sampleRate == 0) return failure("damaged: sample rate 0");
    }
    pos = body + size + (size & 1u);
  }
  if (!haveFmt) return failure("not a WAV file: no format chunk");
  return failure("no sample data: no data chunk");
}

}  // namespace scorch
