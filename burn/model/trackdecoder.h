// Which decoder program turns a source into CD audio. Everything in the burn that needs a
// source's decoder asks here, so the choice is made in one place.
#pragma once

#include <optional>
#include <string>

#include "disc/model/disc.h"
#include "readers/formats.h"

namespace scorch {

// The decoder whose template decodes the track's own source; nothing for a WAV file (read
// as it is) and for raw CD audio.
std::optional<Decoder> decoderOf(const Track& track);

// The same for a source that is no track's own (a hidden first track in a file of its own),
// known by its name alone.
std::optional<Decoder> decoderOfFile(const std::string& path);

// Whether the burn can make CD audio of a source of this file type at all.
bool isAudioFileType(const std::string& fileType);

}  // namespace scorch
