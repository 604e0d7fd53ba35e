// The EBU R128 measurement against the tools people measure with: loudgain (ReplayGain 2
// tags) and ffmpeg's ebur128 filter, within 0.1 LU and 0.1 dB of true peak, on pink noise,
// tones, music-like noise, silence, mono, 48 kHz and files shorter than a gating block; and
// against libebur128's own gating of whole tracks and albums, which the kept blocks must
// reproduce exactly.
#include "tools/model/r128loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <ebur128.h>

#include "readers/bytesource.h"
#include "tests/support/testsupport.h"
#include "tools/model/gainrun.h"
#include "tools/model/loudness.h"
#include "tools/model/loudnessrecord.h"
#include "tools/model/wavpcm.h"

namespace scorch {
namespace {

using test::ScratchDir;

double db(double fraction) { return 20.0 * std::log10(fraction); }

std::string makeFile(const ScratchDir& dir, const std::string& name, int rate, int channels,
                     const std::vector<std::string>& effect) {
  const std::string path = dir.file(name);
  // -R: the same noise on every run.
  std::vector<std::string> argv = {
      "sox", "-R", "-D", "-n", "-r", std::to_string(rate), "-b", "16", "-c", std::to_string(channels), path};
  argv.insert(argv.end(), effect.begin(), effect.end());
  std::string out;
  EXPECT_EQ(test::run(argv, &out), 0) << out;
  return path;
}

// What loudgain reports for each file and, with -a, for the album (nothing for "-inf").
struct LoudgainLine {
  std::optional<double> lufs;
  double truePeak = 0.0;  // linear
};
struct LoudgainResult {
  std::vector<LoudgainLine> tracks;
  std::optional<LoudgainLine> album;
};

LoudgainResult loudgain(const std::vector<std::string>& files, bool album) {
  std::vector<std::string> argv = {"loudgain", "-q", "-O"};
  if (album) argv.push_back("-a");
  argv.insert(argv.end(), files.begin(), files.end());
  std::string out, err;
  EXPECT_EQ(test::runSplit(argv, &out, &err), 0) << err;
  LoudgainResult r;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields.size() < 4) continue;
    LoudgainLine l;
    if (fields[1].rfind("-inf", 0) != 0) l.lufs = std::stod(fields[1]);
    l.truePeak = std::stod(fields[3]);
    if (fields[0] == "Album")
      r.album = l;
    else
      r.tracks.push_back(l);
  }
  EXPECT_EQ(r.tracks.size(), files.size()) << out;
  return r;
}

// ffmpeg's ebur128 filter: the integrated loudness (-70 when no block passes its gates) and
// the true peak (linear), from the last frame's metadata, which carries three decimals; for
// a quiet file's peak, where three decimals say little, the summary's dBFS with one.
struct FfmpegR128 {
  double lufs = 0.0;
  double truePeak = 0.0;
};

FfmpegR128 ffmpegR128(const std::string& path) {
  std::string out;
  EXPECT_EQ(test::run({"ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af",
                       "ebur128=peak=true:metadata=1,ametadata=print", "-f", "null", "-"},
                      &out),
            0)
      << out;
  FfmpegR128 r;
  const std::regex integrated(R"(lavfi\.r128\.I=([-0-9.]+))"), peak(R"(lavfi\.r128\.true_peak=([0-9.]+))");
  bool haveI = false, havePeak = false;
  for (std::sregex_iterator it(out.begin(), out.end(), integrated), end; it != end; ++it) {
    r.lufs = std::stod((*it)[1].str());
    haveI = true;
  }
  for (std::sregex_iterator it(out.begin(), out.end(), peak), end; it != end; ++it) {
    r.truePeak = std::stod((*it)[1].str());
    havePeak = true;
  }
  EXPECT_TRUE(haveI && havePeak) << out;
  std::smatch summary;
  if (r.truePeak > 0.0 && r.truePeak < 0.1 &&
      std::regex_search(out, summary, std::regex(R"(True peak:\s+Peak:\s+([-0-9.]+) dBFS)")))
    r.truePeak = std::pow(10.0, std::stod(summary[1].str()) / 20.0);
  return r;
}

// libebur128 over each whole file in one go, with its own gating, for tracks and the album.
struct LibraryLoudness {
  std::vector<double> tracks;  // -inf when nothing passes the gates
  double album = 0.0;
};

LibraryLoudness libraryLoudness(const std::vector<std::string>& paths) {
  LibraryLoudness r;
  std::vector<ebur128_state*> states;
  for (const std::string& path : paths) {
    const auto source = FileSource::open(path);
    const WavPcmResult parsed = readWavPcmLayout(*source);
    EXPECT_TRUE(parsed.ok) << path;
    const WavPcmLayout& l = parsed.layout;
    std::vector<std::int16_t> samples(l.frameCount * l.channels);
    EXPECT_TRUE(source->readExact(l.dataOffset, samples.data(), samples.size() * 2));
    ebur128_state* st = ebur128_init(l.channels, l.sampleRate, EBUR128_MODE_I);
    ebur128_add_frames_short(st, samples.data(), l.frameCount);
    double lufs = 0.0;
    ebur128_loudness_global(st, &lufs);
    r.tracks.push_back(lufs);
    states.push_back(st);
  }
  ebur128_loudness_global_multiple(states.data(), states.size(), &r.album);
  for (ebur128_state* st : states) ebur128_destroy(&st);
  return r;
}

R128Loudness measured(const std::string& path) {
  const FileLoudness m = measureWavFile(path, LoudnessStandard::EbuR128);
  EXPECT_TRUE(m.ok) << path << ": " << m.problem;
  EXPECT_TRUE(m.has(LoudnessStandard::EbuR128));
  EXPECT_FALSE(m.has(LoudnessStandard::ReplayGain1));
  return m.r128.value_or(R128Loudness{});
}

struct Material {
  const char* name;
  int rate;
  int channels;
  std::vector<std::string> effect;
  bool loud;          // some block passes the gates
  bool peaksCompare;  // ffmpeg's oversampling agrees with libebur128's here (see below)
};

// ffmpeg oversamples by resampling to 192 kHz, libebur128 (and loudgain with it) through a
// 49-tap interpolator: on white noise, which is as strong at the top of the band as
// anywhere, their true peaks differ by 0.4 dB; on pink noise, music, tones and noise bursts
// they agree within 0.1 dB.
const std::vector<Material>& materials() {
  static const std::vector<Material> all = {
      {"pink", 44100, 2, {"synth", "6", "pinknoise", "vol", "0.25"}, true, true},
      {"music",
       44100,
       2,
       {"synth", "8", "pinknoise", "sine", "300-2000", "tremolo", "0.7", "50", "vol", "0.3"},
       true,
       true},
      {"tone", 44100, 2, {"synth", "4", "sine", "1000", "vol", "0.5"}, true, true},
      {"mono48", 48000, 1, {"synth", "5", "pinknoise", "vol", "0.3"}, true, true},
      {"tone48mono", 48000, 1, {"synth", "4", "sine", "440", "vol", "0.2"}, true, true},
      {"white32", 32000, 2, {"synth", "4", "whitenoise", "vol", "0.1"}, true, false},
      {"quiet", 44100, 2, {"synth", "4", "pinknoise", "vol", "0.002"}, true, true},
      {"hires", 96000, 2, {"synth", "3", "pinknoise", "vol", "0.3"}, true, true},
      // Loud then soft: the relative gate leaves the soft part out.
      {"loudsoft", 44100, 2, {"synth", "6", "pinknoise", "vol", "0.3", "fade", "q", "0", "6", "4"}, true, true},
      {"silence", 44100, 2, {"synth", "3", "sine", "1000", "vol", "0"}, false, true},
      {"short", 44100, 2, {"synth", "0.3", "sine", "1000", "vol", "0.5"}, false, true},
      {"shortmono48", 48000, 1, {"synth", "0.39", "pinknoise", "vol", "0.5"}, false, true},
  };
  return all;
}

TEST(R128Loudness, AgreesWithLoudgainAndFfmpeg) {
  ScratchDir dir;
  std::vector<std::string> files;
  for (const Material& m : materials())
    files.push_back(makeFile(dir, std::string(m.name) + ".wav", m.rate, m.channels, m.effect));
  const LoudgainResult reference = loudgain(files, false);
  ASSERT_EQ(reference.tracks.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Material& m = materials()[i];
    SCOPED_TRACE(m.name);
    const R128Loudness ours = measured(files[i]);
    const std::optional<double> lufs = r128IntegratedLoudness(ours);
    const FfmpegR128 ff = ffmpegR128(files[i]);
    ASSERT_EQ(lufs.has_value(), m.loud);
    ASSERT_EQ(reference.tracks[i].lufs.has_value(), m.loud);
    if (m.loud) {
      EXPECT_NEAR(*lufs, *reference.tracks[i].lufs, 0.1);
      EXPECT_NEAR(*lufs, ff.lufs, 0.1);
    } else {
      // Nothing above the gates: loudgain says -inf, ffmpeg its floor of -70 LUFS.
      EXPECT_EQ(ff.lufs, -70.0);
    }
    // The same oversampler as loudgain's, whose figure has six decimals.
    if (ours.truePeak > 0.0) {
      EXPECT_NEAR(db(ours.truePeak), db(reference.tracks[i].truePeak), 0.01);
    } else {
      EXPECT_EQ(reference.tracks[i].truePeak, 0.0);
    }
    if (m.peaksCompare && ours.truePeak > 0.0) {
      EXPECT_NEAR(db(ours.truePeak), db(ff.truePeak), 0.1);
    }
    EXPECT_GE(ours.truePeak, ours.samplePeak);
  }
}

TEST(R128Loudness, KeptBlocksGiveLibebur128sOwnTrackAndAlbumLoudness) {
  // Rates whose 100 ms is no whole number of samples too: the blocks must end where the
  // library ends them.
  ScratchDir dir;
  std::vector<std::string> files;
  const int rates[] = {44100, 48000, 11025, 22050, 8000, 96000, 32000};
  for (std::size_t i = 0; i < std::size(rates); ++i)
    files.push_back(makeFile(dir, "t" + std::to_string(i) + ".wav", rates[i], 1 + static_cast<int>(i % 2),
                             {"synth", std::to_string(2 + i % 3) + ".37", "pinknoise", "sine", "200-3000", "tremolo",
                              "1.5", "60", "vol", "0." + std::to_string(i + 1)}));
  const LibraryLoudness library = libraryLoudness(files);
  std::vector<R128Loudness> tracks;
  for (std::size_t i = 0; i < files.size(); ++i) {
    tracks.push_back(measured(files[i]));
    const std::optional<double> lufs = r128IntegratedLoudness(tracks.back());
    ASSERT_TRUE(lufs) << files[i];
    EXPECT_NEAR(*lufs, library.tracks[i], 1e-9) << files[i];
  }
  std::vector<const R128Loudness*> parts;
  for (const R128Loudness& t : tracks) parts.push_back(&t);
  EXPECT_NEAR(*r128IntegratedLoudness(parts), library.album, 1e-9);

  // And loudgain's album of the 44.1 kHz ones agrees.
  const std::vector<std::string> cd = {files[0], files[3]};
  const LoudgainResult reference = loudgain(cd, true);
  ASSERT_TRUE(reference.album && reference.album->lufs);
  EXPECT_NEAR(*r128IntegratedLoudness({&tracks[0], &tracks[3]}), *reference.album->lufs, 0.1);
  EXPECT_NEAR(db(std::max(tracks[0].truePeak, tracks[3].truePeak)), db(reference.album->truePeak), 0.01);
}

TEST(R128Loudness, TruePeakFindsTheCrestBetweenTheSamples) {
  // 3675 Hz at 44.1 kHz is 12 samples a cycle; shifted by a 24th of a cycle the samples sit
  // 15 degrees off the crests: the largest sample is cos(15°) of the amplitude, 0.30 dB under it.
  ScratchDir dir;
  const std::string file =
      makeFile(dir, "between.wav", 44100, 1, {"synth", "2", "sine", "3675", "0", "4.1666667", "vol", "0.5"});
  const R128Loudness r = measured(file);
  EXPECT_NEAR(db(r.samplePeak), db(0.5 * std::cos(std::numbers::pi / 12)), 0.02);
  EXPECT_NEAR(db(r.truePeak), db(0.5), 0.05);
  EXPECT_NEAR(db(r.truePeak), db(ffmpegR128(file).truePeak), 0.1);
}

TEST(R128Loudness, FilesMeasuredSideBySideGiveWhatEachGivesAlone) {
  ScratchDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i)
    files.push_back(makeFile(dir, "t" + std::to_string(i) + ".wav", i % 2 ? 48000 : 44100, 1 + i % 2,
                             {"synth", "2", "pinknoise", "vol", "0." + std::to_string(i + 1)}));
  const std::vector<FileLoudness> together = measureFiles(files, LoudnessStandard::EbuR128, 4);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const R128Loudness alone = measured(files[i]);
    ASSERT_TRUE(together[i].r128) << together[i].problem;
    EXPECT_EQ(together[i].r128->blockEnergies, alone.blockEnergies);
    EXPECT_EQ(together[i].r128->truePeak, alone.truePeak);
  }
}

TEST(R128Loudness, RatesReplayGain1CannotMeasureAreMeasured) {
  ScratchDir dir;
  const std::string odd = makeFile(dir, "88k.wav", 88200, 2, {"synth", "2", "pinknoise", "vol", "0.2"});
  EXPECT_FALSE(measureWavFile(odd).ok);
  const std::optional<double> lufs = r128IntegratedLoudness(measured(odd));
  ASSERT_TRUE(lufs);
  EXPECT_NEAR(*lufs, ffmpegR128(odd).lufs, 0.1);
}

// A record keeps an R128 measurement beside its file; the tool takes it in an R128 run only,
// and a ReplayGain 1 record does not serve an R128 run nor the other way round.
TEST(R128Loudness, KeptMeasurementsServeOnlyTheirOwnStandard) {
  ScratchDir dir;
  const std::string quiet = makeFile(dir, "quiet.wav", 44100, 2, {"synth", "3", "pinknoise", "vol", "0.05"});
  const std::string loud = makeFile(dir, "loud.wav", 44100, 2, {"synth", "3", "pinknoise", "vol", "0.5"});
  const FileLoudness loudR128 = measureWavFile(loud, LoudnessStandard::EbuR128);
  const double loudGain = r128GainDb(*r128IntegratedLoudness(*loudR128.r128));
  const double quietGain = r128GainDb(*r128IntegratedLoudness(measured(quiet)));
  ASSERT_GT(quietGain - loudGain, 15.0);
  const auto trackGain = [&](const std::vector<std::string>& options) {
    std::vector<std::string> argv = {WAVEGAIN_EXE, "-r"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(quiet);
    std::string out;
    EXPECT_EQ(test::run(argv, &out), 0) << out;
    const std::size_t at = out.find("Recommended Track Gain:");
    return at == std::string::npos ? NAN : std::stod(out.substr(at + 23));
  };

  // The loud file's R128 measurement kept for the quiet file is believed in an R128 run.
  ASSERT_TRUE(writeLoudnessRecord(quiet, loudR128));
  const std::optional<FileLoudness> kept = readLoudnessRecord(quiet);
  ASSERT_TRUE(kept && kept->has(LoudnessStandard::EbuR128));
  EXPECT_EQ(kept->r128->blockEnergies, loudR128.r128->blockEnergies);
  EXPECT_NEAR(trackGain({"-e"}), loudGain, 0.006);
  // A ReplayGain 1 run does not take it: it measures the quiet file.
  EXPECT_NEAR(trackGain({}), *measureWavFile(quiet).histogram.gainDb(), 0.006);
  // A ReplayGain 1 record does not serve an R128 run.
  ASSERT_TRUE(writeLoudnessRecord(quiet, measureWavFile(loud)));
  EXPECT_NEAR(trackGain({"-e"}), quietGain, 0.006);
  EXPECT_NEAR(trackGain({}), *measureWavFile(loud).histogram.gainDb(), 0.006);
}

}  // namespace
}  // namespace scorch
