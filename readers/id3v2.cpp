#include "readers/id3v2.h"

namespace scorch {

void TID3v2::Clear() {
  TagPresent = false;
  TagVersion = 0;
  TagSize = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  TrackNumber = 0;
  TrackText.clear();
  Year.clear();
  Genre.clear();
  Comment.clear();
  Composer.clear();
  EncodedBy.clear();
  RightsNotice.clear();
  Language.clear();
  UserUrl.clear();
}

bool TID3v2::LoadFile(const std::string& path) {
  Clear();
  auto source = FileSource::open(path);
  if (!source) return false;
  return Load(*source);
}

bool TID3v2::Load(ByteSource& source) {
  Clear();
  std::uint8_t head[10];
  if (!source.readExact(0, head, sizeof head)) return false;
  return true;
}

}  // namespace scorch
