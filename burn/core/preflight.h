// What a burn checks before anything starts: room in the temporary folder for the WAV files
// still to be decoded, and a list that fits on a CD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scorch {

class Disc;
class StringTable;
struct BurnSettings;

// CD audio: 44 100 frames of four bytes a second.
inline constexpr std::uint64_t kCdAudioBytesPerSecond = 176400;
// What fits on an 80-minute CD.
inline constexpr int kCdSeconds = 80 * 60;

// The bytes of the WAV files the next burn of `disc` with `settings` writes into the job
// folder: nothing when the last write can be repeated, else the tracks not yet decoded
// (all of them when the ReplayGain choice asks for a fresh decode). CD-audio WAV sources
// used where they are take no room; tracks of one image count once, with the image.
std::uint64_t bytesToDecode(const Disc& disc, const BurnSettings& settings);

// Room in the file system that holds `folder` (or the nearest folder above it that exists);
// nothing when it cannot be found out.
std::optional<std::uint64_t> freeBytesAt(const std::string& folder);

// What to tell the user when the job folder's file system has no room for what the burn
// would decode; nothing when it has (or when its room cannot be found out).
std::optional<std::string> notEnoughRoom(const Disc& disc, const BurnSettings& settings, const StringTable& strings);

// The list plays longer than a CD holds.
bool longerThanCd(const Disc& disc);

}  // namespace scorch
