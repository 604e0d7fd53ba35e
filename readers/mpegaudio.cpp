#include "readers/mpegaudio.h"

#include <algorithm>
#include <cmath>

#include "platform/model/text.h"

namespace scorch {

namespace {

// Bit rates in kbit/s by bit-rate index (0 = free format and 15 = reserved give 0).
constexpr int kMpeg1Rates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // layer III
};
// MPEG-2 and MPEG 2.5 (low sampling frequencies): layer I, then layers II and III.
constexpr int kLsfRates[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000},  // MPEG 2.5
    {0, 0, 0},             // reserved
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};

constexpr std::uint8_t kVersion1 = 3;
constexpr std::uint8_t kLayer3 = 1;
constexpr std::uint8_t kLayer1 = 3;
constexpr std::uint8_t kModeMono = 3;

// Where a VBRI header sits in every frame, whatever the version and channel mode.
constexpr std::size_t kVbriOffset = 36;

TMPEGaudio::FrameData decodeHeader(const Bytes& b, std::size_t i) {
  TMPEGaudio::FrameData f;
  const std::uint8_t b1 = b.at(i + 1);
  const std::uint8_t b2 = b.at(i + 2);
  const std::uint8_t b3 = b.at(i + 3);
  f.VersionCode = static_cast<std::uint8_t>((b1 >> 3) & 3);
  f.LayerCode = static_cast<std::uint8_t>((b1 >> 1) & 3);
  f.BitRateIndex = static_cast<std::uint8_t>(b2 >> 4);
  f.SampleRateIndex = static_cast<std::uint8_t>((b2 >> 2) & 3);
  f.Padded = (b2 & 2) != 0;
  f.ChannelMode = static_cast<std::uint8_t>(b3 >> 6);
  f.Emphasis = static_cast<std::uint8_t>(b3 & 3);
  f.FrameLength = TMPEGaudio::ComputeFrameLength(f);
  return f;
}

bool headerAt(const Bytes& b, std::size_t i) {
  return TMPEGaudio::IsFrameHeader(b.at(i), b.at(i + 1), b.at(i + 2), b.at(i + 3));
}

// Offset of a Xing header from the start of its frame: after the side information.
std::size_t xingOffset(const TMPEGaudio::FrameData& f) {
  const bool mono = f.ChannelMode == kModeMono;
  if (f.VersionCode == kVersion1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

}  // namespace

bool TMPEGaudio::IsFrameHeader(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) return false;
  const int version = (b1 >> 3) & 3;
  const int layer = (b1 >> 1) & 3;
  const int bitRate = b2 >> 4;
  const int sampleRate = (b2 >> 2) & 3;
  const int emphasis = b3 & 3;
  return version != 1 && layer != 0 && bitRate != 15 && bitRate != 0 && sampleRate != 3 && emphasis != 2;
}

int TMPEGaudio::TableBitRate(const FrameData& f) {
  if (f.VersionCode == 1 || f.LayerCode == 0 || f.LayerCode > 3 || f.BitRateIndex > 15) return 0;
  if (f.VersionCode == kVersion1) return kMpeg1Rates[3 - f.LayerCode][f.BitRateIndex];
  if (f.VersionCode > 3) return 0;
  return kLsfRates[f.LayerCode == kLayer1 ? 0 : 1][f.BitRateIndex];
}

int TMPEGaudio::SampleRateHz(const FrameData& f) {
  if (f.VersionCode > 3 || f.SampleRateIndex > 2) return 0;
  return kSampleRates[f.VersionCode][f.SampleRateIndex];
}

int TMPEGaudio::Coefficient(const FrameData& f) {
  switch (f.LayerCode) {
    case kLayer1: return 48;
    case 2: return 144;
    case kLayer3: return f.VersionCode == kVersion1 ? 144 : 72;
    default: return 0;
  }
}

int TMPEGaudio::PaddingSize(const FrameData& f) {
  if (!f.Padded) return 0;
  return f.LayerCode == kLayer1 ? 4 : 1;
}

std::uint16_t TMPEGaudio::ComputeFrameLength(const FrameData& f) {
  const int rate = SampleRateHz(f);
  if (rate == 0) return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(TableBitRate(f)) * 1000u;
  std::uint32_t length;
  if (f.LayerCode == kLayer1) {
    // A layer I frame is a whole number of 4-byte slots: 12 slots per 1/1000 of the bit
    // rate per sample, truncated before it is multiplied out.
    length = (12u * bits / static_cast<std::uint32_t>(rate)) * 4u;
  } else {
    length = static_cast<std::uint32_t>(Coefficient(f)) * bits / static_cast<std::uint32_t>(rate);
  }
  length += static_cast<std::uint32_t>(PaddingSize(f));
  return static_cast<std::uint16_t>(length & 0xFFFFu);
}

void TMPEGaudio::Clear() {
  FileSize = 0;
  FirstFrame = FrameData{};
  VbrHeader = VbrData{};
  EncoderText.clear();
  Id3v1Tag.Clear();
  Id3v2Tag.Clear();
  ApeTag.Clear();
}

bool TMPEGaudio::LoadFile(const std::string& path) {
  Clear();
  auto source = FileSource::open(path);
  if (!source) return false;
  return Load(*source);
}

bool TMPEGaudio::Load(ByteSource& source) {
  Clear();
  const bool ok = loadAudio(source);
  if (!FirstFrame.Found) Clear();
  return ok;
}

bool TMPEGaudio::loadAudio(ByteSource& source) {
  if (!Id3v2Tag.Load(source) || !Id3v1Tag.Load(source) || !ApeTag.Load(source)) return false;

  // The field is 32 bits wide; larger files wrap as the field does.
  FileSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.size()));
  const std::int64_t tagSize = Id3v2Tag.TagSize;
  if (tagSize < 0) return false;

  Bytes block = source.read(static_cast<std::uint64_t>(tagSize), kBlockSize);
  searchFrame(block);

  if (!FirstFrame.Found && block.size() == kBlockSize) {
    // Something other than audio follows the tag: try again from the middle of the file.
    const std::int64_t middle = (std::int64_t{FileSize} - tagSize) / 2;
    if (middle < 0) return false;
    block = source.read(static_cast<std::uint64_t>(middle), kBlockSize);
    searchFrame(block);
  }

  if (FirstFrame.Found && !VbrHeader.Found) {
    std::int64_t tail = std::int64_t{FileSize} - static_cast<std::int64_t>(kBlockSize);
    if (Id3v1Tag.TagPresent) tail -= 128;
    if (tail < 0) return false;  // the file is shorter than the block looked at
    findEncoder(source.read(static_cast<std::uint64_t>(tail), kBlockSize));
  }
  return true;
}

void TMPEGaudio::searchFrame(const Bytes& block) {
  const std::size_t n = block.size();
  for (std::size_t i = 0; i < kSearchPositions && i + 4 <= n; ++i) {
    if (!headerAt(block, i)) continue;
    const FrameData frame = decodeHeader(block, i);
    const std::size_t next = i + frame.FrameLength;
    if (frame.FrameLength == 0 || next + 4 > n || !headerAt(block, next)) continue;

    FirstFrame = frame;
    FirstFrame.Found = true;
    FirstFrame.Position = static_cast<std::int32_t>(i);

    const std::size_t label = i + xingOffset(frame);
    if (block.matches(label, "Xing")) {
      VbrHeader.Found = true;
      VbrHeader.Kind = "Xing";
      VbrHeader.FrameTotal = static_cast<std::int32_t>(block.be32(label + 8));
      VbrHeader.ByteTotal = static_cast<std::int32_t>(block.be32(label + 12));
    } else {
      // A VBRI header always follows 32 bytes of side information; it is looked for at the
      // Xing place too.
      std::size_t vbri = label;
      if (!block.matches(vbri, "VBRI")) vbri = i + kVbriOffset;
      if (block.matches(vbri, "VBRI")) {
        VbrHeader.Found = true;
        VbrHeader.Kind = "VBRI";
        VbrHeader.ByteTotal = static_cast<std::int32_t>(block.be32(vbri + 10));
        VbrHeader.FrameTotal = static_cast<std::int32_t>(block.be32(vbri + 14));
      }
    }
    return;
  }
}

void TMPEGaudio::findEncoder(const Bytes& block) {
  // Encoders leave their name in the padding of the last frames: look back from the end
  // over about five frames.
  constexpr std::size_t kLast = kBlockSize - 8;  // 3450
  const std::uint16_t fiveFrames = static_cast<std::uint16_t>(5u * FirstFrame.FrameLength);
  const std::size_t limit = std::min<std::size_t>(fiveFrames, kLast);
  for (std::size_t k = 0; k <= limit; ++k) {
    const std::size_t at = kLast - k;
    if (block.matches(at, "LAME")) {
      EncoderText = legacyToUtf8(block.text(at, 8));
      return;
    }
    if (block.matches(at, "GOGO")) {
      EncoderText = "GOGO";
      return;
    }
  }
}

std::int32_t TMPEGaudio::audioBytes() const {
  std::uint32_t bytes = static_cast<std::uint32_t>(FileSize);
  bytes -= static_cast<std::uint32_t>(Id3v2Tag.TagSize);
  if (Id3v1Tag.TagPresent) bytes -= 128u;
  bytes -= static_cast<std::uint32_t>(FirstFrame.Position);
  return static_cast<std::int32_t>(bytes);
}

double TMPEGaudio::LengthSeconds() const {
  if (!FirstFrame.Found) return 0.0;
  const int rate = SampleRateHz(FirstFrame);
  if (VbrHeader.Found && VbrHeader.FrameTotal > 0) {
    if (rate == 0) return 0.0;
    const std::uint32_t samples = static_cast<std::uint32_t>(Coefficient(FirstFrame)) *
                                  static_cast<std::uint32_t>(VbrHeader.FrameTotal) * 8u;
    return static_cast<double>(static_cast<std::int32_t>(samples)) / rate;
  }
  const int bitRate = TableBitRate(FirstFrame);
  if (bitRate == 0) return 0.0;
  return static_cast<double>(audioBytes()) / bitRate / 1000.0 * 8.0;
}

std::int32_t TMPEGaudio::BitRateKbps() const {
  if (VbrHeader.Found && VbrHeader.FrameTotal > 0) {
    const int perEighth = Coefficient(FirstFrame);
    if (perEighth == 0) return 0;
    const double perFrame = static_cast<double>(VbrHeader.ByteTotal) / VbrHeader.FrameTotal;
    const double kbps = (perFrame - PaddingSize(FirstFrame)) * SampleRateHz(FirstFrame) / perEighth / 1000.0;
    // The byte and frame totals are 32-bit, so the result lies well inside 64 bits.
    if (!std::isfinite(kbps) || std::fabs(kbps) > 1e15) return 0;
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(kbps));  // ties to even
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
  }
  return TableBitRate(FirstFrame);
}

std::int32_t TMPEGaudio::FrameCount() const {
  if (VbrHeader.Found) return VbrHeader.FrameTotal;
  if (!FirstFrame.Found || FirstFrame.FrameLength == 0) return 0;
  return audioBytes() / static_cast<std::int32_t>(FirstFrame.FrameLength);
}

std::int32_t TMPEGaudio::SampleCount() const {
  if (!FirstFrame.Found) return 0;
  const std::uint32_t perFrame = static_cast<std::uint32_t>(Coefficient(FirstFrame)) * 8u;
  const std::int32_t frames =
      VbrHeader.Found && VbrHeader.FrameTotal > 0 ? VbrHeader.FrameTotal : FrameCount();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(frames) * perFrame);
}

bool TMPEGaudio::IsValid() const {
  if (!FirstFrame.Found) return false;
  const auto kbps = static_cast<std::uint16_t>(static_cast<std::uint32_t>(BitRateKbps()) & 0xFFFFu);
  return kbps >= 8 && kbps <= 448 && LengthSeconds() >= 0.1;
}

std::string TMPEGaudio::ChannelModeText() const {
  switch (FirstFrame.ChannelMode) {
    case 0: return "Stereo";
    case 1: return "Joint Stereo";
    case 2: return "Dual Channel";
    case 3: return "Mono";
    default: return "Unknown";
  }
}

}  // namespace scorch
