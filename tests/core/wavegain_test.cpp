// The wavegain program as the burn runs it: real WAV files made by sox, the expected gains
// worked out with libreplaygain itself and cross-checked with ffmpeg's replaygain filter;
// by EBU R128 against loudgain, with the true-peak ceiling, and with gains given in a list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <replaygain/gain_analysis.h>
}

#include "readers/bytesource.h"
#include "tests/support/testsupport.h"
#include "tools/model/gainstage.h"
#include "tools/model/loudness.h"
#include "tools/model/wavpcm.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::run;
using test::ScratchDir;
using test::writeFile;

const std::string kWaveGain = WAVEGAIN_EXE;

struct Pcm {
  WavPcmLayout layout;
  std::vector<std::int16_t> samples;
};

Pcm pcmOf(const std::string& path) {
  Pcm p;
  const auto source = FileSource::open(path);
  if (!source) {
    ADD_FAILURE() << "cannot open " << path;
    return p;
  }
  const WavPcmResult r = readWavPcmLayout(*source);
  if (!r.ok) {
    ADD_FAILURE() << path << ": " << r.problem;
    return p;
  }
  p.layout = r.layout;
  p.samples.resize(r.layout.frameCount * r.layout.channels);
  EXPECT_TRUE(source->readExact(r.layout.dataOffset, p.samples.data(), p.samples.size() * 2));
  return p;
}

// What libreplaygain itself says: the gain is the reference 64.82 dB minus its result.
double libraryGain(const std::vector<std::string>& paths, bool album) {
  double level = 0.0;
  bool first = true;
  for (const std::string& path : paths) {
    const Pcm p = pcmOf(path);
    if (first) {
      EXPECT_EQ(gain_init_analysis(p.layout.sampleRate), INIT_GAIN_ANALYSIS_OK);
    }
    first = false;
    const std::size_t frames = p.layout.frameCount;
    std::vector<double> left(frames), right(frames);
    for (std::size_t f = 0; f < frames; ++f) {
      left[f] = p.samples[f * p.layout.channels];
      right[f] = p.samples[f * p.layout.channels + p.layout.channels - 1];
    }
    gain_analyze_samples(left.data(), p.layout.channels == 2 ? right.data() : nullptr, frames, p.layout.channels);
    level = gain_get_title();
  }
  if (album) level = gain_get_album();
  return 64.82 - level;
}

// The largest sample magnitude as a fraction of 32768.
double pcmPeak(const Pcm& p) {
  int peak = 0;
  for (const std::int16_t s : p.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32768.0;
}

double rmsDb(const std::vector<std::int16_t>& samples) {
  double sum = 0.0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

void sox(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sox"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  ASSERT_EQ(run(argv, &out), 0) << out;
}

struct Result {
  int status = -1;
  std::string output;
};

Result waveGain(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kWaveGain};
  argv.insert(argv.end(), args.begin(), args.end());
  Result r;
  r.status = run(argv, &r.output);
  return r;
}

// The number on the output line that starts with `start` and names `name`.
double gainOnLine(const std::string& output, const std::string& start, const std::string& name) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(start, 0) != 0) continue;
    const std::size_t at = line.find(" " + name);
    if (at == std::string::npos) continue;
    const std::size_t end = at + 1 + name.size();
    if (end != line.size() && line[end] != ' ') continue;
    return std::stod(line.substr(start.size()));
  }
  ADD_FAILURE() << "no line \"" << start << "... " << name << "\" in:\n" << output;
  return NAN;
}

std::string lastLine(const std::string& output) {
  std::string text = output;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// No ".name.wavegain-PID-RANDOM" left behind.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".wavegain-") != std::string::npos) found.push_back(e.path().string());
  return found;
}

double ffmpegTrackGain(const std::string& path) {
  std::string out;
  EXPECT_EQ(run({"ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "replaygain", "-f", "null", "-"}, &out), 0);
  std::smatch m;
  const std::regex pattern("track_gain = ([-+0-9.]+) dB");
  if (!std::regex_search(out, m, pattern)) {
    ADD_FAILURE() << out;
    return NAN;
  }
  return std::stod(m[1].str());
}

TEST(WaveGainProgram, KnownSignalsGetTheGainsLibreplaygainAndFfmpegGive) {
  ScratchDir dir;
  const std::string pink = dir.file("01_pink.wav"), sine = dir.file("02_sine.wav"), mono = dir.file("03_mono48.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", pink, "synth", "20", "pinknoise", "vol", "0.25"});
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", sine, "synth", "20", "sine", "1000", "vol", "0.3"});
  sox({"-n", "-r", "48000", "-b", "16", "-c", "1", mono, "synth", "20", "pinknoise", "vol", "0.1"});
  const std::vector<std::string> files = {pink, sine, mono};

  const Result track = waveGain({"-r", pink, sine, mono});
  EXPECT_EQ(track.status, 0) << track.output;
  for (const std::string& f : files) {
    const std::string name = fs::path(f).filename().string();
    const double expected = libraryGain({f}, false);
    EXPECT_NEAR(gainOnLine(track.output, "Recommended Track Gain:", name), expected, 0.05) << name;
    // The independent measurement agrees with the reading of the library's result. (ffmpeg's
    // filter measures a mono file as one channel beside a silent one, 3 dB quieter than
    // ReplayGain's two equal channels, so the cross-check takes the stereo files.)
    if (f != mono) {
      EXPECT_NEAR(expected, ffmpegTrackGain(f), 0.05) << name;
    }
  }
  // Pink noise at a quarter of full scale sits near +8.7 dB.
  EXPECT_NEAR(gainOnLine(track.output, "Recommended Track Gain:", "01_pink.wav"), 8.7, 0.15);

  const Result album = waveGain({"-a", pink, sine});
  EXPECT_EQ(album.status, 0) << album.output;
  const double albumGain = libraryGain({pink, sine}, true);
  EXPECT_NEAR(gainOnLine(album.output, "Recommended Album Gain:", "01_pink.wav"), albumGain, 0.05);
  EXPECT_NEAR(gainOnLine(album.output, "Recommended Album Gain:", "02_sine.wav"), albumGain, 0.05);
  EXPECT_NE(lastLine(album.output).find("WaveGain analysis completed"), std::string::npos) << album.output;
}

TEST(WaveGainProgram, TrackModeGivesEachFileItsOwnGain) {
  ScratchDir dir;
  const std::string quiet = dir.file("quiet.wav"), loud = dir.file("loud.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", quiet, "synth", "10", "pinknoise", "vol", "0.05"});
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", loud, "synth", "10", "pinknoise", "vol", "0.3"});
  const double quietBefore = rmsDb(pcmOf(quiet).samples), loudBefore = rmsDb(pcmOf(loud).samples);

  const Result r = waveGain({"-r", "-y", "-d", "3", quiet, loud});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(lastLine(r.output), "WaveGain processing completed: 2 files.");
  const double quietGain = gainOnLine(r.output, "WaveGain applied", "quiet.wav");
  const double loudGain = gainOnLine(r.output, "WaveGain applied", "loud.wav");
  EXPECT_GT(quietGain - loudGain, 14.0);  // 0.05 against 0.3 is 15.6 dB
  EXPECT_NEAR(rmsDb(pcmOf(quiet).samples) - quietBefore, quietGain, 0.05);
  EXPECT_NEAR(rmsDb(pcmOf(loud).samples) - loudBefore, loudGain, 0.05);
  // Measured again, both now sit at the reference.
  const Result again = waveGain({"-r", quiet, loud});
  EXPECT_NEAR(gainOnLine(again.output, "Recommended Track Gain:", "quiet.wav"), 0.0, 0.05);
  EXPECT_NEAR(gainOnLine(again.output, "Recommended Track Gain:", "loud.wav"), 0.0, 0.05);
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(WaveGainProgram, AlbumModeMovesEveryFileByTheSameGain) {
  ScratchDir dir;
  std::vector<std::string> files;
  std::vector<double> before;
  const char* volumes[] = {"0.05", "0.12", "0.2"};
  for (int i = 0; i < 3; ++i) {
    files.push_back(dir.file("0" + std::to_string(i + 1) + "_t.wav"));
    sox({"-n", "-r", "44100", "-b", "16", "-c", "2", files.back(), "synth", "8", "pinknoise", "vol", volumes[i]});
    before.push_back(rmsDb(pcmOf(files.back()).samples));
  }
  const double expected = libraryGain(files, true);
  std::vector<std::string> args = {"-a", "-y", "-d", "1", "-g", "-1.5"};
  args.insert(args.end(), files.begin(), files.end());
  const Result r = waveGain(args);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = fs::path(files[i]).filename().string();
    EXPECT_NEAR(gainOnLine(r.output, "Recommended Album Gain:", name), expected, 0.05);
    EXPECT_NEAR(gainOnLine(r.output, "WaveGain applied", name), expected - 1.5, 0.05);
    EXPECT_NEAR(rmsDb(pcmOf(files[i]).samples) - before[i], expected - 1.5, 0.05) << name;
  }
  EXPECT_NE(lastLine(r.output).find("WaveGain processing completed: 3 files, album gain"), std::string::npos);
}

TEST(WaveGainProgram, AFileNamedTwiceGetsItsGainOnce) {
  ScratchDir dir;
  const std::string file = dir.file("song.wav"), link = dir.file("link.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", file, "synth", "4", "pinknoise", "vol", "0.05"});
  fs::create_symlink(file, link);
  const double before = rmsDb(pcmOf(file).samples);
  for (const char* mode : {"-a", "-r"}) {
    SCOPED_TRACE(mode);
    const Result r = waveGain({mode, "-y", file, dir.path() + "/./song.wav", link});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("WaveGain: song.wav is named more than once; it is processed once."), std::string::npos);
    EXPECT_NE(r.output.find("WaveGain: link.wav is named more than once"), std::string::npos);
    EXPECT_EQ(lastLine(r.output).rfind("WaveGain processing completed: 1 file", 0), 0u) << r.output;
  }
  // The first run brought it to the reference; the second found almost nothing to do.
  const Result again = waveGain({"-r", file});
  EXPECT_NEAR(gainOnLine(again.output, "Recommended Track Gain:", "song.wav"), 0.0, 0.05);
  EXPECT_GT(rmsDb(pcmOf(file).samples) - before, 10.0);
  EXPECT_TRUE(fs::is_symlink(link));
}

// A sox file with a chunk before the samples and a LIST chunk after them.
std::string withExtraChunks(const std::string& soxFile) {
  const std::string bytes = readFile(soxFile);
  MemorySource source(bytes);
  const WavPcmResult r = readWavPcmLayout(source);
  EXPECT_TRUE(r.ok);
  const std::size_t dataHeader = static_cast<std::size_t>(r.layout.dataOffset) - 8;
  std::string out = bytes.substr(0, dataHeader);
  out += std::string(
      "junk\x05\x00\x00\x00"
      "abcde\x00",
      14);
  out += bytes.substr(dataHeader);
  if (out.size() % 2) out += '\0';
  out += std::string("LIST\x10\x00\x00\x00INFOINAM\x04\x00\x00\x00Song", 24);
  const std::uint32_t riffSize = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(riffSize >> (8 * i));
  return out;
}

TEST(WaveGainProgram, ApplyingChangesOnlyTheSamplesAndAnalysisChangesNothing) {
  ScratchDir dir;
  const std::string made = dir.file("made.wav"), file = dir.file("song.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", made, "synth", "5", "pinknoise", "vol", "0.2"});
  writeFile(file, withExtraChunks(made));
  const std::string before = readFile(file);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);

  const Result look = waveGain({"-a", "-d", "3", file});
  EXPECT_EQ(look.status, 0) << look.output;
  EXPECT_EQ(readFile(file), before);
  struct stat again {};
  ASSERT_EQ(::stat(file.c_str(), &again), 0);
  EXPECT_EQ(again.st_mtim.tv_sec, st.st_mtim.tv_sec);
  EXPECT_EQ(again.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
  EXPECT_NE(look.output.find("WaveGain would apply"), std::string::npos) << look.output;

  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const Result r = waveGain({"-a", "-y", "-d", "3", "-g", "1.0", file});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string after = readFile(file);
  ASSERT_EQ(after.size(), before.size());
  MemorySource source(before);
  const WavPcmLayout l = readWavPcmLayout(source).layout;
  const std::size_t dataStart = static_cast<std::size_t>(l.dataOffset);
  const std::size_t dataEnd = dataStart + static_cast<std::size_t>(l.dataBytes());
  EXPECT_EQ(after.substr(0, dataStart), before.substr(0, dataStart));
  EXPECT_EQ(after.substr(dataEnd), before.substr(dataEnd));
  EXPECT_NE(after.substr(dataStart, dataEnd - dataStart), before.substr(dataStart, dataEnd - dataStart));
  EXPECT_NE(after.find("INFOINAM"), std::string::npos);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(WaveGainProgram, LongFileIsRewrittenExactlyAcrossItsSegments) {
  // Longer than one segment of work (2^22 frames), plain rounding: every sample must be
  // exactly its old value times the gain, rounded, whichever thread did it.
  ScratchDir dir;
  const std::string file = dir.file("long.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "1", file, "synth", "100", "pinknoise", "vol", "0.1"});
  const Pcm before = pcmOf(file);
  ASSERT_GT(before.layout.frameCount, std::uint64_t{1} << 22);
  const Result r = waveGain({"-r", "-y", file});
  ASSERT_EQ(r.status, 0) << r.output;
  const double factor = std::pow(10.0, gainOnLine(r.output, "WaveGain applied", "long.wav") / 20.0);
  const Pcm after = pcmOf(file);
  ASSERT_EQ(after.samples.size(), before.samples.size());
  std::size_t off = 0;
  for (std::size_t i = 0; i < before.samples.size(); ++i)
    if (std::abs(after.samples[i] - before.samples[i] * factor) > 0.5 + 0.005 * std::abs(before.samples[i])) ++off;
  EXPECT_EQ(off, 0u);
}

TEST(WaveGainProgram, PeaksStayInsideFullScaleWithClippingPreventionAndWithTheLimiter) {
  ScratchDir dir;
  const std::string quiet = dir.file("quiet.wav"), burst = dir.file("burst.wav"), made = dir.file("made.wav");
  // Quiet music with one loud tone burst: ReplayGain asks for far more gain than the burst
  // allows.
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", quiet, "synth", "5", "pinknoise", "vol", "0.05"});
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", burst, "synth", "0.3", "sine", "300", "vol", "0.9"});
  sox({quiet, burst, quiet, made});
  const Pcm original = pcmOf(made);
  for (const bool limiter : {false, true}) {
    for (const char* dither : {"", "4"}) {
      SCOPED_TRACE(std::string(limiter ? "limiter" : "prevention") + " dither " + dither);
      const std::string file = dir.file("loud.wav");
      fs::copy_file(made, file, fs::copy_options::overwrite_existing);
      std::vector<std::string> args = {"-r", "-y", "-g", "3"};
      if (*dither) args.insert(args.end(), {"-d", dither});
      if (limiter) args.push_back("-t");
      args.push_back(file);
      const Result r = waveGain(args);
      ASSERT_EQ(r.status, 0) << r.output;
      EXPECT_NE(r.output.find(limiter ? "limiter bends the peaks" : "lowered to keep the peak"), std::string::npos)
          << r.output;
      const double wanted = gainOnLine(r.output, "Recommended Track Gain:", "loud.wav") + 3.0;
      const double applied = gainOnLine(r.output, "WaveGain applied", "loud.wav");
      EXPECT_GT(wanted, 10.0);
      if (limiter) {
        EXPECT_NEAR(applied, wanted, 0.01);
      } else {
        EXPECT_LT(applied, 1.0);
      }
      const double factor = std::pow(10.0, applied / 20.0);
      const Pcm after = pcmOf(file);
      ASSERT_EQ(after.samples.size(), original.samples.size());
      int peak = 0;
      for (std::size_t i = 0; i < after.samples.size(); ++i) {
        const int in = original.samples[i], out = after.samples[i];
        peak = std::max(peak, std::abs(out));
        // A wrapped sample would flip its sign.
        if (std::abs(in) > 64) {
          ASSERT_EQ(in > 0, out > 0) << i;
        }
        // Below the limiter's knee every sample simply got the gain, give or take the shaped
        // noise (at most 7.6 times 1.5 LSB with heavy shaping) and the gain's printed rounding.
        if (std::abs(in * factor) < 16000) {
          ASSERT_NEAR(out, in * factor, 12.0 + 0.001 * std::abs(in * factor)) << i;
        }
      }
      EXPECT_LE(peak, 32767);
      EXPECT_GE(peak, 32000);
    }
  }
}

// Files the tool must leave alone, each with a line naming it.
struct BadInput {
  std::string name;
  std::string expected;  // part of the reason
};

void makeBadInputs(const ScratchDir& dir, const std::string& good) {
  sox({good, "-b", "24", dir.file("24bit.wav")});
  sox({good, "-b", "8", dir.file("8bit.wav")});
  sox({good, "-e", "floating-point", "-b", "32", dir.file("float.wav")});
  sox({good, "-r", "96000", dir.file("96k.wav")});
  writeFile(dir.file("cut.wav"), readFile(good).substr(0, 30));
  writeFile(dir.file("notes.wav"), "These are not samples.\n");
}

TEST(WaveGainProgram, BadInputsAreNamedAndLeftAloneWhileTheOthersAreProcessed) {
  const std::vector<BadInput> bad = {
      {"24bit.wav", "24-bit"},
      {"8bit.wav", "8-bit"},
      {"float.wav", "floating-point"},
      {"96k.wav", "96000 Hz"},
      {"cut.wav", "runs past the end"},
      {"notes.wav", "not a WAV"},
      {"gone.wav", "No such file or directory"},
  };
  for (const char* mode : {"-r", "-a"}) {
    SCOPED_TRACE(mode);
    ScratchDir dir;
    const std::string good = dir.file("good.wav"), second = dir.file("zz_good.wav");
    sox({"-n", "-r", "44100", "-b", "16", "-c", "2", good, "synth", "4", "pinknoise", "vol", "0.1"});
    sox({"-n", "-r", "44100", "-b", "16", "-c", "2", second, "synth", "4", "pinknoise", "vol", "0.1"});
    makeBadInputs(dir, good);
    const std::string goodBefore = readFile(good);
    std::vector<std::string> args = {mode, "-y", "-d", "2", good};
    std::vector<std::string> contents;
    for (const BadInput& b : bad) {
      args.push_back(dir.file(b.name));
      contents.push_back(readFile(dir.file(b.name)));
    }
    args.push_back(second);
    const Result r = waveGain(args);
    EXPECT_EQ(r.status, 1) << r.output;
    for (std::size_t i = 0; i < bad.size(); ++i) {
      SCOPED_TRACE(bad[i].name);
      bool named = false;
      std::istringstream lines(r.output);
      for (std::string line; std::getline(lines, line);)
        if (line.find("WaveGain") != std::string::npos && line.find(bad[i].name) != std::string::npos &&
            line.find(bad[i].expected) != std::string::npos)
          named = true;
      EXPECT_TRUE(named) << r.output;
      EXPECT_EQ(readFile(dir.file(bad[i].name)), contents[i]);
    }
    EXPECT_FALSE(fs::exists(dir.file("gone.wav")));
    EXPECT_NE(readFile(good), goodBefore);
    EXPECT_NE(r.output.find("WaveGain applied"), std::string::npos);
    EXPECT_EQ(lastLine(r.output), "WaveGain finished with errors: 7 of 9 files left unchanged.");
    EXPECT_TRUE(leftovers(dir.path()).empty());
  }
}

TEST(WaveGainProgram, TruncatedSampleDataIsProcessedAsFarAsItGoes) {
  ScratchDir dir;
  const std::string made = dir.file("made.wav"), file = dir.file("short.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", made, "synth", "3", "pinknoise", "vol", "0.1"});
  const std::string whole = readFile(made);
  writeFile(file, whole.substr(0, whole.size() - 1001));  // ends in half a sample frame
  const Result r = waveGain({"-r", "-y", file});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string after = readFile(file);
  ASSERT_EQ(after.size(), whole.size() - 1001);
  EXPECT_EQ(after.substr(0, 44), whole.substr(0, 44));
  EXPECT_EQ(after.substr(after.size() - 3), whole.substr(after.size() - 3, 3));  // the partial frame
}

TEST(WaveGainProgram, UnwritableFileAndFolderAreReportedWithTheSystemsReason) {
  ScratchDir dir;
  const std::string folder = dir.file("locked");
  fs::create_directories(folder);
  const std::string readOnly = dir.file("readonly.wav"), inLocked = folder + "/inside.wav", good = dir.file("ok.wav");
  for (const std::string& f : {readOnly, inLocked, good})
    sox({"-n", "-r", "44100", "-b", "16", "-c", "2", f, "synth", "3", "pinknoise", "vol", "0.1"});
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(good.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(inLocked.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string readOnlyBefore = readFile(readOnly), lockedBefore = readFile(inLocked);

  const bool ok = test::runUnprivileged([&] {
    const Result r = waveGain({"-a", "-y", readOnly, inLocked, good});
    const bool status = r.status == 1;
    const bool readOnlyNamed =
        r.output.find("WaveGain error: readonly.wav: the file cannot be changed: Permission denied") !=
        std::string::npos;
    const bool lockedNamed =
        r.output.find("WaveGain error: inside.wav: cannot write a temporary file beside it: Permission denied") !=
        std::string::npos;
    const bool goodDone = r.output.find("WaveGain applied") != std::string::npos;
    if (!(status && readOnlyNamed && lockedNamed && goodDone)) std::fprintf(stderr, "%s\n", r.output.c_str());
    return status && readOnlyNamed && lockedNamed && goodDone;
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(readFile(readOnly), readOnlyBefore);
  EXPECT_EQ(readFile(inLocked), lockedBefore);
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(leftovers(folder).empty());
  ::chmod(folder.c_str(), 0755);
}

TEST(WaveGainProgram, UsageErrorsAndHelp) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"-a", "-y", "-q", "x.wav"}, "WaveGain usage error: unknown option -q"},
      {{"-a", "-y", "-d", "7", "x.wav"}, "WaveGain usage error: option -d"},
      {{"-r", "-y", "-g", "loud", "x.wav"}, "WaveGain usage error: option -g"},
      {{"-r", "-y"}, "WaveGain usage error: no WAV files given"},
      {{"-r", "-y", "-c", "1", "x.wav"}, "WaveGain usage error: option -c 1 is outside -20 .. 0 dBTP"},
      {{"-r", "-y", "-e", "-l"}, "WaveGain usage error: option -l needs a value"},
  };
  for (const auto& [args, expected] : table) {
    const Result r = waveGain(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
  }
  const Result help = waveGain({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: wavegain"), std::string::npos);
}

TEST(WaveGainProgram, SameFileSameDitherFromRunToRun) {
  ScratchDir dir;
  const std::string made = dir.file("made.wav"), a = dir.file("one/song.wav"), b = dir.file("two/song.wav");
  sox({"-n", "-r", "44100", "-b", "16", "-c", "2", made, "synth", "3", "pinknoise", "vol", "0.1"});
  fs::create_directories(dir.file("one"));
  fs::create_directories(dir.file("two"));
  fs::copy_file(made, a);
  fs::copy_file(made, b);
  ASSERT_EQ(waveGain({"-r", "-y", "-d", "4", a}).status, 0);
  ASSERT_EQ(waveGain({"-r", "-y", "-d", "4", b}).status, 0);
  EXPECT_EQ(readFile(a), readFile(b));
  EXPECT_NE(readFile(a), readFile(made));
}

// --- EBU R128, the true-peak ceiling and given gains -----------------------------------------

// The integrated loudness of a file as the tool's own R128 measurement sees it.
R128Loudness r128Of(const std::string& path) {
  const FileLoudness m = measureWavFile(path, LoudnessStandard::EbuR128);
  EXPECT_TRUE(m.r128) << path << ": " << m.problem;
  return m.r128.value_or(R128Loudness{});
}

double lufsOf(const std::string& path) { return r128IntegratedLoudness(r128Of(path)).value_or(NAN); }

// loudgain's loudness of each file and, last, of the album.
std::vector<double> loudgainLufs(const std::vector<std::string>& files) {
  std::vector<std::string> argv = {"loudgain", "-q", "-O", "-a"};
  argv.insert(argv.end(), files.begin(), files.end());
  std::string out, err;
  EXPECT_EQ(test::runSplit(argv, &out, &err), 0) << err;
  std::vector<double> lufs;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) lufs.push_back(std::stod(line.substr(tab + 1)));
  }
  EXPECT_EQ(lufs.size(), files.size() + 1) << out;
  return lufs;
}

void soxRepeatable(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"-R"};
  argv.insert(argv.end(), args.begin(), args.end());
  sox(argv);
}

TEST(WaveGainProgram, R128GainsBringTracksAndAlbumsToMinus18Lufs) {
  ScratchDir dir;
  const std::vector<std::string> files = {dir.file("01_quiet.wav"), dir.file("02_loud.wav"), dir.file("03_mono.wav")};
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", files[0], "synth", "5", "pinknoise", "vol", "0.05"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", files[1], "synth", "5", "pinknoise", "sine", "300-900",
                 "vol", "0.2"});
  soxRepeatable({"-n", "-r", "48000", "-b", "16", "-c", "1", files[2], "synth", "5", "pinknoise", "vol", "0.1"});
  const std::vector<double> reference = loudgainLufs(files);
  ASSERT_EQ(reference.size(), 4u);
  const std::string copies = dir.file("album");
  fs::create_directories(copies);
  std::vector<std::string> albumFiles;
  std::vector<double> before;
  for (const std::string& f : files) {
    albumFiles.push_back(copies + "/" + fs::path(f).filename().string());
    fs::copy_file(f, albumFiles.back());
    before.push_back(rmsDb(pcmOf(f).samples));
  }

  std::vector<std::string> args = {"-r", "-y", "-e"};
  args.insert(args.end(), files.begin(), files.end());
  const Result track = waveGain(args);
  ASSERT_EQ(track.status, 0) << track.output;
  EXPECT_EQ(lastLine(track.output), "WaveGain processing completed: 3 files.");
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = fs::path(files[i]).filename().string();
    SCOPED_TRACE(name);
    const double recommended = gainOnLine(track.output, "Recommended Track Gain:", name);
    EXPECT_NEAR(recommended, -18.0 - reference[i], 0.1);
    EXPECT_NE(track.output.find(name + " (EBU R128: "), std::string::npos) << track.output;
    const double applied = gainOnLine(track.output, "WaveGain applied", name);
    EXPECT_NEAR(applied, recommended, 0.006);
    // The samples moved by the gain, and the file now measures at the reference.
    EXPECT_NEAR(rmsDb(pcmOf(files[i]).samples) - before[i], applied, 0.01);
    EXPECT_NEAR(lufsOf(files[i]), -18.0, 0.01);
  }

  args = {"-a", "-y", "-e"};
  args.insert(args.end(), albumFiles.begin(), albumFiles.end());
  const Result album = waveGain(args);
  ASSERT_EQ(album.status, 0) << album.output;
  const double albumGain = gainOnLine(album.output, "Recommended Album Gain:", "01_quiet.wav");
  EXPECT_NEAR(albumGain, -18.0 - reference[3], 0.1);
  EXPECT_NE(album.output.find("01_quiet.wav (EBU R128: album "), std::string::npos) << album.output;
  for (std::size_t i = 0; i < albumFiles.size(); ++i) {
    const std::string name = fs::path(albumFiles[i]).filename().string();
    EXPECT_NEAR(gainOnLine(album.output, "Recommended Album Gain:", name), albumGain, 1e-9) << name;
    EXPECT_NEAR(gainOnLine(album.output, "WaveGain applied", name), albumGain, 0.006) << name;
    EXPECT_NEAR(rmsDb(pcmOf(albumFiles[i]).samples) - before[i], albumGain, 0.01) << name;
  }
  EXPECT_EQ(lastLine(album.output).rfind("WaveGain processing completed: 3 files, album gain", 0), 0u);
}

TEST(WaveGainProgram, TheTruePeakStaysUnderTheCeilingUnlessTheLimiterIsChosen) {
  ScratchDir dir;
  // Quiet noise with a burst whose crests fall between the samples: R128 asks for far more
  // gain than the burst's true peak allows.
  const std::string quiet = dir.file("quiet.wav"), burst = dir.file("burst.wav"), made = dir.file("made.wav");
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", quiet, "synth", "4", "pinknoise", "vol", "0.05"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", burst, "synth", "0.01", "sine", "3675", "0", "4.1666667",
                 "vol", "0.6"});
  sox({quiet, burst, quiet, made});
  const R128Loudness original = r128Of(made);
  ASSERT_GT(original.truePeak, original.samplePeak * 1.03);
  struct Case {
    std::vector<std::string> options;
    const char* note;
    double ceilingDb;  // the true peak after, at most; NAN: the gain stands
  };
  const std::vector<Case> table = {
      {{"-e"}, " (lowered to keep the true peak below -1.0 dBTP)", -1.0},
      {{"-e", "-c", "-3"}, " (lowered to keep the true peak below -3.0 dBTP)", -3.0},
      {{"-e", "-c", "0", "-d", "4"}, " (lowered to keep the true peak below 0.0 dBTP)", 0.0},
      {{"-e", "-t"}, " (limiter bends the peaks)", NAN},
      // ReplayGain 1 knows sample peaks only: the ceiling does not apply to what it measures.
      {{"-c", "-3"}, " (lowered to keep the peak below full scale)", NAN},
  };
  for (const Case& c : table) {
    std::string shown;
    for (const std::string& o : c.options) shown += o + " ";
    SCOPED_TRACE(shown);
    const std::string file = dir.file("loud.wav");
    fs::copy_file(made, file, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"-r", "-y"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file);
    const Result r = waveGain(args);
    ASSERT_EQ(r.status, 0) << r.output;
    const double recommended = gainOnLine(r.output, "Recommended Track Gain:", "loud.wav");
    const double applied = gainOnLine(r.output, "WaveGain applied", "loud.wav");
    EXPECT_NE(r.output.find("loud.wav" + std::string(c.note)), std::string::npos) << r.output;
    const R128Loudness after = r128Of(file);
    if (!std::isnan(c.ceilingDb)) {
      EXPECT_GT(recommended, applied + 3.0);
      // Just under the ceiling: lowered as far as needed and no further (the rounding to
      // 16 bits and the dither move the peak by a few hundredths).
      EXPECT_LE(factorToDb(after.truePeak), c.ceilingDb + 0.02);
      EXPECT_GE(factorToDb(after.truePeak), c.ceilingDb - 0.05);
      EXPECT_NEAR(applied, c.ceilingDb - factorToDb(original.truePeak), 0.006);
    } else if (c.options[0] == "-e") {
      EXPECT_NEAR(applied, recommended, 0.006);
      EXPECT_LE(after.samplePeak, 32767.0 / 32768.0);
      EXPECT_GT(after.samplePeak, 0.97);
    } else {
      EXPECT_NEAR(applied, factorToDb(kFullScale / pcmPeak(pcmOf(made))), 0.006);
    }
  }
}

TEST(WaveGainProgram, GivenGainsAreAppliedAsGivenAndMeasureNothing) {
  ScratchDir dir;
  const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), c = dir.file("c.wav"), notes = dir.file("notes.wav");
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", a, "synth", "3", "pinknoise", "vol", "0.1"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", b, "synth", "3", "pinknoise", "vol", "0.2"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", c, "synth", "3", "pinknoise", "vol", "0.3"});
  writeFile(notes, "These are not samples.\n");
  const std::string made = dir.file("made");
  fs::create_directories(made);
  for (const std::string& f : {a, b, c}) fs::copy_file(f, made + "/" + fs::path(f).filename().string());
  const auto fresh = [&] {
    for (const std::string& f : {a, b, c})
      fs::copy_file(made + "/" + fs::path(f).filename().string(), f, fs::copy_options::overwrite_existing);
  };
  const double peakB = pcmPeak(pcmOf(b));
  const std::string list = dir.file("gains.txt");

  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string list;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> lines;  // a line's start and a part after it
    std::vector<std::pair<std::string, double>> applied;     // file, gain in the samples
    int status;
  };
  const std::string tp = " (lowered to keep the true peak below -1.0 dBTP)";
  const std::vector<Case> table = {
      {"track gains given and one measured",
       {"-r", "-y", "-e"},
       "# from the tags\ntrack -3.5 0.5 " + a + "\ntrack 2.25 - " + b + "\n",
       {a, b, c},
       {{"Recommended Track Gain:  -3.50 dB  a.wav", " (given)"},
        {"Recommended Track Gain:  +2.25 dB  b.wav", " (given)"},
        {"Recommended Track Gain: ", "c.wav (EBU R128: "},
        {"WaveGain processing completed: 3 files.", ""}},
       {{a, -3.5}, {b, 2.25}, {c, NAN}},
       0},
      {"a given peak under the true-peak ceiling",
       {"-r", "-y"},
       "track +6 0.9 " + a + "\n",
       {a},
       {{"WaveGain applied -0.08 dB to a.wav", tp}},
       {{a, factorToDb(std::pow(10.0, -0.05) / 0.9)}},
       0},
      {"no peak given: the file's sample peak is read",
       {"-r", "-y", "-c", "-6"},
       "track +30 - " + b + "\n",
       {b},
       {{"WaveGain applied", "b.wav (lowered to keep the peak below full scale)"}},
       {{b, factorToDb(kFullScale / peakB)}},
       0},
      {"the album's gain given",
       {"-a", "-y", "-e"},
       "album -4 0.7\ntrack -9 - " + a + "\n",
       {a, b},
       {{"Recommended Album Gain:  -4.00 dB  a.wav", " (given)"},
        {"Recommended Album Gain:  -4.00 dB  b.wav", " (given)"},
        {"WaveGain processing completed: 2 files, album gain -4.00 dB applied.", ""}},
       {{a, -4.0}, {b, -4.0}},
       0},
      {"track gains alone do not make an album's: it is measured",
       {"-a", "-e"},
       "track -3 1 " + a + "\ntrack -3 1 " + b + "\n",
       {a, b},
       {{"Recommended Album Gain: ", "a.wav (EBU R128: album "},
        {"WaveGain analysis completed: 2 files measured, none changed.", ""}},
       {},
       0},
      {"a file given with its peak is not read at all",
       {"-r"},
       "track -1 0.8 " + notes + "\n",
       {notes},
       {{"Recommended Track Gain:  -1.00 dB  notes.wav", " (given)"},
        {"WaveGain would apply -1.00 dB to notes.wav", ""},
        {"WaveGain analysis completed: 1 file, 1 with given gains, none changed.", ""}},
       {},
       0},
      {"a listed file that is not among the files",
       {"-r", "-y"},
       "track -1 0.8 " + dir.file("elsewhere.wav") + "\ntrack -2 0.5 " + dir.path() + "/./a.wav\n",
       {a},
       {{"WaveGain: the gain list names " + dir.file("elsewhere.wav"),
         ", which is not among the files; its gain is "
         "not used."},
        {"WaveGain applied -2.00 dB to a.wav", ""}},
       {{a, -2.0}},
       0},
      {"a damaged list changes nothing",
       {"-r", "-y"},
       "track -1 0.8 " + a + "\ntrack -1 loud " + b + "\n",
       {a, b},
       {{"WaveGain usage error: the gain list " + list + ", line 2: the peak \"loud\"", ""}},
       {{a, 0.0}, {b, 0.0}},
       2},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(k.what);
    fresh();
    std::vector<double> before;
    for (const auto& [file, gain] : k.applied) before.push_back(rmsDb(pcmOf(file).samples));
    writeFile(list, k.list);
    std::vector<std::string> args = k.options;
    args.insert(args.end(), {"-l", list});
    args.insert(args.end(), k.files.begin(), k.files.end());
    const Result r = waveGain(args);
    EXPECT_EQ(r.status, k.status) << r.output;
    for (const auto& [start, part] : k.lines) {
      bool found = false;
      std::istringstream lines(r.output);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0 && line.find(part, start.size()) != std::string::npos) found = true;
      EXPECT_TRUE(found) << start << "..." << part << " in:\n" << r.output;
    }
    for (std::size_t i = 0; i < k.applied.size(); ++i) {
      const auto& [file, gain] = k.applied[i];
      if (!std::isnan(gain)) {
        EXPECT_NEAR(rmsDb(pcmOf(file).samples) - before[i], gain, 0.01) << file;
      }
    }
  }
  // A list that cannot be read is a wrong command line too.
  const Result missing = waveGain({"-r", "-y", "-l", dir.file("nothing.txt"), a});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.output.find("WaveGain usage error: cannot read the gain list " + dir.file("nothing.txt") +
                                ": No such file or directory"),
            std::string::npos)
      << missing.output;
}

TEST(WaveGainProgram, R128LeavesSilenceAloneAndNamesFilesTooShortToMeasure) {
  ScratchDir dir;
  const std::string silence = dir.file("silence.wav"), shortFile = dir.file("short.wav"), pink = dir.file("pink.wav");
  sox({"-D", "-n", "-r", "44100", "-b", "16", "-c", "2", silence, "synth", "2", "sine", "1000", "vol", "0"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", shortFile, "synth", "0.3", "pinknoise", "vol", "0.1"});
  soxRepeatable({"-n", "-r", "44100", "-b", "16", "-c", "2", pink, "synth", "2", "pinknoise", "vol", "0.1"});
  const std::string silenceBefore = readFile(silence), shortBefore = readFile(shortFile), pinkBefore = readFile(pink);

  const Result track = waveGain({"-r", "-y", "-e", "-d", "3", silence, shortFile, pink});
  EXPECT_EQ(track.status, 1) << track.output;
  EXPECT_NE(track.output.find("WaveGain left silence.wav as it is: nothing in it is louder than -70 LUFS"),
            std::string::npos)
      << track.output;
  EXPECT_NE(track.output.find(
                "WaveGain error: short.wav: too short to measure (EBU R128 needs at least 0.4 s), left unchanged."),
            std::string::npos)
      << track.output;
  EXPECT_EQ(lastLine(track.output), "WaveGain finished with errors: 1 of 3 files left unchanged.");
  EXPECT_TRUE(readFile(silence) == silenceBefore);
  EXPECT_TRUE(readFile(shortFile) == shortBefore);

  // In an album they take the album's gain, which the long file decides.
  writeFile(pink, pinkBefore);
  const Result album = waveGain({"-a", "-y", "-e", silence, shortFile, pink});
  EXPECT_EQ(album.status, 0) << album.output;
  const double gain = gainOnLine(album.output, "Recommended Album Gain:", "pink.wav");
  EXPECT_NEAR(gainOnLine(album.output, "Recommended Album Gain:", "short.wav"), gain, 1e-9);
  EXPECT_GT(gain, 5.0);
  EXPECT_TRUE(readFile(shortFile) != shortBefore);
  // Nothing but silence: each file is left as it is.
  const Result quiet = waveGain({"-a", "-y", "-e", silence});
  EXPECT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_NE(quiet.output.find("WaveGain left silence.wav as it is: nothing in it is louder than -70 LUFS"),
            std::string::npos);
}

}  // namespace
}  // namespace scorch
