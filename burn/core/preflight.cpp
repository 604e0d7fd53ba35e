#include "burn/core/preflight.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include "burn/core/burnjob.h"
#include "burn/core/sourcelength.h"
#include "burn/model/cdaudio.h"
#include "disc/model/disc.h"
#include "disc/model/timetext.h"
#include "platform/model/paths.h"
#include "readers/formats.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// One file the next burn writes into the job folder: its CD audio, and what its decoder
// writes first when that is not CD audio (the decoder's file stays until the CD audio
// written beside it replaces it).
struct JobFile {
  std::uint64_t cdBytes = 0;
  std::uint64_t decoderBytes = 0;
};

std::vector<JobFile> filesToDecode(const Disc& disc, const BurnSettings& settings) {
  std::vector<JobFile> files;
  const bool freshDecode = decodesAfresh(disc, settings);
  if (disc.reburnReady() && !freshDecode) return files;
  const int from = freshDecode ? 0 : std::min(disc.decodePosition(), disc.trackCount());
  for (int k = from; k < disc.trackCount(); ++k) {
    const Track& track = disc.track(k);
    const std::optional<Decoder> decoder = decoderOf(track);
    if (!decoder && settings.gainMode == GainMode::None && inspectWav(track.sourceFile).isCdAudio()) continue;
    // An image's tracks follow one another and make up its length together.
    const bool sharesPrevious = k > from && disc.track(k - 1).sourceFile == track.sourceFile;
    const std::uint64_t bytes = (static_cast<std::uint64_t>(std::max(track.seconds, 0)) + 1) * kCdAudioBytesPerSecond;
    if (sharesPrevious && !files.empty()) {
      files.back().cdBytes += bytes;
      continue;
    }
    JobFile file;
    file.cdBytes = 44 + bytes;
    if (decoder) {
      const std::optional<DecoderOutput> decoded =
          decoderOutput(track.sourceFile, track.fileType, settings.decoders[*decoder]);
      if (decoded && !decoded->cdAudio) file.decoderBytes = decoded->bytes;
    }
    files.push_back(file);
  }
  return files;
}

// The sum of the `count` largest values.
std::uint64_t largest(std::vector<std::uint64_t> values, std::size_t count) {
  std::sort(values.begin(), values.end(), std::greater<>());
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < values.size() && i < count; ++i) sum += values[i];
  return sum;
}

// "mm:ss:ff" of CD frames.
std::string framesText(std::uint64_t frames) {
  return framesToTime(static_cast<std::int32_t>(std::min<std::uint64_t>(frames, INT32_MAX)));
}

}  // namespace

std::uint64_t bytesToDecode(const Disc& disc, const BurnSettings& settings) {
  std::uint64_t bytes = 0;
  for (const JobFile& file : filesToDecode(disc, settings)) bytes += file.cdBytes;
  return bytes;
}

std::uint64_t bytesBesideDecoding(const Disc& disc, const BurnSettings& settings) {
  std::vector<std::uint64_t> decoded;
  for (const JobFile& file : filesToDecode(disc, settings)) decoded.push_back(file.decoderBytes);
  return largest(decoded, static_cast<std::size_t>(std::max(settings.decodeJobs, 1)));
}

std::uint64_t bytesForReplayGain(const Disc& disc, const BurnSettings& settings, unsigned parallel) {
  if (settings.gainMode == GainMode::None) return 0;
  std::vector<std::uint64_t> files;
  for (const JobFile& file : filesToDecode(disc, settings)) files.push_back(file.cdBytes);
  return largest(files, std::max(parallel, 1u));
}

std::uint64_t bytesNeeded(const Disc& disc, const BurnSettings& settings, unsigned parallel) {
  // The decoders' own files exist only while decoding, the gain tool's copies only after it.
  return bytesToDecode(disc, settings) +
         std::max(bytesBesideDecoding(disc, settings), bytesForReplayGain(disc, settings, parallel));
}

namespace {

// `folder`, or the nearest folder above it that exists (a job folder is made only later);
// empty when none does.
fs::path nearestExisting(const std::string& folder) {
  std::error_code ec;
  fs::path at(folder);
  while (!at.empty() && !fs::exists(at, ec)) {
    const fs::path up = at.parent_path();
    if (up == at) break;
    at = up;
  }
  return at;
}

}  // namespace

std::optional<std::uint64_t> freeBytesAt(const std::string& folder) {
  const fs::path at = nearestExisting(folder);
  if (at.empty()) return std::nullopt;
  std::error_code ec;
  const fs::space_info space = fs::space(at, ec);
  if (ec) return std::nullopt;
  return space.available;
}

std::optional<std::string> notEnoughRoom(const Disc& disc, const BurnSettings& settings, const StringTable& strings) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t needed = bytesNeeded(disc, settings, cores);
  if (needed == 0) return std::nullopt;
  const std::optional<std::uint64_t> free = freeBytesAt(settings.jobDirectory);
  if (!free || *free >= needed) return std::nullopt;
  constexpr std::uint64_t megabyte = 1024 * 1024;
  return strings.text(TextId::NotEnoughRoom) + " " + std::to_string((needed + megabyte - 1) / megabyte) + " / " +
         std::to_string(*free / megabyte) + "\n\"" + settings.jobDirectory + "\"";
}

namespace {

// The file system that holds `folder` (or the nearest folder above it that exists).
std::optional<dev_t> deviceOf(const std::string& folder) {
  const fs::path at = nearestExisting(folder);
  struct stat info {};
  if (at.empty() || ::stat(at.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

}  // namespace

std::optional<std::string> notEnoughRoomForImage(const Disc& disc, const BurnSettings& settings,
                                                 const StringTable& strings) {
  if (settings.imageBase.empty()) return std::nullopt;
  const std::string folder = folderOf(settings.imageBase).empty() ? "." : folderOf(settings.imageBase);
  // NAME.bin holds every frame of the disc; the cue sheet and the TOC file are small.
  std::uint64_t needed = discFrames(disc) * 2352 + 64 * 1024;
  const std::optional<dev_t> imageDevice = deviceOf(folder);
  if (imageDevice && imageDevice == deviceOf(settings.jobDirectory)) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    needed += bytesToDecode(disc, settings) + bytesForReplayGain(disc, settings, cores);
  }
  const std::optional<std::uint64_t> free = freeBytesAt(folder);
  if (!free || *free >= needed) return std::nullopt;
  constexpr std::uint64_t megabyte = 1024 * 1024;
  return strings.text(TextId::ImageNoRoom) + " " + std::to_string((needed + megabyte - 1) / megabyte) + " / " +
         std::to_string(*free / megabyte) + "\n\"" + folder + "\"";
}

bool longerThanCd(const Disc& disc) { return disc.seconds() > kCdSeconds; }

std::uint64_t discFrames(const Disc& disc) {
  std::uint64_t frames = 0;
  for (const Track& track : disc.tracks()) frames += trackFrames(track).total;
  return frames;
}

BurnCheck checkBurn(const Disc& disc, const BurnSettings& settings, const StringTable& strings,
                    std::optional<std::uint64_t> capacityFrames) {
  BurnCheck check;
  // A write needs a writer; the TOC file alone does not.
  if (settings.writeDisc && settings.writerId.empty()) check.refusals.push_back(strings.text(TextId::NoWriterChosen));
  if (disc.trackCount() > kMostCdTracks)
    check.refusals.push_back(strings.text(TextId::TooManyTracks) + " " + std::to_string(disc.trackCount()) + ".");

  std::string shortTracks;
  std::uint64_t total = 0;
  for (int k = 0; k < disc.trackCount(); ++k) {
    const Track& track = disc.track(k);
    const TrackFrames frames = trackFrames(track);
    total += frames.total;
    if (frames.afterIndex1 < kLeastTrackFrames)
      shortTracks += "\n" + twoDigits(k + 1) + " " + framesToTime(static_cast<std::int32_t>(frames.afterIndex1)) +
                     " \"" + track.sourceFile + "\"";
  }
  if (!shortTracks.empty()) check.refusals.push_back(strings.text(TextId::TracksTooShort) + shortTracks);

  if (total > kMostCdFrames) {
    check.refusals.push_back(strings.text(TextId::LongerThanAnyCd) + " " + framesText(total));
  } else if (settings.writeDisc && capacityFrames) {
    if (total > *capacityFrames)
      check.refusals.push_back(strings.text(TextId::LongerThanDisc) + " " + framesText(total) + " / " +
                               framesText(*capacityFrames));
  } else if (settings.writeDisc && longerThanCd(disc)) {
    check.question = strings.text(TextId::LongerThanCd) + " (" + secsToTime(disc.seconds()) + ")";
  }

  if (const std::optional<std::string> room = notEnoughRoom(disc, settings, strings)) check.refusals.push_back(*room);
  if (const std::optional<std::string> room = notEnoughRoomForImage(disc, settings, strings))
    check.refusals.push_back(*room);
  return check;
}

}  // namespace scorch
