// SPDX-License-Identifier: GPL-2.0-or-later
// ReplayGain values as the tags hold them, and which tracks of a burn take them: the
// values' texts, the item names, Opus's R128 gains, and the album and track rules.
#include "burn/model/gainplan.h"

#include <gtest/gtest.h>

#include "readers/replaygaintags.h"

namespace scorch {
namespace {

TEST(ReplayGainTags, ValueTexts) {
  struct Case {
    const char* text;
    std::optional<double> gain;
    std::optional<double> peak;
  };
  const Case cases[] = {
      {"-7.89 dB", -7.89, std::nullopt},
      {"+7.440000 dB", 7.44, std::nullopt},
      {" 3.79 dB ", 3.79, std::nullopt},
      {"3,5 db", 3.5, std::nullopt},
      {"-0.5", -0.5, std::nullopt},  // as the peak it is negative: none
      {"0.987654", 0.987654, 0.987654},
      {"1.2", 1.2, 1.2},  // a true peak past full scale
      {"", std::nullopt, std::nullopt},
      {"dB", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"-7.89 LU", -7.89, std::nullopt},
      {"-7.89 LUFS", std::nullopt, std::nullopt},
      {"101 dB", std::nullopt, std::nullopt},
      {"103,204", std::nullopt, std::nullopt},  // mp3gain's MINMAX, were it taken for a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseTaggedGain(c.text), c.gain);
    EXPECT_EQ(parseTaggedPeak(c.text), c.peak);
  }
  // Q7.8 relative to -23 LUFS, as ReplayGain 2 gains (-18 LUFS).
  EXPECT_EQ(parseR128Gain("0"), 5.0);
  EXPECT_EQ(parseR128Gain("-2560"), -5.0);
  EXPECT_EQ(parseR128Gain("+384"), 6.5);
  EXPECT_EQ(parseR128Gain("-32768"), -123.0);
  EXPECT_EQ(parseR128Gain("32768"), std::nullopt);
  EXPECT_EQ(parseR128Gain("-5.0 dB"), std::nullopt);
}

TEST(ReplayGainTags, ItemsByNameTheFirstReadableValueCounts) {
  ReplayGainItems items;
  EXPECT_TRUE(ReplayGainItems::takes("replaygain_track_gain"));
  EXPECT_TRUE(ReplayGainItems::takes(" REPLAYGAIN_ALBUM_PEAK "));
  EXPECT_TRUE(ReplayGainItems::takes("r128_album_gain"));
  for (const char* name : {"MP3GAIN_MINMAX", "MP3GAIN_ALBUM_MINMAX", "MP3GAIN_UNDO", "REPLAYGAIN_REFERENCE_LOUDNESS"})
    EXPECT_FALSE(ReplayGainItems::takes(name)) << name;
  items.take("MP3GAIN_UNDO", "+006,+006,N");
  items.take("replaygain_track_gain", "damaged");
  items.take("REPLAYGAIN_TRACK_GAIN", "-1.50 dB");
  items.take("Replaygain_Track_Gain", "-9.00 dB");
  items.take("REPLAYGAIN_ALBUM_PEAK", "0.5");
  EXPECT_EQ(items.tags(), (ReplayGainTags{-1.5, std::nullopt, std::nullopt, 0.5}));
  // An Opus stream's R128 gains win over its REPLAYGAIN_* items.
  items.take("R128_TRACK_GAIN", "-512");
  EXPECT_EQ(items.opusTags(), (ReplayGainTags{3.0, std::nullopt, std::nullopt, std::nullopt}));
  ReplayGainItems plain;
  plain.take("REPLAYGAIN_TRACK_GAIN", "-2.00 dB");
  EXPECT_EQ(plain.opusTags(), plain.tags());
}

Track tagged(std::optional<double> trackGain, std::optional<double> trackPeak, std::optional<double> albumGain,
             std::optional<double> albumPeak, std::string album = "Tones") {
  Track t;
  t.replayGain = {trackGain, trackPeak, albumGain, albumPeak};
  t.album = std::move(album);
  return t;
}

TEST(GainPlan, AlbumGainOnlyWhenEveryTrackHasOneOfTheSameAlbum) {
  const Track a = tagged(-3.0, 0.9, -5.0, 0.95);
  const Track b = tagged(-6.0, 0.8, -5.0, 0.95);
  struct Case {
    const char* name;
    std::vector<Track> tracks;
    bool albumGiven;
  };
  const Case cases[] = {
      {"one album", {a, b}, true},
      {"written to another precision", {a, tagged(-6.0, 0.8, -5.001, 0.95)}, true},
      {"an untagged track", {a, Track{}}, false},
      {"a track gain alone", {a, tagged(-6.0, 0.8, std::nullopt, std::nullopt)}, false},
      {"another album gain", {a, tagged(-6.0, 0.8, -4.0, 0.95)}, false},
      {"another album", {a, tagged(-6.0, 0.8, -5.0, 0.95, "Other")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GainPlan plan = planGains(c.tracks, GainMode::Album, true, LoudnessStandard::EbuR128);
    EXPECT_EQ(plan.album.has_value(), c.albumGiven);
    EXPECT_EQ(plan.albumMeasuredAnyway(), !c.albumGiven);
    for (int k = 0; k < static_cast<int>(c.tracks.size()); ++k) {
      EXPECT_EQ(plan.tagged(k), c.albumGiven);
      EXPECT_EQ(plan.measures(k), !c.albumGiven);
    }
  }
  // Without the tags asked for, or without ReplayGain, nothing is taken.
  EXPECT_FALSE(planGains({a, b}, GainMode::Album, false, LoudnessStandard::ReplayGain1).album);
  EXPECT_FALSE(planGains({a, b}, GainMode::None, true, LoudnessStandard::ReplayGain1).measures(0));
}

TEST(GainPlan, TheListTheToolIsGiven) {
  const std::vector<std::string> wavs = {"/j/01_a.wav", "/j/02_b.wav", "/j/02_b.wav", "/j/04_d.wav"};
  // Album: the largest of the tracks' peaks (the album's, else the track's) when all give one.
  GainPlan plan = planGains({tagged(-3.0, 0.9, -5.0, 0.95), tagged(-6.0, 0.99, -5.0, std::nullopt),
                             tagged(-6.0, 0.99, -5.0, std::nullopt), tagged(-1.0, 0.5, -5.0, 0.95)},
                            GainMode::Album, true, LoudnessStandard::ReplayGain1);
  GainList list = gainListOf(plan, wavs);
  ASSERT_TRUE(list.album);
  EXPECT_EQ(list.album->gainDb, -5.0);
  EXPECT_EQ(list.album->peak, 0.99);
  EXPECT_TRUE(list.tracks.empty());
  // A track without a peak: the album's peak is not known; the files that give theirs are
  // listed (each file once), the other is read for its peak.
  plan = planGains({tagged(-3.0, 0.9, -5.0, std::nullopt), tagged(-6.0, std::nullopt, -5.0, std::nullopt),
                    tagged(-6.0, std::nullopt, -5.0, std::nullopt), tagged(-1.0, std::nullopt, -5.0, 0.95)},
                   GainMode::Album, true, LoudnessStandard::ReplayGain1);
  list = gainListOf(plan, wavs);
  ASSERT_TRUE(list.album);
  EXPECT_EQ(list.album->peak, std::nullopt);
  ASSERT_EQ(list.tracks.size(), 2u);
  EXPECT_EQ(list.tracks[0].file, "/j/01_a.wav");
  EXPECT_EQ(list.tracks[0].gain.peak, 0.9);
  EXPECT_EQ(list.tracks[1].file, "/j/04_d.wav");
  EXPECT_EQ(list.tracks[1].gain.peak, 0.95);

  // Track: each tagged track's gain and peak; the others are measured.
  plan = planGains(
      {tagged(-3.0, 0.9, -5.0, 0.95), Track{}, Track{}, tagged(-1.0, std::nullopt, std::nullopt, std::nullopt)},
      GainMode::Track, true, LoudnessStandard::EbuR128);
  EXPECT_TRUE(plan.tagged(0));
  EXPECT_TRUE(plan.measures(1));
  EXPECT_TRUE(plan.tagged(3));
  list = gainListOf(plan, wavs);
  EXPECT_FALSE(list.album);
  ASSERT_EQ(list.tracks.size(), 2u);
  EXPECT_EQ(list.tracks[0].gain.gainDb, -3.0);
  EXPECT_EQ(list.tracks[0].gain.peak, 0.9);
  EXPECT_EQ(list.tracks[1].file, "/j/04_d.wav");
  EXPECT_EQ(list.tracks[1].gain.peak, std::nullopt);
}

TEST(GainPlan, TrackRanges) {
  EXPECT_EQ(trackRanges({}), "");
  EXPECT_EQ(trackRanges({0}), "1");
  EXPECT_EQ(trackRanges({0, 1, 2, 4, 6, 7}), "1-3, 5, 7-8");
}

}  // namespace
}  // namespace scorch
