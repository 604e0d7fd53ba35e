#include "burn/model/trackdecoder.h"

#include "platform/model/paths.h"

namespace scorch {

std::optional<Decoder> decoderOf(const Track& track) {
  if (track.rawCdAudio) return std::nullopt;
  return fileTypeOf(track.fileType).decoder;
}

std::optional<Decoder> decoderOfFile(const std::string& path) {
  return fileTypeOf(lowerAscii(extensionOf(path))).decoder;
}

bool isAudioFileType(const std::string& fileType) { return fileTypeOf(fileType).kind == FileKind::Audio; }

}  // namespace scorch
