// SPDX-License-Identifier: GPL-2.0-or-later
// ReplayGain as taggers store it: the values read from files tagged by the real taggers
// (metaflac, vorbisgain, wvgain, mp3gain, loudgain; Opus R128 tags written with mutagen),
// and burns that take them: nothing measured, the gain the tags give applied to the audio
// the decoder gave, and tracks without tags measured beside those with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/core/burnsettings.h"
#include "burn/core/burnjob.h"
#include "burn/model/cdaudio.h"
#include "settings/model/settings.h"
#include "tests/core/eventloop.h"
#include "tests/support/disctest.h"
#include "tests/support/fakecdrdao.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

// The four values as mutagen reads them from the tag of `kind` (vorbis, ape, id3, mp4, r128),
// each "-" when missing; gains in dB, an R128 gain as the ReplayGain gain it stands for.
ReplayGainTags expectedTags(const std::string& file, const std::string& kind) {
  // put() upper-cases names and keeps the first value, so a tag spelled in lower case is found and
  // a later duplicate is ignored. An MP4 key is split at its first two colons:
  // '----:com.apple.iTunes:replaygain_track_gain' becomes REPLAYGAIN_TRACK_GAIN. An R128 tag is an
  // integer in 1/256 dB, moved up by 5 dB: -2560 gives -5.0. repr() prints all the digits a double
  // needs, which the 1e-9 comparison in expectSame() relies on.
  static const char* script = R"(
import sys, mutagen, mutagen.apev2, mutagen.id3, mutagen.mp4
path, kind = sys.argv[1], sys.argv[2]
values = {}
def put(name, value):
    values.setdefault(name.upper(), str(value))
if kind == 'ape':
    for k, v in mutagen.apev2.APEv2(path).items(): put(k, v)
elif kind == 'id3':
    for frame in mutagen.id3.ID3(path).getall('TXXX'): put(frame.desc, frame.text[0])
elif kind == 'mp4':
    for k, v in mutagen.mp4.MP4(path).tags.items():
        if k.lower().startswith('----:com.apple.itunes:'): put(k.split(':', 2)[2], bytes(v[0]).decode())
else:
    for k, v in mutagen.File(path).tags.items(): put(k, v[0] if isinstance(v, list) else v)
def number(name, r128=False):
    if name not in values: return '-'
    text = values[name].replace('dB', '').strip()
    return repr(int(text) / 256 + 5) if r128 else repr(float(text))
if kind == 'r128':
    print(number('R128_TRACK_GAIN', True), '-', number('R128_ALBUM_GAIN', True), '-')
else:
    print(*(number('REPLAYGAIN_' + n) for n in ('TRACK_GAIN', 'TRACK_PEAK', 'ALBUM_GAIN', 'ALBUM_PEAK')))
)";
  std::string out;
  // EXPECT, because ASSERT returns without a value and can only stand in a void function.
  EXPECT_EQ(test::run({"/usr/bin/python3", "-c", script, file, kind}, &out), 0) << out;
  std::istringstream in(out);
  // Filled in the order the script prints: track gain, track peak, album gain, album peak. A field
  // stays empty when the output is too short and then counts as missing.
  std::string field[4];
  in >> field[0] >> field[1] >> field[2] >> field[3];
  const auto value = [](const std::string& f) -> std::optional<double> {
    if (f.empty() || f == "-") return std::nullopt;
    return std::stod(f);
  };
  // Positional, so the order of the printed fields must stay the order of the members of
  // ReplayGainTags.
  return {value(field[0]), value(field[1]), value(field[2]), value(field[3])};
}

// Checks presence before value: a missing tag and a gain of 0 dB are different results.
void expectSame(const ReplayGainTags& got, const ReplayGainTags& want) {
  // A failed ASSERT leaves only this lambda, so *b is never read when one side is missing, and the
  // remaining values are still compared.
  const auto same = [](const char* what, const std::optional<double>& a, const std::optional<double>& b) {
    ASSERT_EQ(a.has_value(), b.has_value()) << what;
    if (a) {
      EXPECT_NEAR(*a, *b, 1e-9) << what;
    }
  };
  same("track gain", got.trackGainDb, want.trackGainDb);
  same("track peak", got.trackPeak, want.trackPeak);
  same("album gain", got.albumGainDb, want.albumGainDb);
  same("album peak", got.albumPeak, want.albumPeak);
}

// Rewrites the output gain of an Ogg Opus file's OpusHead (Q7.8 dB), with the page's CRC.
void setOpusHeaderGain(const std::string& file, int q78) {
  // Only the first Ogg page is changed. Byte 26 counts its segments, the table of their sizes
  // starts at 27 and the body follows: with one segment the body starts at 28 and the gain lies in
  // bytes 44 and 45, little-endian and signed. The checksum covers the whole page with its own
  // four bytes (22 to 25) set to zero, so it is computed after the new gain is in place; a reader
  // would reject the page with the old one.
  static const char* script = R"(
import sys, struct
path, gain = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
segments = data[26]
body = 27 + segments
assert data[body:body + 8] == b'OpusHead'
data[body + 16:body + 18] = struct.pack('<h', gain)
length = body + sum(data[27:27 + segments])
page = bytearray(data[:length]); page[22:26] = b'\0\0\0\0'
crc = 0
for b in page:
    crc ^= b << 24
    for _ in range(8):
        crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
        crc &= 0xFFFFFFFF
data[22:26] = struct.pack('<I', crc)
open(path, 'wb').write(data)
)";
  ASSERT_EQ(test::run({"/usr/bin/python3", "-c", script, file, std::to_string(q78)}), 0);
}

// Sets each tag through mutagen, replacing a value already stored under that name. Names and
// values travel as separate arguments after the path, so they need no quoting; the script walks
// them in pairs from argv[2].
void setOpusTags(const std::string& file, const std::vector<std::pair<std::string, std::string>>& tags) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                   "import sys, mutagen.oggopus as o\n"
                                   "f = o.OggOpus(sys.argv[1])\n"
                                   "for i in range(2, len(sys.argv), 2): f[sys.argv[i]] = sys.argv[i + 1]\n"
                                   "f.save()\n",
                                   file};
  for (const auto& [name, value] : tags) argv.insert(argv.end(), {name, value});
  ASSERT_EQ(test::run(argv), 0);
}

// The audio bytes of a WAV file, and their level in dB against full scale.
std::string audioOf(const std::string& path) {
  // The offset comes from the parsed header, since the data does not start at the same place in
  // every WAV file: ffmpeg, for one, puts a LIST chunk before it.
  const PcmFormat f = inspectWav(path);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(f.dataOffset));
  std::string bytes(static_cast<std::size_t>(f.dataSize), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}
// Expects 16-bit little-endian samples that are neither absent nor all zero, as the logarithm has
// no finite result for those. Both channels go into one mean and the sample rate plays no part, so
// a 48 kHz decode can be compared with its 44.1 kHz source.
double rmsDb(const std::string& wav) {
  const std::string pcm = audioOf(wav);
  double sum = 0;
  const std::size_t count = pcm.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    // Both bytes pass through uint8_t so that a low byte of 0x80 or more is not sign-extended over
    // the high one; the outer cast then restores the sign: bytes 00 80 give 0x8000, which is
    // -32768.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                                  (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
    sum += static_cast<double>(sample) * sample;
  }
  // The factor is 10, not 20, because the mean is of squares. Samples that all have the magnitude
  // 16384 give 0.25 of full scale squared, about -6.02 dB.
  return 10 * std::log10(sum / static_cast<double>(count) / (32768.0 * 32768.0));
}

// Everything a burn reports.
struct Record : BurnObserver {
  std::vector<std::string> lines;
  std::vector<std::string> failures;
  // Set whatever result finished() carries; burn() waits for this or for a first failure.
  bool done = false;
  void lineAdded(const std::string& line) override { lines.push_back(line); }
  void failed(const std::string& message) override { failures.push_back(message); }
  void finished(bool, int) override { done = true; }
  bool has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  }
  // The line of the tool that names `file` and contains `what`.
  std::string lineOf(const std::string& what, const std::string& file) const {
    // The first match wins. An empty string means no such line, which callers test by comparing
    // with "".
    for (const std::string& l : lines)
      if (l.find(what) != l.npos && l.find(file) != l.npos) return l;
    return {};
  }
};

class TaggedGainTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  // Two tones encoded to FLAC and tagged as an album by metaflac; a third left untagged.
  static void SetUpTestSuite() {
    test::ensureCoreApplication();
    sources = new test::ScratchDir;
    // Five seconds of a stereo sine at 44.1 kHz; -D turns off sox's dither, which would add random
    // noise to the tone.
    const auto tone = [](const std::string& wav, const char* hz, const char* volume) {
      ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "5", "sine", hz,
                           "vol", volume}),
                0);
    };
    // The tones differ in pitch and level (0.7 against 0.5 is about 2.9 dB), so a gain applied to
    // the wrong track shows up in the levels.
    tone(source("a.wav"), "1000", "0.7");
    tone(source("b.wav"), "440", "0.5");
    tone(source("c.wav"), "660", "0.6");
    for (const char* name : {"a", "b", "c"})
      ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", source(std::string(name) + ".flac"),
                           source(std::string(name) + ".wav")}),
                0);
    // Both files go into one call because metaflac computes the album gain over the files it is
    // given together. c.flac is left out here and in the next call, so it has neither gains nor an
    // album name.
    ASSERT_EQ(test::run({"metaflac", "--add-replay-gain", source("a.flac"), source("b.flac")}), 0);
    ASSERT_EQ(test::run({"metaflac", "--set-tag=ALBUM=Tones", source("a.flac"), source("b.flac")}), 0);
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }
  static std::string source(const std::string& name) { return sources->file(name); }
  // Created before the first test and shared by all of them; tests put the files they make into
  // folders of their own.
  static inline test::ScratchDir* sources = nullptr;

  TaggedGainTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    model.set(&Settings::writer, "/dev/sr0");
    model.set(&Settings::tempFolder, home.file("tmp") + "/");
    tempFolder = home.file("tmp") + "/";
    // The tests compare levels to within 0.01 dB, so both dithers are off and the gain is what
    // changes the audio. With loudness at 2 the burns below take their gains from the tags.
    model.set(&Settings::replayGain, true);
    model.set(&Settings::albumDither, false);
    model.set(&Settings::trackDither, false);
    model.set(&Settings::loudness, 2);
    test::installFakeCdrdao(home.path());
    qputenv("FAKE_CDRDAO_LOG", QByteArray::fromStdString(home.file("cdrdao.log")));
    // The gain tool, behind a wrapper that notes what the job folder holds as it starts:
    // the measurements made alongside decoding lie there then.
    fs::create_directories(home.file("real"));
    const std::string real = test::installWavegain(home.file("real"));
    // The listing uses ls -a because the measurement files have names that start with a dot, such
    // as .02_c.wav.loudness. It is taken before the real tool starts and overwritten at each
    // start, so the last one remains. exec hands over the process, so the job sees the real tool's
    // output and exit status.
    test::writeFile(home.file("wavegain"), "#!/bin/sh\nfor f in \"$@\"; do :; done\nls -a \"" + jobDirectory() +
                                               "\" > \"" + home.file("job-folder.txt") + "\"\nexec \"" + real +
                                               "\" \"$@\"\n");
    fs::permissions(home.file("wavegain"), fs::perms::owner_all);
  }
  // The environment belongs to the whole test process; without this a later test would inherit
  // paths into this test's folder.
  ~TaggedGainTest() override {
    qunsetenv("SCORCH_HOME");
    qunsetenv("FAKE_CDRDAO_LOG");
  }

  // Reads the model at the time of the call, so a test must change its settings first. No disc is
  // written; the results are the WAV files of the tracks.
  Record burn() {
    BurnSettings settings = burnSettingsFor(model);
    settings.jobDirectory = jobDirectory();
    settings.decodeJobs = 2;
    settings.writeDisc = false;
    Record record;
    ToolRunner runner;
    BurnJob job(disc, strings, runner, settings, record);
    job.start();
    EXPECT_TRUE(test::runEventsUntil([&] { return record.done || !record.failures.empty(); }));
    // A failure can be reported while the job still has work running. The job holds on to the
    // runner and the record, which are local here, so it must be idle before they go out of scope.
    EXPECT_TRUE(test::runEventsUntil([&] { return !job.isBusy(); }));
    return record;
  }
  // The measurements made alongside decoding, as the gain tool found them.
  std::vector<std::string> measurementsFound() const {
    std::vector<std::string> found;
    std::istringstream names(test::readFile(home.file("job-folder.txt")));
    // The suffix has 9 characters and something must stand before it: .02_c.wav.loudness is 18
    // long and is compared from position 9.
    for (std::string name; std::getline(names, name);)
      if (name.size() > 9 && name.compare(name.size() - 9, 9, ".loudness") == 0) found.push_back(name);
    return found;
  }

  test::ScratchDir home;
  SettingsModel model{"/tmp/"};
};

// --- The tags as the taggers write them ---

TEST_F(TaggedGainTest, GainsAreReadAsTheRealTaggersWriteThem) {
  test::ScratchDir dir;
  const std::string a = source("a.wav"), b = source("b.wav");
  struct Case {
    const char* name;
    std::vector<std::string> files;  // made from a.wav and b.wav, in that order
    std::vector<std::vector<std::string>> make;
    const char* kind;
  };
  const auto f = [&dir](const std::string& n) { return dir.file(n); };
  // Each row encodes the two tones one by one and then tags both in a single call, which makes
  // them one album to the tagger. The kind names the tag that tagger writes, not the file type: an
  // MP3 has an APE tag from mp3gain but an ID3 tag from loudgain.
  std::vector<Case> cases = {
      {"metaflac",
       {f("m1.flac"), f("m2.flac")},
       {{"flac", "-s", "-f", "-o", f("m1.flac"), a},
        {"flac", "-s", "-f", "-o", f("m2.flac"), b},
        {"metaflac", "--add-replay-gain", f("m1.flac"), f("m2.flac")}},
       "vorbis"},
      {"vorbisgain",
       {f("v1.ogg"), f("v2.ogg")},
       {{"oggenc", "-Q", "-o", f("v1.ogg"), a},
        {"oggenc", "-Q", "-o", f("v2.ogg"), b},
        {"vorbisgain", "-q", "-a", f("v1.ogg"), f("v2.ogg")}},
       "vorbis"},
      {"wvgain",
       {f("w1.wv"), f("w2.wv")},
       {{"wavpack", "-q", "-y", a, "-o", f("w1.wv")},
        {"wavpack", "-q", "-y", b, "-o", f("w2.wv")},
        {"wvgain", "-q", "-a", f("w1.wv"), f("w2.wv")}},
       "ape"},
      {"mp3gain (APE)",
       {f("g1.mp3"), f("g2.mp3")},
       {{"lame", "--quiet", a, f("g1.mp3")},
        {"lame", "--quiet", b, f("g2.mp3")},
        {"mp3gain", "-q", f("g1.mp3"), f("g2.mp3")}},
       "ape"},
      {"mp3gain applying the album gain",
       {f("p1.mp3"), f("p2.mp3")},
       {{"lame", "--quiet", a, f("p1.mp3")},
        {"lame", "--quiet", b, f("p2.mp3")},
        {"mp3gain", "-q", "-a", "-c", f("p1.mp3"), f("p2.mp3")}},
       "ape"},
      {"loudgain (ID3v2)",
       {f("l1.mp3"), f("l2.mp3")},
       {{"lame", "--quiet", a, f("l1.mp3")},
        {"lame", "--quiet", b, f("l2.mp3")},
        {"loudgain", "-q", "-a", "-s", "i", f("l1.mp3"), f("l2.mp3")}},
       "id3"},
      {"loudgain (FLAC)",
       {f("lf1.flac"), f("lf2.flac")},
       {{"flac", "-s", "-f", "-o", f("lf1.flac"), a},
        {"flac", "-s", "-f", "-o", f("lf2.flac"), b},
        {"loudgain", "-q", "-a", "-s", "i", f("lf1.flac"), f("lf2.flac")}},
       "vorbis"},
      {"loudgain (MP4)",
       {f("l1.m4a"), f("l2.m4a")},
       {{"ffmpeg", "-v", "quiet", "-y", "-i", a, "-c:a", "aac", f("l1.m4a")},
        {"ffmpeg", "-v", "quiet", "-y", "-i", b, "-c:a", "aac", f("l2.m4a")},
        {"loudgain", "-q", "-a", "-s", "i", f("l1.m4a"), f("l2.m4a")}},
       "mp4"},
      {"loudgain (Opus)",
       {f("l1.opus"), f("l2.opus")},
       {{"opusenc", "--quiet", a, f("l1.opus")},
        {"opusenc", "--quiet", b, f("l2.opus")},
        {"loudgain", "-q", "-a", "-s", "i", f("l1.opus"), f("l2.opus")}},
       "r128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& command : c.make) ASSERT_EQ(test::run(command), 0) << command.front();
    // Emptied for each case, so that tracks 1 and 2 are this case's files.
    disc.clear();
    intake.drop(c.files);
    ASSERT_EQ(disc.trackCount(), 2) << errors.str();
    for (int i = 0; i < 2; ++i) {
      // Read back from the file after all its commands have run, so no figures are fixed here and
      // a tagger that computes slightly different gains still passes.
      const ReplayGainTags want = expectedTags(c.files[static_cast<std::size_t>(i)], c.kind);
      // Without this check a tagger that wrote nothing would pass, as two empty sets of values
      // compare equal.
      ASSERT_TRUE(want.trackGainDb && want.albumGainDb) << "the tagger wrote no gains";
      expectSame(track(i + 1).replayGain, want);
    }
  }
}

TEST_F(TaggedGainTest, OpusGainsCountFromTheAudioTheDecoderGivesWithItsHeaderGain) {
  test::ScratchDir dir;
  const std::string opus = dir.file("t.opus");
  ASSERT_EQ(test::run({"opusenc", "--quiet", source("b.wav"), opus}), 0);
  // R128 gains, and the header's output gain of +3 dB (768 in Q7.8), which the decoders apply.
  setOpusTags(opus, {{"R128_TRACK_GAIN", "-2560"}, {"R128_ALBUM_GAIN", "-1280"}});
  setOpusHeaderGain(opus, 768);
  // The level before encoding. The codec is lossy, so the decoded files are held to it within 0.1
  // dB, while the burn below is compared with the decoded audio itself and held to 0.01 dB.
  const double original = rmsDb(source("b.wav"));
  ASSERT_EQ(test::run({"opusdec", "--quiet", "--rate", "48000", opus, dir.file("opusdec.wav")}), 0);
  ASSERT_EQ(test::run({"ffmpeg", "-v", "quiet", "-y", "-i", opus, "-f", "wav", dir.file("ffmpeg.wav")}), 0);
  EXPECT_NEAR(rmsDb(dir.file("opusdec.wav")) - original, 3.0, 0.1);
  EXPECT_NEAR(rmsDb(dir.file("ffmpeg.wav")) - original, 3.0, 0.1);

  // The album tag works out to -1280 / 256 + 5 = 0 dB, which must arrive as a gain of zero and not
  // as a missing one. These tags carry no peaks, so both peaks stay empty.
  intake.drop({opus});
  ASSERT_EQ(disc.trackCount(), 1);
  // -2560 / 256 + 5 = -5 dB to -18 LUFS; relative to the decoded audio, which already has
  // the header's gain: nothing is added for it.
  expectSame(track(1).replayGain, ReplayGainTags{-5.0, std::nullopt, 0.0, std::nullopt});

  // A track-gain burn applies those -5 dB to what opusdec gave.
  model.set(&Settings::replayGainType, 1);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_TRUE(r.has("ReplayGain from the files' tags: tracks 1.")) << ::testing::PrintToString(r.lines);
  EXPECT_NEAR(rmsDb(track(1).wavFile) - rmsDb(dir.file("opusdec.wav")), -5.0, 0.01);
  EXPECT_TRUE(measurementsFound().empty());
}

// --- Burns with the tags ---

TEST_F(TaggedGainTest, ABurnWithTagsMeasuresNothingAndAppliesTheAlbumGainOfTheTags) {
  intake.drop({source("a.flac"), source("b.flac")});
  ASSERT_EQ(disc.trackCount(), 2);
  // Either track will do, since metaflac gave both the same album gain; the next line confirms it.
  const double albumGain = *track(1).replayGain.albumGainDb;
  EXPECT_NEAR(albumGain, *track(2).replayGain.albumGainDb, 1e-9);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  ASSERT_TRUE(r.done);
  char gain[16];
  // The report shows the sign and two decimals, so the text must be formed the same way to match:
  // -3.456 becomes -3.46.
  std::snprintf(gain, sizeof gain, "%+.2f", albumGain);
  EXPECT_TRUE(r.has(std::string("Album gain from the files' tags: ") + gain + " dB (tracks 1-2)."))
      << ::testing::PrintToString(r.lines);
  // No measurement, neither alongside decoding nor by the tool.
  EXPECT_TRUE(measurementsFound().empty()) << test::readFile(home.file("job-folder.txt"));
  EXPECT_FALSE(r.has("EBU R128:"));
  EXPECT_FALSE(r.has("measured"));
  // These lines come from the gain tool, so they also show that it ran and that the empty list of
  // measurements was really taken.
  for (const char* file : {"01_a.wav", "02_b.wav"}) EXPECT_NE(r.lineOf("(given)", file), "") << file;
  // The decoded audio (FLAC decodes to the source's samples) changed by the tags' gain.
  EXPECT_NEAR(rmsDb(track(1).wavFile) - rmsDb(source("a.wav")), albumGain, 0.01);
  EXPECT_NEAR(rmsDb(track(2).wavFile) - rmsDb(source("b.wav")), albumGain, 0.01);
}

TEST_F(TaggedGainTest, TrackGainsFromTagsBesideATrackMeasuredByTheChosenStandard) {
  model.set(&Settings::replayGainType, 1);
  // Chooses the standard for tracks without tags; the report and the tool's line below show it as
  // EBU R128.
  model.set(&Settings::untaggedLoudness, 1);
  intake.drop({source("a.flac"), source("c.flac")});
  ASSERT_EQ(disc.trackCount(), 2);
  // Both preconditions of the mix: the first file brings a track gain and the second brings no
  // values at all.
  ASSERT_TRUE(track(1).replayGain.trackGainDb);
  ASSERT_FALSE(track(2).replayGain.any());
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_TRUE(r.has("ReplayGain from the files' tags: tracks 1.")) << ::testing::PrintToString(r.lines);
  EXPECT_TRUE(r.has("ReplayGain measured with EBU R128: tracks 2."));
  // Only the untagged track was measured alongside decoding, by EBU R128.
  EXPECT_EQ(measurementsFound(), std::vector<std::string>{".02_c.wav.loudness"});
  EXPECT_NE(r.lineOf("(given)", "01_a.wav"), "");
  const std::string measured = r.lineOf("Recommended Track Gain:", "02_c.wav");
  ASSERT_NE(measured.find("(EBU R128:"), std::string::npos) << measured;
  // The number starts 6 characters after the start of "Gain: ", and stod stops at the first
  // character that is not part of it. The assertion above has already ruled out an empty line.
  // c.flac has no tag to compare with, so the tool's own figure is the expected change.
  const double measuredGain = std::stod(measured.substr(measured.find("Gain: ") + 6));
  EXPECT_NEAR(rmsDb(track(1).wavFile) - rmsDb(source("a.wav")), *track(1).replayGain.trackGainDb, 0.01);
  EXPECT_NEAR(rmsDb(track(2).wavFile) - rmsDb(source("c.wav")), measuredGain, 0.01);
}

TEST_F(TaggedGainTest, AnAlbumWithAnUntaggedTrackIsMeasuredWhole) {
  // The third file has no album gain, and one gain for the whole album cannot be put together from
  // tags of only some tracks. The tags of a.flac and b.flac are therefore set aside: three
  // measurements are expected, and no gain may be passed to the tool as given.
  intake.drop({source("a.flac"), source("b.flac"), source("c.flac")});
  ASSERT_EQ(disc.trackCount(), 3);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_TRUE(r.has("Not every track carries an album gain of one album: the album is measured with ReplayGain 1."))
      << ::testing::PrintToString(r.lines);
  EXPECT_EQ(measurementsFound().size(), 3u);
  EXPECT_FALSE(r.has("(given)"));
}

}  // namespace
}  // namespace scorch
