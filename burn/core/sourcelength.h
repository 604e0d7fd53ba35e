// How long a source plays on the disc, in CD samples (44 100 a second per channel), read
// from its header: what the decoding stage checks each decoded file against, and what the
// checks before a burn measure the list by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "disc/model/disc.h"

namespace scorch {

// CD samples in one CD frame (1/75 s).
inline constexpr std::uint64_t kSamplesPerCdFrame = 588;

struct SourceLength {
  // The length after conversion to 44.1 kHz; nullopt when the header does not tell it
  // (a file that cannot be read).
  std::optional<std::uint64_t> cdSamples;
  // The header counts the samples exactly (lossless formats, WAV); otherwise the length is
  // the encoder's or the reader's estimate and a decoder may give a little more or less.
  bool exact = false;
};

SourceLength sourceLength(const std::string& path, const std::string& fileType);

// What a decoder writes for a source before the file is made CD audio: a WAV at the
// source's own rate and channels, with the source's sample size for the lossless formats
// (a 96 kHz 24-bit FLAC gives 3.3 times its CD audio) and 16 bits for the lossy ones.
struct DecoderOutput {
  std::uint64_t bytes = 0;
  // The decoder's file is CD audio already: it is kept as it is, nothing is written beside it.
  bool cdAudio = true;
};
// `decoderTemplate` is the decoder's command line: ffmpeg writes the sample size its
// template asks for ("-c:a pcm_s32le": 4 bytes; none: 16 bits), whatever the source holds.
// nullopt when the header does not tell (a file that cannot be read).
std::optional<DecoderOutput> decoderOutput(const std::string& path, const std::string& fileType,
                                           std::string_view decoderTemplate = {});

// How far a decoded file may be from the length `expected` says: nothing for an exact
// count; for an estimate one second and a thousandth of the length.
std::uint64_t decodedLengthTolerance(const SourceLength& expected);

// The CD frames a track takes after its first index (what cdrdao measures against its
// four-second minimum) and in all, with the pregap: from the cue sheet's times for a track
// of a cue sheet, else from its source's header (its whole seconds when the header tells
// nothing).
struct TrackFrames {
  std::uint64_t afterIndex1 = 0;
  std::uint64_t total = 0;
};
TrackFrames trackFrames(const Track& track);

}  // namespace scorch
