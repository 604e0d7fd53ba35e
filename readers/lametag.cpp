#include "readers/lametag.h"

#include "platform/model/text.h"
#include "readers/id3v2tag.h"

namespace scorch {

LameTag::LameTag(const std::string& path) { load(path); }

LameTag::LameTag(ByteSource& source) { load(source); }

void LameTag::load(const std::string& path) {
  clear();
  auto source = FileSource::openOrThrow(path);
  read(*source);
}

void LameTag::load(ByteSource& source) {
  clear();
  read(source);
}

void LameTag::read(ByteSource& source) {
  // Bytes past the end of the file read as zero (Bytes::at), so a short file simply has
  // no LAME block. The first frame follows the ID3v2 tags (sizes counted as the tag reader
  // counts them).
  const std::uint64_t first = endOfLeadingId3v2Tags(source);

  // The "Xing" or "Info" label follows the side information, whose size depends on the
  // version and channel mode: try the three places it can be.
  const Bytes frame = source.read(first, 40);
  const auto infoAt = [&frame](std::size_t i) { return frame.matches(i, "Xing") || frame.matches(i, "Info"); };
  std::uint64_t label = first;
  for (const std::size_t offset : {13u, 21u, 36u}) {
    if (infoAt(offset)) {
      label = first + offset;
      break;
    }
  }

  // The LAME block starts 120 bytes after the info label; the 37 bytes read begin one
  // byte before it, so block index 1 + k is LAME byte k.
  const Bytes lame = source.read(label + 119, 37);
  if (!lame.matches(1, "LAME")) return;
  std::string version;
  for (std::size_t i = 5; i < 10 && lame.at(i) != 0; ++i) version += static_cast<char>(lame.at(i));
  encoderVersion_ = legacyToUtf8(version);
  encoderDelay_ = static_cast<std::uint16_t>(lame.at(22) * 16u + lame.at(23) / 16u);
  encoderPadding_ = static_cast<std::uint16_t>((lame.at(23) % 16u) * 256u + lame.at(24));
}

}  // namespace scorch
