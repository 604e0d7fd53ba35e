#include "burn/core/preflight.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include <unistd.h>

#include "burn/core/burnplan.h"
#include "burn/core/sourcelength.h"
#include "burn/model/cdaudio.h"
#include "burn/model/discimage.h"
#include "burn/model/trackdecoder.h"
#include "disc/model/disc.h"
#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "platform/model/paths.h"
#include "readers/formats.h"
#include "runner/core/decoderprogram.h"
#include "runner/core/toolrunner.h"
#include "texts/model/stringtable.h"
#include "tools/model/extragain.h"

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

// Which tracks the next burn decodes: those from `from` on, nothing at all for a write
// that is repeated as it was; with them the files of hidden tracks (`pregapFiles`).
struct DecodeScope {
  int from = 0;
  bool none = false;
  bool pregapFiles = false;
};

// What the list's own memory says: the tracks decoded by earlier burns stay decoded.
DecodeScope scopeOf(const Disc& disc, const BurnSettings& settings) {
  DecodeScope scope;
  const bool freshDecode = decodesAfresh(disc, settings);
  scope.none = disc.reburnReady() && !freshDecode;
  scope.from = freshDecode ? 0 : std::min(disc.decodePosition(), disc.trackCount());
  return scope;
}

// What the plan says, which has looked at the sources too.
DecodeScope scopeOf(const BurnPlan& plan) {
  DecodeScope scope;
  scope.none = plan.writeAgain;
  scope.from = plan.decodeFrom;
  scope.pregapFiles = true;
  return scope;
}

std::vector<JobFile> filesToDecode(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope) {
  std::vector<JobFile> files;
  if (scope.none) return files;
  const int from = std::clamp(scope.from, 0, disc.trackCount());
  for (int k = from; k < disc.trackCount(); ++k) {
    const Track& track = disc.track(k);
    const std::optional<Decoder> decoder = decoderOf(track);
    if (!decoder && !track.rawCdAudio && settings.gainMode == GainMode::None &&
        inspectWav(track.sourceFile).isCdAudio())
      continue;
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
  if (!scope.pregapFiles) return files;
  for (const std::string& source : pregapSources(disc)) {
    const std::string type = lowerAscii(extensionOf(source));
    const std::optional<Decoder> decoder = decoderOfFile(disc, source);
    if (!decoder && settings.gainMode == GainMode::None && inspectWav(source).isCdAudio()) continue;
    JobFile file;
    file.cdBytes = 44 + sourceLength(source, type).cdSamples.value_or(0) * 4;
    if (decoder) {
      const std::optional<DecoderOutput> decoded = decoderOutput(source, type, settings.decoders[*decoder]);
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

namespace {

std::uint64_t bytesToDecodeIn(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope) {
  std::uint64_t bytes = 0;
  for (const JobFile& file : filesToDecode(disc, settings, scope)) bytes += file.cdBytes;
  return bytes;
}

std::uint64_t bytesBesideDecodingIn(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope) {
  std::vector<std::uint64_t> decoded;
  for (const JobFile& file : filesToDecode(disc, settings, scope)) decoded.push_back(file.decoderBytes);
  return largest(decoded, static_cast<std::size_t>(std::max(settings.decodeJobs, 1)));
}

std::uint64_t bytesForReplayGainIn(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope,
                                   unsigned parallel) {
  if (settings.gainMode == GainMode::None) return 0;
  std::vector<std::uint64_t> files;
  for (const JobFile& file : filesToDecode(disc, settings, scope)) files.push_back(file.cdBytes);
  return largest(files, std::max(parallel, 1u));
}

std::uint64_t bytesNeededIn(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope,
                            unsigned parallel) {
  // The decoders' own files exist only while decoding, the gain tool's copies only after it.
  return bytesToDecodeIn(disc, settings, scope) +
         std::max(bytesBesideDecodingIn(disc, settings, scope), bytesForReplayGainIn(disc, settings, scope, parallel));
}

}  // namespace

std::uint64_t bytesToDecode(const Disc& disc, const BurnSettings& settings) {
  return bytesToDecodeIn(disc, settings, scopeOf(disc, settings));
}

std::uint64_t bytesBesideDecoding(const Disc& disc, const BurnSettings& settings) {
  return bytesBesideDecodingIn(disc, settings, scopeOf(disc, settings));
}

std::uint64_t bytesForReplayGain(const Disc& disc, const BurnSettings& settings, unsigned parallel) {
  return bytesForReplayGainIn(disc, settings, scopeOf(disc, settings), parallel);
}

std::uint64_t bytesNeeded(const Disc& disc, const BurnSettings& settings, unsigned parallel) {
  return bytesNeededIn(disc, settings, scopeOf(disc, settings), parallel);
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

namespace {

// The file system that holds `folder` (or the nearest folder above it that exists).
std::optional<dev_t> deviceOf(const std::string& folder) {
  const fs::path at = nearestExisting(folder);
  struct stat info {};
  if (at.empty() || ::stat(at.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

constexpr std::uint64_t kMegabyte = 1024 * 1024;

std::optional<std::string> notEnoughRoomIn(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope,
                                           const StringTable& strings) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t needed = bytesNeededIn(disc, settings, scope, cores);
  if (needed == 0) return std::nullopt;
  const std::optional<std::uint64_t> free = freeBytesAt(settings.jobDirectory);
  if (!free || *free >= needed) return std::nullopt;
  return strings.text(TextId::NotEnoughRoom) + " " + std::to_string((needed + kMegabyte - 1) / kMegabyte) + " / " +
         std::to_string(*free / kMegabyte) + "\n\"" + settings.jobDirectory + "\"";
}

std::optional<std::string> notEnoughRoomForImageIn(const Disc& disc, const BurnSettings& settings,
                                                   const DecodeScope& scope, const StringTable& strings) {
  if (settings.imageBase.empty()) return std::nullopt;
  const std::string folder = folderOf(settings.imageBase).empty() ? "." : folderOf(settings.imageBase);
  // NAME.bin holds every frame of the disc; the cue sheet and the TOC file are small.
  std::uint64_t needed = discFrames(disc) * 2352 + 64 * 1024;
  const std::optional<dev_t> imageDevice = deviceOf(folder);
  if (imageDevice && imageDevice == deviceOf(settings.jobDirectory)) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    needed += bytesToDecodeIn(disc, settings, scope) + bytesForReplayGainIn(disc, settings, scope, cores);
  }
  const std::optional<std::uint64_t> free = freeBytesAt(folder);
  if (!free || *free >= needed) return std::nullopt;
  return strings.text(TextId::ImageNoRoom) + " " + std::to_string((needed + kMegabyte - 1) / kMegabyte) + " / " +
         std::to_string(*free / kMegabyte) + "\n\"" + folder + "\"";
}

// The checks of the list itself: the writer, the track count, short tracks, the length
// against the disc, the room for the decoded files and for the image.
BurnCheck checkList(const Disc& disc, const BurnSettings& settings, const DecodeScope& scope,
                    const StringTable& strings, std::optional<std::uint64_t> capacityFrames) {
  BurnCheck check;
  // A write needs a writer; the TOC file alone does not.
  if (settings.writeDisc && settings.writerId.empty()) check.refusals.push_back(strings.text(TextId::NoWriterChosen));
  if (disc.trackCount() > kMostCdTracks)
    check.refusals.push_back(strings.text(TextId::TooManyTracks) + " " + std::to_string(disc.trackCount()) + ".");

  // Each track as its source is now (a WAV file may have been cut since it was added).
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
  // A catalog number typed only in part would be left off the disc without a word.
  if (!disc.catalog().empty() && !isValidCatalog(disc.catalog()))
    check.refusals.push_back(strings.text(TextId::CatalogNotValid, {disc.catalog()}));

  if (total > kMostCdFrames) {
    check.refusals.push_back(strings.text(TextId::LongerThanAnyCd) + " " + framesText(total));
  } else if (settings.writeDisc && capacityFrames) {
    if (total > *capacityFrames)
      check.refusals.push_back(strings.text(TextId::LongerThanDisc) + " " + framesText(total) + " / " +
                               framesText(*capacityFrames));
  } else if (settings.writeDisc && longerThanCd(disc)) {
    check.question = strings.text(TextId::LongerThanCd) + " (" + secsToTime(disc.seconds()) + ")";
  }

  if (const std::optional<std::string> room = notEnoughRoomIn(disc, settings, scope, strings))
    check.refusals.push_back(*room);
  if (const std::optional<std::string> room = notEnoughRoomForImageIn(disc, settings, scope, strings))
    check.refusals.push_back(*room);
  return check;
}

// Every decoder program the burn will start is there; one that is not is told once, with
// the tracks it decodes and its setting.
void checkDecoders(const BurnPlan& plan, const StringTable& strings, BurnCheck& check) {
  if (plan.writeAgain) return;
  const Disc& disc = *plan.disc;
  // decoder -> the tracks (1-based) and the files of theirs it decodes
  std::map<Decoder, std::vector<std::pair<int, std::string>>> users;
  for (int k = std::max(plan.decodeFrom, 0); k < disc.trackCount(); ++k)
    if (const std::optional<Decoder> decoder = decoderOf(disc.track(k)))
      users[*decoder].emplace_back(k + 1, disc.track(k).sourceFile);
  // A hidden track's own file plays in the first track that names it.
  for (const std::string& source : pregapSources(disc)) {
    const std::optional<Decoder> decoder = decoderOfFile(disc, source);
    if (!decoder) continue;
    for (int k = 0; k < disc.trackCount(); ++k) {
      const std::vector<std::string> files = disc.track(k).sourceFiles();
      if (std::find(files.begin(), files.end(), source) == files.end()) continue;
      users[*decoder].emplace_back(k + 1, source);
      break;
    }
  }
  for (auto& [decoder, tracks] : users) {
    const std::string& commandTemplate = plan.settings.decoders[decoder];
    if (decoderInstalled(commandTemplate)) continue;
    std::sort(tracks.begin(), tracks.end());
    std::string message = strings.text(TextId::DecoderMissing);
    for (const auto& [n, file] : tracks) message += "\n" + twoDigits(n) + " \"" + file + "\"";
    const std::vector<std::string> words = splitCommandTemplate(commandTemplate);
    message += "\n" + strings.text(TextId::DecoderNotFound) + " \"" + (words.empty() ? std::string() : words.front()) +
               "\"\n" + strings.text(TextId::CheckDecoderSetting) + " " + std::string(decoderKey(decoder)) + " = " +
               commandTemplate;
    check.refusals.push_back(message);
  }
}

// The options of the ReplayGain kind chosen are ones the gain tool takes.
void checkGainOptions(const BurnPlan& plan, const StringTable& strings, BurnCheck& check) {
  const BurnSettings& s = plan.settings;
  if (s.gainMode == GainMode::None || plan.writeAgain) return;
  const GainOptions& options = s.gainMode == GainMode::Album ? s.albumGain : s.trackGain;
  const auto decibels = [](double value) {
    std::string text = std::to_string(value);
    return text.erase(text.find('.') + 2);
  };
  if (options.additionalGain && !isExtraGainText(options.gainText)) {
    check.refusals.push_back(strings.text(
        TextId::GainValueInvalid, {options.gainText, decibels(kLowestExtraGainDb), decibels(kHighestExtraGainDb)}));
  }
  if (!isTruePeakCeilingText(s.truePeakCeiling))
    check.refusals.push_back(
        strings.text(TextId::CeilingInvalid,
                     {s.truePeakCeiling, decibels(kLowestTruePeakCeilingDb), decibels(kHighestTruePeakCeilingDb)}));
}

// The image's folder is there and can be written, and its three names are free, or hold
// the very files the user agreed to replace.
void checkImageFolder(const BurnPlan& plan, const StringTable& strings, BurnCheck& check) {
  const std::string& base = plan.settings.imageBase;
  if (base.empty()) return;
  const std::string folder = folderOf(base).empty() ? std::string("./") : folderOf(base);
  std::error_code ec;
  if (!fs::is_directory(fs::path(folder), ec)) {
    check.refusals.push_back(strings.text(TextId::ImageFolderMissing) + " \"" + folder + "\"");
    return;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    check.refusals.push_back(strings.text(TextId::ImageFolderNotWritable) + " \"" + folder + "\"");
    return;
  }
  const ImageFiles files = imageFiles(base);
  std::string taken;
  for (const std::string& file : {files.bin, files.cue, files.toc}) {
    const std::optional<FileIdentity> now = nameIdentity(file);
    if (!now) continue;
    const std::string name = file.substr(folder.size());
    const bool agreed = std::any_of(plan.replaceable.begin(), plan.replaceable.end(),
                                    [&](const auto& r) { return r.name == name && r.identity == *now; });
    if (!agreed) taken += "\n\"" + file + "\"";
  }
  if (!taken.empty()) check.refusals.push_back(strings.text(TextId::ImageFilesKept) + taken);
}

}  // namespace

std::optional<std::string> notEnoughRoom(const Disc& disc, const BurnSettings& settings, const StringTable& strings) {
  return notEnoughRoomIn(disc, settings, scopeOf(disc, settings), strings);
}

std::optional<std::string> notEnoughRoomForImage(const Disc& disc, const BurnSettings& settings,
                                                 const StringTable& strings) {
  return notEnoughRoomForImageIn(disc, settings, scopeOf(disc, settings), strings);
}

bool longerThanCd(const Disc& disc) { return disc.seconds() > kCdSeconds; }

std::uint64_t discFrames(const Disc& disc) {
  std::uint64_t frames = 0;
  for (const Track& track : disc.tracks()) frames += trackFrames(track).total;
  return frames;
}

BurnCheck checkBurn(const Disc& disc, const BurnSettings& settings, const StringTable& strings,
                    std::optional<std::uint64_t> capacityFrames) {
  return checkList(disc, settings, scopeOf(disc, settings), strings, capacityFrames);
}

BurnCheck checkPlan(const BurnPlan& plan, const StringTable& strings, std::optional<std::uint64_t> capacityFrames) {
  BurnCheck check = checkList(*plan.disc, plan.settings, scopeOf(plan), strings, capacityFrames);
  checkDecoders(plan, strings, check);
  checkGainOptions(plan, strings, check);
  checkImageFolder(plan, strings, check);
  return check;
}

}  // namespace scorch
