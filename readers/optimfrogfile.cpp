#include "readers/optimfrogfile.h"

#include <algorithm>

#include "readers/filetags.h"

namespace scorch {

namespace {
constexpr std::size_t kHeaderBytes = 23;
}

bool OptimFrogFile::load(const std::string& path) { return loadFile(*this, path, WhenUnopened::Throw); }

bool OptimFrogFile::load(ByteSource& source) {
  clear();
  // Only the ID3v2 size is needed; the other tags are read for their texts' sake and
  // a file too short for them simply has none.
  loadFileTags(source, id3v2Tag, id3v1Tag, apeTag);
  fileSize = static_cast<std::int64_t>(source.size());
  const std::uint64_t start = static_cast<std::uint64_t>(std::max<std::int32_t>(id3v2Tag.tagSize, 0));
  // A short header keeps zero bytes where the file ended.
  const Bytes h = source.read(start, kHeaderBytes);
  for (std::size_t i = 0; i < headerId.size(); ++i) headerId[i] = h.at(i);
  headerSize = h.le32(4);
  totalSamplesLow = h.le32(8);
  totalSamplesHigh = h.le16(12);
  sampleType = h.at(14);
  channelMode = h.at(15);
  sampleRate = static_cast<std::int32_t>(h.le32(16));
  encoderCode = h.le16(20);
  compressionCode = h.at(22);
  return h.matches(0, "OFR ");
}

bool OptimFrogFile::isValid() const {
  return headerId == std::array<std::uint8_t, 4>{'O', 'F', 'R', ' '} && sampleRate > 0 && sampleType <= 10 &&
         channelMode <= 1 && (compressionCode >> 3) < 10;
}

std::uint64_t OptimFrogFile::sampleCount() const {
  // The total is one 48-bit number; shifting it as a whole keeps the bit that moves from
  // the high part into the low part.
  const std::uint64_t total = (std::uint64_t{totalSamplesHigh} << 32) | totalSamplesLow;
  return channelMode < 64 ? total >> channelMode : 0;
}

double OptimFrogFile::lengthSeconds() const {
  if (!isValid()) return 0.0;
  return static_cast<double>(sampleCount()) / sampleRate;
}

std::string OptimFrogFile::channelModeText() const {
  switch (channelMode) {
    case 0: return "Mono";
    case 1: return "Stereo";
    default: return "";
  }
}

}  // namespace scorch
