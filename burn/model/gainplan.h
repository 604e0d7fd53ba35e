// SPDX-License-Identifier: GPL-2.0-or-later
// Where each track's ReplayGain comes from in a burn: measured on its decoded file, or taken
// from the ReplayGain tags its source carries. The gain stage hands the taken gains to the
// wavegain tool as a list of given gains (tools/model/gainlist.h); the decode stage measures
// only the files that the tool will need measurements of.
//
// Track adjustment: a track whose tags give a track gain takes it, with its track peak when
// they give one; the others are measured. Album adjustment: the tags' album gain is used only
// when every track has one, all of the same value and the same album (as the tags name it);
// otherwise the whole album is measured.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "disc/model/disc.h"
#include "tools/model/gainlist.h"
#include "tools/model/loudness.h"

namespace scorch {

struct GainPlan {
  GainMode mode = GainMode::None;
  // The standard that measures the files that take no gain from their tags.
  LoudnessStandard standard = LoudnessStandard::ReplayGain1;
  // The tags were asked for.
  bool useTags = false;
  // Album adjustment with the tags' album gain for every file; its peak the largest of the
  // tracks' when every track gives one.
  std::optional<GivenGain> album;
  // Per track: what its tags give for its decoded file. Track adjustment: its gain and peak;
  // album adjustment with `album`: the gain is the album's, and only the peak counts.
  std::vector<std::optional<GivenGain>> tracks;

  // The track's gain comes from its tags.
  bool tagged(int track) const;
  // The track's decoded file is measured (as soon as it is decoded): no gain is taken for it.
  bool measures(int track) const;
  // With the tags asked for in album adjustment, the album is measured all the same.
  bool albumMeasuredAnyway() const { return useTags && mode == GainMode::Album && !album; }
};

GainPlan planGains(const std::vector<Track>& tracks, GainMode mode, bool useTags, LoudnessStandard standard);

// The list of given gains for the tool: one entry per decoded file of a tagged track
// (`wavFiles` holds each track's decoded file, in track order; tracks of one image name it
// once), and the album's gain. Empty when nothing is given.
GainList gainListOf(const GainPlan& plan, const std::vector<std::string>& wavFiles);

// Track numbers as the log shows them: "1-3, 5, 7-8" (1-based, from 0-based indexes in order).
std::string trackRanges(const std::vector<int>& indexes);

}  // namespace scorch
