#include "readers/optimfrog.h"

#include <algorithm>

namespace scorch {

namespace {
constexpr std::size_t kHeaderBytes = 23;
}

void TOptimFrog::Clear() {
  FileSize = 0;
  HeaderId = {};
  HeaderSize = 0;
  TotalSamplesLow = 0;
  TotalSamplesHigh = 0;
  SampleType = 0;
  ChannelMode = 0;
  SampleRate = 0;
  EncoderCode = 0;
  CompressionCode = 0;
  Id3v1Tag.Clear();
  Id3v2Tag.Clear();
  ApeTag.Clear();
}

bool TOptimFrog::LoadFile(const std::string& path) {
  Clear();
  auto source = FileSource::openOrThrow(path);
  return Load(*source);
}

bool TOptimFrog::Load(ByteSource& source) {
  Clear();
  // Only the ID3v2 size is needed; the other tags are read for their texts' sake and
  // a file too short for them simply has none.
  Id3v1Tag.Load(source);
  Id3v2Tag.Load(source);
  ApeTag.Load(source);
  FileSize = static_cast<std::int64_t>(source.size());
  const std::uint64_t start = static_cast<std::uint64_t>(std::max<std::int32_t>(Id3v2Tag.TagSize, 0));
  // A short header keeps zero bytes where the file ended.
  const Bytes h = source.read(start, kHeaderBytes);
  for (std::size_t i = 0; i < HeaderId.size(); ++i) HeaderId[i] = h.at(i);
  HeaderSize = h.le32(4);
  TotalSamplesLow = h.le32(8);
  TotalSamplesHigh = h.le16(12);
  SampleType = h.at(14);
  ChannelMode = h.at(15);
  SampleRate = static_cast<std::int32_t>(h.le32(16));
  EncoderCode = h.le16(20);
  CompressionCode = h.at(22);
  return h.matches(0, "OFR ");
}

bool TOptimFrog::IsValid() const {
  return HeaderId == std::array<std::uint8_t, 4>{'O', 'F', 'R', ' '} && SampleRate > 0 && SampleType <= 10 &&
         ChannelMode <= 1 && (CompressionCode >> 3) < 10;
}

std::uint64_t TOptimFrog::SampleCount() const {
  // The total is one 48-bit number; shifting it as a whole keeps the bit that moves from
  // the high part into the low part.
  const std::uint64_t total = (std::uint64_t{TotalSamplesHigh} << 32) | TotalSamplesLow;
  return ChannelMode < 64 ? total >> ChannelMode : 0;
}

double TOptimFrog::LengthSeconds() const {
  if (!IsValid()) return 0.0;
  return static_cast<double>(SampleCount()) / SampleRate;
}

std::string TOptimFrog::ChannelModeText() const {
  switch (ChannelMode) {
    case 0: return "Mono";
    case 1: return "Stereo";
    default: return "";
  }
}

}  // namespace scorch
