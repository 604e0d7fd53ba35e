#include "burn/model/trackdecoder.h"

#include <algorithm>

#include "platform/model/paths.h"

namespace scorch {

std::optional<Decoder> decoderOfFile(const Disc& disc, const std::string& path) {
  for (const Track& track : disc.tracks()) {
    const std::vector<std::string> files = track.sourceFiles();
    if (std::find(files.begin(), files.end(), path) != files.end()) return decoderOf(track, path);
  }
  return fileTypeOf(lowerAscii(extensionOf(path))).decoder;
}

bool isAudioFileType(const std::string& fileType) { return fileTypeOf(fileType).kind == FileKind::Audio; }

}  // namespace scorch
