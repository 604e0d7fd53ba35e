// SPDX-License-Identifier: GPL-2.0-or-later
#include "burn/model/gainplan.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace scorch {

namespace {

// Two album gains read from tags are one album's when they agree to the hundredth of a dB
// taggers write ("-7.89 dB" and "-7.890000 dB").
bool sameGain(double a, double b) { return std::fabs(a - b) < 0.005; }

}  // namespace

bool GainPlan::tagged(int track) const {
  if (mode == GainMode::Album) return album.has_value();
  return track >= 0 && static_cast<std::size_t>(track) < tracks.size() &&
         tracks[static_cast<std::size_t>(track)].has_value();
}

bool GainPlan::measures(int track) const { return mode != GainMode::None && !tagged(track); }

GainPlan planGains(const std::vector<Track>& tracks, GainMode mode, bool useTags, LoudnessStandard standard) {
  GainPlan plan;
  plan.mode = mode;
  plan.standard = standard;
  plan.useTags = useTags;
  plan.tracks.assign(tracks.size(), std::nullopt);
  if (!useTags || mode == GainMode::None || tracks.empty()) return plan;

  if (mode == GainMode::Track) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const ReplayGainTags& tags = tracks[i].replayGain;
      if (tags.trackGainDb) plan.tracks[i] = GivenGain{*tags.trackGainDb, tags.trackPeak};
    }
    return plan;
  }

  // Album adjustment: one album gain of one album on every track, or the album is measured.
  const Track& first = tracks.front();
  if (!first.replayGain.albumGainDb) return plan;
  const double albumGain = *first.replayGain.albumGainDb;
  for (const Track& t : tracks)
    if (!t.replayGain.albumGainDb || !sameGain(*t.replayGain.albumGainDb, albumGain) || t.album != first.album)
      return plan;
  // Each file's peak: the album's peak as its tags give it (the largest of the album), else
  // its own track peak; the album's peak is the largest of them when every track gives one.
  GivenGain album{albumGain, std::nullopt};
  bool everyPeak = true;
  double peak = 0.0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const ReplayGainTags& tags = tracks[i].replayGain;
    const std::optional<double> own = tags.albumPeak ? tags.albumPeak : tags.trackPeak;
    plan.tracks[i] = GivenGain{albumGain, own};
    if (own)
      peak = std::max(peak, *own);
    else
      everyPeak = false;
  }
  if (everyPeak) album.peak = peak;
  plan.album = album;
  return plan;
}

GainList gainListOf(const GainPlan& plan, const std::vector<std::string>& wavFiles) {
  GainList list;
  if (plan.mode == GainMode::None) return list;
  const bool album = plan.mode == GainMode::Album;
  if (album) {
    if (!plan.album) return list;
    list.album = plan.album;
    // With the album's peak given no file is read; without it, the files that give their
    // own peak are not read either.
    if (plan.album->peak) return list;
  }
  std::set<std::string> listed;
  for (std::size_t i = 0; i < plan.tracks.size() && i < wavFiles.size(); ++i) {
    const std::optional<GivenGain>& given = plan.tracks[i];
    if (!given || wavFiles[i].empty() || !listed.insert(wavFiles[i]).second) continue;
    if (album && !given->peak) continue;
    list.tracks.push_back({wavFiles[i], *given});
  }
  return list;
}

std::string trackRanges(const std::vector<int>& indexes) {
  std::string text;
  std::size_t i = 0;
  while (i < indexes.size()) {
    std::size_t j = i;
    while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(indexes[i] + 1);
    if (j > i) text += "-" + std::to_string(indexes[j] + 1);
    i = j + 1;
  }
  return text;
}

}  // namespace scorch
