// Which decoder program turns a source into CD audio. Everything in the burn that needs a
// source's decoder asks here or decoderOf (disc/model/disc.h), so the choice is made in one
// place: the decoder the file was read to need when it was taken in, else its file type's.
#pragma once

#include <optional>
#include <string>

#include "disc/model/disc.h"
#include "readers/formats.h"

namespace scorch {

// The decoder of a file some track of the disc plays (a hidden first track in a file of its
// own among them), as the first track that plays it carries it; its file type's when no
// track plays it.
std::optional<Decoder> decoderOfFile(const Disc& disc, const std::string& path);

// Whether the burn can make CD audio of a source of this file type at all.
bool isAudioFileType(const std::string& fileType);

}  // namespace scorch
