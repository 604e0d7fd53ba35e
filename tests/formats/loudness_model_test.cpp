// The texts and rules of the wavegain tool that need no audio: the list of given gains, the
// loudness record with its EBU R128 section, the options that choose the standard, the
// true-peak ceiling and the list, and the true-peak-safe gain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/model/gainlist.h"
#include "tools/model/gainstage.h"
#include "tools/model/loudnessrecord.h"
#include "tools/model/r128loudness.h"
#include "tools/model/wavegainoptions.h"

namespace scorch {
namespace {

// --- The list of given gains ------------------------------------------------------------

TEST(GainList, ReadsTrackAndAlbumLinesAsTaggersGiveThem) {
  const GainListResult r = parseGainList(
      "# gains from the files' tags\n"
      "album -2.10 0.998\n"
      "\n"
      "track -3.21 0.98765 /job/01_first song.wav\n"
      "track\t+1.5\t-\t/job/02_b.wav\r\n"
      "  track 0 1.02 /job/03 c.wav  \n"
      "track -0,75 0 04.wav");
  ASSERT_TRUE(r.ok) << r.problem;
  ASSERT_TRUE(r.list.album);
  EXPECT_DOUBLE_EQ(r.list.album->gainDb, -2.10);
  EXPECT_DOUBLE_EQ(*r.list.album->peak, 0.998);
  ASSERT_EQ(r.list.tracks.size(), 4u);
  EXPECT_EQ(r.list.tracks[0].file, "/job/01_first song.wav");
  EXPECT_DOUBLE_EQ(r.list.tracks[0].gain.gainDb, -3.21);
  EXPECT_DOUBLE_EQ(*r.list.tracks[0].gain.peak, 0.98765);
  EXPECT_EQ(r.list.tracks[1].file, "/job/02_b.wav");  // the CR of CR LF is not part of the name
  EXPECT_DOUBLE_EQ(r.list.tracks[1].gain.gainDb, 1.5);
  EXPECT_FALSE(r.list.tracks[1].gain.peak);
  EXPECT_EQ(r.list.tracks[2].file, "/job/03 c.wav  ");  // blanks inside and after a name are its own
  EXPECT_DOUBLE_EQ(*r.list.tracks[2].gain.peak, 1.02);  // a true peak past full scale
  EXPECT_DOUBLE_EQ(r.list.tracks[3].gain.gainDb, -0.75);
  EXPECT_DOUBLE_EQ(*r.list.tracks[3].gain.peak, 0.0);

  EXPECT_TRUE(parseGainList("").ok);
  EXPECT_TRUE(parseGainList("# nothing\n\n").ok);
}

TEST(GainList, RefusesDamageNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"track -3 1", "line 1: no file named"},
      {"track -3", "line 1: no peak"},
      {"track", "line 1: no gain"},
      {"track loud 1 a.wav", "line 1: the gain \"loud\""},
      {"track -3dB 1 a.wav", "the gain \"-3dB\""},
      {"track 1e2 1 a.wav", "the gain \"1e2\""},
      {"track nan 1 a.wav", "the gain \"nan\""},
      {"track 100.5 1 a.wav", "the gain \"100.5\""},
      {"track 1 -0.5 a.wav", "the peak \"-0.5\""},
      {"track 1 inf a.wav", "the peak \"inf\""},
      {"track 1 101 a.wav", "the peak \"101\""},
      {"# fine\ntrack 1 1 a.wav\ntrack 2 1 a.wav", "line 3: a.wav is listed a second time"},
      {"album 1 1\nalbum 2 1", "line 2: a second album gain"},
      {"album 1 1 a.wav", "line 1: more than a gain and a peak"},
      {"album 1", "line 1: no peak"},
      {"gain 1 1 a.wav", "line 1: \"gain\" is neither"},
      {"TRACK 1 1 a.wav", "\"TRACK\" is neither"},
      {std::string("track 1 1 a\0b.wav", 17), "NUL"},
  };
  for (const auto& [text, expected] : table) {
    SCOPED_TRACE(text);
    const GainListResult r = parseGainList(text);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.problem.find(expected), std::string::npos) << r.problem;
    EXPECT_TRUE(r.list.tracks.empty());
  }
}

TEST(GainList, WrittenListsReadBackExactly) {
  GainList list;
  list.album = GivenGain{-2.0 / 3.0, std::nullopt};
  list.tracks = {
      {"/job/01 a.wav", {0.1 + 0.2, 1.0 / 3.0}}, {"02.wav", {-99.99, std::nullopt}}, {"03#.wav", {1e-7, 1e-9}}};
  const std::optional<std::string> text = gainListText(list);
  ASSERT_TRUE(text);
  const GainListResult r = parseGainList(*text);
  ASSERT_TRUE(r.ok) << r.problem << "\n" << *text;
  ASSERT_TRUE(r.list.album);
  EXPECT_EQ(r.list.album->gainDb, list.album->gainDb);
  EXPECT_FALSE(r.list.album->peak);
  ASSERT_EQ(r.list.tracks.size(), list.tracks.size());
  for (std::size_t i = 0; i < list.tracks.size(); ++i) {
    EXPECT_EQ(r.list.tracks[i].file, list.tracks[i].file);
    EXPECT_EQ(r.list.tracks[i].gain.gainDb, list.tracks[i].gain.gainDb);
    EXPECT_EQ(r.list.tracks[i].gain.peak, list.tracks[i].gain.peak);
  }
  // Names a line cannot hold are refused rather than written wrong.
  const std::vector<std::string> unlistable = {"", " lead.wav", "cr.wav\r", "two\nlines.wav",
                                               std::string("nul\0.wav", 8)};
  for (const std::string& bad : unlistable) {
    GainList one;
    one.tracks = {{bad, {1.0, 1.0}}};
    EXPECT_FALSE(gainListText(one)) << bad;
  }
}

// --- The loudness record ----------------------------------------------------------------

constexpr const char* kStamp = "file 2049 131 176444 1700000000 5";

FileLoudness replayGainMeasurement() {
  FileLoudness m;
  m.ok = true;
  m.replayGain1 = true;
  m.peak = 0.29998779296875;
  m.histogram.count(4500, 3);
  m.histogram.count(6012, 120);
  return m;
}

R128Loudness r128Measurement() {
  R128Loudness r;
  r.blocks = 5;
  r.blockEnergies = {0.01, 1.0 / 3.0, r128GateEnergy(), 0.123456789012345678};
  r.truePeak = 1.0234;
  r.samplePeak = 0.99996948242187500;
  return r;
}

TEST(LoudnessRecord, EachStandardsSectionReadsBackExactly) {
  FileLoudness rg1 = replayGainMeasurement();
  FileLoudness r128;
  r128.ok = true;
  r128.r128 = r128Measurement();
  FileLoudness both = rg1;
  both.r128 = r128Measurement();
  for (const FileLoudness* m : {&rg1, &r128, &both}) {
    const std::string text = loudnessRecordText(kStamp, *m);
    SCOPED_TRACE(text.substr(0, 200));
    const std::optional<FileLoudness> back = parseLoudnessRecord(text, kStamp);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ok);
    EXPECT_EQ(back->replayGain1, m->replayGain1);
    EXPECT_EQ(back->has(LoudnessStandard::ReplayGain1), m->replayGain1);
    EXPECT_EQ(back->has(LoudnessStandard::EbuR128), m->r128.has_value());
    EXPECT_EQ(back->peak, m->peak);
    for (std::size_t slot = 0; slot < LoudnessHistogram::kSlots; ++slot)
      ASSERT_EQ(back->histogram.at(slot), m->histogram.at(slot)) << slot;
    ASSERT_EQ(back->r128.has_value(), m->r128.has_value());
    if (m->r128) {
      EXPECT_EQ(back->r128->blocks, m->r128->blocks);
      EXPECT_EQ(back->r128->blockEnergies, m->r128->blockEnergies);
      EXPECT_EQ(back->r128->truePeak, m->r128->truePeak);
      EXPECT_EQ(back->r128->samplePeak, m->r128->samplePeak);
    }
    // Another state of the file does not fit.
    EXPECT_FALSE(parseLoudnessRecord(text, "file 2049 131 176444 1700000000 6"));
  }
}

TEST(LoudnessRecord, ARecordOfTheEarlierFormatStillServesReplayGain1Only) {
  // As the tool wrote it before records had an EBU R128 section.
  const std::string old =
      std::string("scorch loudness 1\n") + kStamp + "\npeak 0.29998779296875\n4500 3\n6012 120\nend\n";
  const std::optional<FileLoudness> r = parseLoudnessRecord(old, kStamp);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->has(LoudnessStandard::ReplayGain1));
  EXPECT_FALSE(r->has(LoudnessStandard::EbuR128));
  EXPECT_EQ(r->histogram.blocks(), 123u);
  EXPECT_EQ(r->peak, 0.29998779296875);
  // The new text of a ReplayGain 1 measurement is that same text.
  EXPECT_EQ(loudnessRecordText(kStamp, replayGainMeasurement()), old);
}

TEST(LoudnessRecord, DamagedRecordsAreNotUsed) {
  const std::string head = std::string("scorch loudness 1\n") + kStamp + "\n";
  const std::string rg = "peak 0.5\n4500 3\nend\n";
  const std::string r128 = "ebur128 3 0.5 0.5\n0.01\n0.02\nend\n";
  ASSERT_TRUE(parseLoudnessRecord(head + rg + r128, kStamp));
  ASSERT_TRUE(parseLoudnessRecord(head + r128, kStamp));
  const std::vector<std::pair<const char*, std::string>> table = {
      {"no section", head},
      {"other header", "scorch loudness 2\n" + std::string(kStamp) + "\n" + rg},
      {"cut short", head + rg.substr(0, rg.size() - 4)},
      {"R128 cut short", head + r128.substr(0, r128.size() - 4)},
      {"ReplayGain 1 after R128", head + r128 + rg},
      {"two R128 sections", head + r128 + r128},
      {"two ReplayGain 1 sections", head + rg + rg},
      {"junk after the sections", head + rg + "junk\n"},
      {"an empty line", head + rg + "\n" + r128},
      {"peak above full scale", head + "peak 1.5\nend\n"},
      {"peak not a number", head + "peak nan\nend\n"},
      {"slot out of range", head + "peak 0.5\n12000 1\nend\n"},
      {"slots out of order", head + "peak 0.5\n4500 3\n4400 1\nend\n"},
      {"a slot twice", head + "peak 0.5\n4500 3\n4500 1\nend\n"},
      {"a negative count", head + "peak 0.5\n4500 -3\nend\n"},
      {"a third number", head + "peak 0.5\n4500 3 1\nend\n"},
      {"a blank at the end", head + "peak 0.5\n4500 3 \nend\n"},
      {"more energies than blocks", head + "ebur128 1 0.5 0.5\n0.01\n0.02\nend\n"},
      {"an energy under the gate", head + "ebur128 3 0.5 0.5\n1e-9\nend\n"},
      {"an energy not a number", head + "ebur128 3 0.5 0.5\ninf\nend\n"},
      {"a true peak out of range", head + "ebur128 3 17 0.5\nend\n"},
      {"a sample peak above full scale", head + "ebur128 3 0.5 1.01\nend\n"},
      {"no sample peak", head + "ebur128 3 0.5\nend\n"},
  };
  for (const auto& [what, text] : table) EXPECT_FALSE(parseLoudnessRecord(text, kStamp)) << what;
}

// --- The R128 gating --------------------------------------------------------------------

TEST(R128Gating, AbsoluteAndRelativeGatesAndAlbumsOfTracks) {
  const auto blocksAt = [](std::initializer_list<double> lufs) {
    R128Loudness r;
    for (const double l : lufs) r.blockEnergies.push_back(r128EnergyOf(l));
    r.blocks = r.blockEnergies.size();
    return r;
  };
  EXPECT_NEAR(r128LoudnessOf(r128EnergyOf(-23.0)), -23.0, 1e-12);
  EXPECT_NEAR(r128GateEnergy(), r128EnergyOf(-70.0), 1e-24);
  // Equal blocks: their loudness.
  EXPECT_NEAR(*r128IntegratedLoudness(blocksAt({-20, -20, -20})), -20.0, 1e-12);
  // A block more than 10 LU under the mean of the others does not count.
  const R128Loudness quietTail = blocksAt({-20, -20, -20, -45});
  EXPECT_NEAR(*r128IntegratedLoudness(quietTail), -20.0, 1e-12);
  // One within 10 LU does.
  const R128Loudness softer = blocksAt({-20, -26});
  EXPECT_NEAR(*r128IntegratedLoudness(softer), r128LoudnessOf((r128EnergyOf(-20) + r128EnergyOf(-26)) / 2), 1e-12);
  // No block: no loudness.
  EXPECT_FALSE(r128IntegratedLoudness(R128Loudness{}));
  // An album is gated over all its tracks' blocks: the quiet track's blocks fall under the
  // album's relative gate although its own track loudness stands.
  const R128Loudness loud = blocksAt({-10, -10, -10, -10});
  const R128Loudness quiet = blocksAt({-30, -30});
  EXPECT_NEAR(*r128IntegratedLoudness(quiet), -30.0, 1e-12);
  EXPECT_NEAR(*r128IntegratedLoudness({&loud, &quiet}), -10.0, 1e-12);
  EXPECT_NEAR(*r128IntegratedLoudness({&quiet, &softer}), *r128IntegratedLoudness(blocksAt({-30, -30, -20, -26})),
              1e-12);
  EXPECT_DOUBLE_EQ(r128GainDb(-23.0), 5.0);
}

// --- Options ----------------------------------------------------------------------------

TEST(WaveGainCommandLine, ChoosesTheStandardTheCeilingAndTheGainList) {
  struct Case {
    std::vector<std::string> args;
    LoudnessStandard standard;
    double ceiling;
    std::string list;
  };
  const std::vector<Case> table = {
      {{"-a", "-y", "-d", "3", "a.wav"}, LoudnessStandard::ReplayGain1, -1.0, ""},
      {{"-a", "-y", "-e", "a.wav"}, LoudnessStandard::EbuR128, -1.0, ""},
      {{"-e", "-c", "-2.5", "a.wav"}, LoudnessStandard::EbuR128, -2.5, ""},
      {{"-c-0,5", "a.wav"}, LoudnessStandard::ReplayGain1, -0.5, ""},
      {{"-c", "0", "a.wav"}, LoudnessStandard::ReplayGain1, 0.0, ""},
      {{"-c", "-20", "a.wav"}, LoudnessStandard::ReplayGain1, -20.0, ""},
      {{"-r", "-l", "/job/gains", "-e", "a.wav"}, LoudnessStandard::EbuR128, -1.0, "/job/gains"},
      {{"-l/job/g list", "a.wav"}, LoudnessStandard::ReplayGain1, -1.0, "/job/g list"},
  };
  for (const Case& c : table) {
    const WaveGainCommandLine r = parseWaveGainCommandLine(c.args);
    ASSERT_EQ(r.outcome, WaveGainCommandLine::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.standard, c.standard);
    EXPECT_DOUBLE_EQ(r.options.truePeakCeilingDb, c.ceiling);
    EXPECT_EQ(r.options.gainList, c.list);
    EXPECT_EQ(r.options.files, std::vector<std::string>{"a.wav"});
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"-c", "0.1", "a.wav"}, "option -c 0.1 is outside -20 .. 0 dBTP"},
      {{"-c", "-21", "a.wav"}, "outside -20 .. 0 dBTP"},
      {{"-c", "low", "a.wav"}, "option -c needs a number of dBTP, not \"low\""},
      {{"-c"}, "option -c needs a value"},
      {{"-l"}, "option -l needs a value"},
      {{"-l", "", "a.wav"}, "option -l needs the name of a gain list"},
      {{"-e2", "a.wav"}, "unknown option -e2"},
  };
  for (const auto& [args, expected] : bad) {
    const WaveGainCommandLine r = parseWaveGainCommandLine(args);
    EXPECT_EQ(r.outcome, WaveGainCommandLine::Outcome::UsageError);
    EXPECT_NE(r.error.find(expected), std::string::npos) << r.error;
  }
}

// --- The true-peak-safe gain ------------------------------------------------------------

TEST(WaveGainArithmetic, TheTruePeakCeilingLowersTheGainUnlessTheLimiterIsOn) {
  const double minus1 = std::pow(10.0, -1.0 / 20.0);  // -1 dBTP
  struct Case {
    const char* what;
    double gain;
    double sample;
    std::optional<double> truePeak;
    bool limiter;
    double truePeakCeiling;
    double factor;
    bool lowered, loweredForTruePeak, engaged;
  };
  const std::vector<Case> table = {
      {"room enough", 3.0, 0.4, 0.45, false, minus1, std::pow(10.0, 0.15), false, false, false},
      {"true peak over the ceiling", 6.0, 0.5, 0.6, false, minus1, minus1 / 0.6, false, true, false},
      {"inter-sample peak alone", 1.0, 0.8, 0.95, false, minus1, minus1 / 0.95, false, true, false},
      {"a cut made deeper", -1.0, 0.9, 1.2, false, minus1, minus1 / 1.2, false, true, false},
      {"a lower ceiling", 3.0, 0.4, 0.45, false, std::pow(10.0, -9.0 / 20.0), std::pow(10.0, -9.0 / 20.0) / 0.45, false,
       true, false},
      // At a ceiling of 0 dBTP a true peak just above the sample peak leaves the samples to
      // decide.
      {"samples bind first", 6.0, 0.999, 0.99901, false, 1.0, kFullScale / 0.999, true, false, false},
      {"no true peak known", 6.0, 0.5, std::nullopt, false, minus1, std::pow(10.0, 0.3), false, false, false},
      {"limiter keeps the gain", 6.0, 0.6, 0.7, true, minus1, std::pow(10.0, 0.3), false, false, true},
      {"limiter not needed for the true peak alone", 1.0, 0.8, 0.95, true, minus1, std::pow(10.0, 0.05), false, false,
       false},
      {"silence", 40.0, 0.0, 0.0, false, minus1, 100.0, false, false, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const GainDecision d =
        decideGain(c.gain, 0.0, KnownPeaks{c.sample, c.truePeak}, c.limiter, kFullScale, c.truePeakCeiling);
    EXPECT_NEAR(d.factor, c.factor, 1e-12);
    EXPECT_NEAR(d.gainDb, 20.0 * std::log10(c.factor), 1e-9);
    EXPECT_EQ(d.loweredForPeak, c.lowered);
    EXPECT_EQ(d.loweredForTruePeak, c.loweredForTruePeak);
    EXPECT_EQ(d.limiterEngaged, c.engaged);
    if (!c.limiter) {
      EXPECT_LE(c.sample * d.factor, kFullScale + 1e-15);
      if (c.truePeak) {
        EXPECT_LE(*c.truePeak * d.factor, c.truePeakCeiling + 1e-15);
      }
    }
  }
}

}  // namespace
}  // namespace scorch
