#include "burn/core/burnplan.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace scorch {

namespace {

bool regularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

bool decodesAfresh(const Disc& disc, const BurnSettings& settings) {
  // ReplayGain over files it has already changed would change them again (the additional
  // gain twice, the album measured anew).
  return settings.gainMode != GainMode::None || settings.gainMode != disc.lastGainMode() ||
         gainSourceOf(settings) != disc.lastGainSource();
}

const std::optional<FileIdentity>& BurnPlan::identityOf(const std::string& source) const {
  static const std::optional<FileIdentity> none;
  const auto found = sources.find(source);
  return found == sources.end() ? none : found->second;
}

std::vector<std::string> pregapSources(const Disc& disc) {
  std::set<std::string> own;
  for (const Track& track : disc.tracks()) own.insert(track.sourceFile);
  std::vector<std::string> extra;
  for (const Track& track : disc.tracks())
    for (const std::string& source : track.sourceFiles())
      if (!own.count(source) && std::find(extra.begin(), extra.end(), source) == extra.end()) extra.push_back(source);
  return extra;
}

std::string gainSourceOf(const BurnSettings& settings) {
  if (settings.gainMode == GainMode::None) return {};
  std::string source = settings.loudness == LoudnessStandard::EbuR128 ? "ebur128" : "replaygain1";
  if (settings.useTags) source = "tags, else " + source;
  return source + ", ceiling " + settings.truePeakCeiling;
}

BurnPlan planBurn(const Disc& disc, BurnSettings settings, std::vector<NewFileSet::Replaceable> replaceable) {
  BurnPlan plan;
  plan.disc = disc.copy();
  plan.settings = std::move(settings);
  plan.replaceable = std::move(replaceable);
  for (const Track& track : disc.tracks())
    for (const std::string& source : track.sourceFiles()) plan.sources.emplace(source, fileIdentity(source));
  const int count = disc.trackCount();
  // The tracks an earlier burn decoded count while their sources are as they were then and
  // their decoded files are there.
  int unchanged = std::clamp(disc.decodePosition(), 0, count);
  for (int k = 0; k < unchanged; ++k) {
    const Track& track = disc.track(k);
    const std::optional<FileIdentity>& now = plan.identityOf(track.sourceFile);
    const bool same = track.decodedFrom && now && *track.decodedFrom == *now;
    const bool there = !track.wavFile.empty() && (track.wavFile == track.sourceFile || regularFile(track.wavFile));
    if (!same || !there) {
      unchanged = k;
      break;
    }
  }
  const BurnSettings& s = plan.settings;
  // A hidden track's own file is decoded by every burn that decodes; its decoded file is not
  // kept for a write again.
  plan.writeAgain = disc.reburnReady() && s.writeDisc && s.gainMode == disc.lastGainMode() &&
                    gainSourceOf(s) == disc.lastGainSource() && unchanged == count && pregapSources(disc).empty();
  plan.gains = planGains(disc.tracks(), s.gainMode, s.useTags, s.loudness);
  plan.decodeFrom = plan.writeAgain ? count : decodesAfresh(disc, s) ? 0 : unchanged;
  return plan;
}

}  // namespace scorch
