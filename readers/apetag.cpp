#include "readers/apetag.h"

namespace scorch {

void TAPEtag::Clear() {
  TagPresent = false;
  TagVersion = 0;
  TagSize = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  TrackNumber = 0;
  Year.clear();
  Genre.clear();
  Comment.clear();
  RightsNotice.clear();
}

bool TAPEtag::LoadFile(const std::string& path) {
  Clear();
  auto source = FileSource::open(path);
  if (!source) return false;
  return Load(*source);
}

bool TAPEtag::Load(ByteSource& source) {
  Clear();
  return source.size() >= 128;
}

}  // namespace scorch
