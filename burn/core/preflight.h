// What a burn checks before anything starts, in the window and on the command line alike:
// a writer is chosen, the list is one a CD can take (at most 99 tracks, none shorter than
// four seconds as its sources are now, no longer than the blank disc or any CD holds), the
// temporary folder has room for the decoded files, the decoders' own files and
// ReplayGain's copies; and for a plan also that every decoder program it starts is there,
// the ReplayGain options are ones the gain tool takes, and a disc image's folder exists, can
// be written and has its three names free. Every check runs before the first decoder, so a
// list that cannot be written costs no decoding and no disc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scorch {

class Disc;
class StringTable;
struct BurnPlan;
struct BurnSettings;

// CD audio: 44 100 frames of four bytes a second.
inline constexpr std::uint64_t kCdAudioBytesPerSecond = 176400;
// What fits on an 80-minute CD.
inline constexpr int kCdSeconds = 80 * 60;
// CD frames (1/75 s) of the longest time a CD can address (99:59:74): no disc holds more.
inline constexpr std::uint64_t kMostCdFrames = 100 * 60 * 75 - 1;
// A CD holds at most this many tracks.
inline constexpr int kMostCdTracks = 99;
// cdrdao refuses tracks shorter than this (frames after the track's first index).
inline constexpr std::uint64_t kLeastTrackFrames = 4 * 75;

// The bytes of the WAV files the next burn of `disc` with `settings` writes into the job
// folder: nothing when the last write can be repeated, else the tracks not yet decoded
// (all of them when the ReplayGain choice asks for a fresh decode). CD-audio WAV sources
// used where they are take no room; tracks of one image count once, with the image.
std::uint64_t bytesToDecode(const Disc& disc, const BurnSettings& settings);

// What ReplayGain needs beside the decoded files: the gain tool rewrites each file into a
// temporary copy, `parallel` files at once, so the largest `parallel` files count again.
std::uint64_t bytesForReplayGain(const Disc& disc, const BurnSettings& settings, unsigned parallel);

// What the decoders write beside the CD audio: a decoder's own file at the source's rate and
// sample size (a high-resolution source's is several times its CD audio) lies in the job
// folder until the CD audio made from it replaces it, so the largest of these count, as many
// as decode at once.
std::uint64_t bytesBesideDecoding(const Disc& disc, const BurnSettings& settings);

// The most the job folder holds at any moment of the burn: the CD audio of every file, and
// beside it first the decoders' files, later ReplayGain's copies.
std::uint64_t bytesNeeded(const Disc& disc, const BurnSettings& settings, unsigned parallel);

// Room in the file system that holds `folder` (or the nearest folder above it that exists);
// nothing when it cannot be found out.
std::optional<std::uint64_t> freeBytesAt(const std::string& folder);

// What to tell the user when the job folder's file system has no room for what the burn
// would decode (and ReplayGain would copy); nothing when it has (or when its room cannot
// be found out).
std::optional<std::string> notEnoughRoom(const Disc& disc, const BurnSettings& settings, const StringTable& strings);

// What to tell the user when the folder of the disc image (settings.imageBase) has no room
// for it: the image's bytes, and, when the job folder lies on the same file system, what
// the burn decodes there too. Nothing when there is no image, when it fits, or when the
// room cannot be found out.
std::optional<std::string> notEnoughRoomForImage(const Disc& disc, const BurnSettings& settings,
                                                 const StringTable& strings);

// The list plays longer than an 80-minute CD holds.
bool longerThanCd(const Disc& disc);

// The CD frames the list takes on the disc, pregaps included.
std::uint64_t discFrames(const Disc& disc);

// What the checks found.
struct BurnCheck {
  // Reasons the burn cannot go on, in words for the user; the burn starts only when empty.
  std::vector<std::string> refusals;
  // A question the user answers before the burn goes on (a list over 80 minutes when the
  // blank disc's capacity is not known); empty when there is none.
  std::string question;
};

// The checks of the list with these settings, the tracks still to decode as the list's
// own memory says. `capacityFrames` is the blank disc's capacity as cdrdao reported it,
// when it could be asked.
BurnCheck checkBurn(const Disc& disc, const BurnSettings& settings, const StringTable& strings,
                    std::optional<std::uint64_t> capacityFrames);

// Every check before the plan is burned: the list's (the tracks still to decode as the plan
// found them), the decoder programs, the ReplayGain options and the image's folder.
BurnCheck checkPlan(const BurnPlan& plan, const StringTable& strings, std::optional<std::uint64_t> capacityFrames);

}  // namespace scorch
