/*
 * Runs all three loads even after a failure, as ape.load stands first in the &&.
 */
#include "readers/filetags.h"

namespace scorch {

bool loadFileTags(ByteSource& source, Id3v2Tag& id3v2, Id3v1Tag& id3v1, ApeTag& ape) {
  const bool start = id3v2.load(source);
  const bool end = id3v1.load(source);
  return ape.load(source) && start && end;
}

}  // namespace scorch
