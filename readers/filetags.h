// The three tags a compressed audio file may carry around its audio: an ID3v2 tag at the
// start, an APE tag and an ID3v1 tag at the end. The readers load them to learn where the
// audio lies and to give the tags' texts.
#pragma once

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1tag.h"
#include "readers/id3v2tag.h"

namespace scorch {

// Loads all three from the source. True when each could read its part of the file (false
// for a file shorter than a tag's place: 10 bytes for ID3v2, 128 for the others).
bool loadFileTags(ByteSource& source, Id3v2Tag& id3v2, Id3v1Tag& id3v1, ApeTag& ape);

}  // namespace scorch
