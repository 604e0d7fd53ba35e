#include "readers/wavetags.h"

#include <algorithm>
#include <string>

#include "platform/model/text.h"
#include "readers/tagtext.h"
#include "readers/waveheader.h"

namespace scorch {

namespace {

// The texts of a LIST INFO chunk's body (after its "INFO" type): sub-chunks of a 4-letter
// identifier, a 32-bit size and a text ending at its first zero byte, each padded to an
// even size. The first of each kind counts.
TagFields infoTexts(const Bytes& body) {
  TagFields fields;
  bool title = false, artist = false, album = false, track = false;
  for (std::size_t pos = 0; pos + 8 <= body.size();) {
    const std::string id = body.text(pos, 4);
    const std::uint32_t size = body.le32(pos + 4);
    const std::string raw = body.text(pos + 8, size);
    const std::string text = trimControls(legacyToUtf8(std::string_view(raw).substr(0, raw.find('\0'))));
    const auto take = [&](bool& taken, std::string& field) {
      if (taken || text.empty()) return;
      taken = true;
      field = text;
    };
    if (id == "INAM") take(title, fields.title);
    if (id == "IART") take(artist, fields.artist);
    if (id == "IPRD") take(album, fields.album);
    if ((id == "ITRK" || id == "IPRT") && !track && !text.empty()) {
      track = true;
      fields.trackNumber = static_cast<int>(trackNumberOf(text));
    }
    if (size > body.size() - pos - 8) break;
    pos += 8 + std::size_t{size} + (size & 1u);
  }
  return fields;
}

}  // namespace

WaveTags readWaveTags(ByteSource& source) {
  WaveTags tags;
  const std::uint64_t fileSize = source.size();
  if (riffFormOf(source.read(0, 12)) == RiffForm::None) return tags;
  std::uint64_t pos = 12;
  for (std::size_t chunks = 0; pos + 8 <= fileSize && chunks < kMaxWaveChunks; ++chunks) {
    const Bytes head = source.read(pos, 8);
    if (head.size() < 8) break;
    const std::string id = head.text(0, 4);
    const std::uint32_t size = head.le32(4);
    const std::uint64_t body = pos + 8;
    const std::uint64_t inFile = bytesInFile(size, body, fileSize);
    if (id == "LIST" && !tags.info && inFile >= 4 && source.read(body, 4).matches(0, "INFO")) {
      tags.info = infoTexts(
          source.read(body + 4, static_cast<std::size_t>(std::min<std::uint64_t>(inFile - 4, kMaxInfoChunkBytes))));
    } else if ((id == "id3 " || id == "ID3 ") && !tags.id3v2.tagPresent) {
      SliceSource chunk(source, body, inFile);
      tags.id3v2.load(chunk);
    } else if (id == "data" && (size == 0 || size == 0xFFFFFFFFu)) {
      break;  // written to a stream: the audio runs to the end of the file
    }
    if (tags.info && tags.id3v2.tagPresent) break;
    pos = body + size + (size & 1u);
  }
  return tags;
}

}  // namespace scorch
