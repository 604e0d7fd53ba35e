// The burn chain with real decoders, the real cdrdao toc-info and the stand-in writer: what
// it decodes, what each track's WAV file holds, the TOC file, the write, and the burns after
// the list changed.
#include "burn/core/burnjob.h"
#include "app/core/burnsettings.h"
#include "burn/core/sourcelength.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "app/core/listcommands.h"
#include "burn/model/cdaudio.h"
#include "settings/model/settings.h"
#include "tests/core/eventloop.h"
#include "tests/support/disctest.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/messagetext.h"
#include "tests/support/shortenstream.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

// Everything the job reports, in order.
struct Record : BurnObserver {
  // Tool output and the job's own progress lines arrive here mixed, in the order reported, so
  // tests of a write search for text and do not count on fixed places.
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> status;
  std::vector<std::string> failures;
  bool done = false;
  bool succeeded = false;
  // Stays -1 until finished() delivers a code, so a burn that never got that far cannot pass for
  // one that ended with code 0.
  int exitCode = -1;
  int estimate = -1;

  void statusChanged(const std::string& stage, const std::string& step) override { status.emplace_back(stage, step); }
  void lineAdded(const std::string& line) override { lines.push_back(line); }
  void writeStarted(int seconds) override { estimate = seconds; }
  void failed(const std::string& message) override { failures.push_back(message); }
  void finished(bool ok, int code) override {
    done = true;
    succeeded = ok;
    exitCode = code;
  }
  // Kept apart from done because a cancel can end either way: through cancelled() while decoding,
  // or through finished() once cdrdao is writing.
  bool wasCancelled = false;
  void cancelled() override { wasCancelled = true; }
  // Counts the lines that begin with the text; rfind with start position 0 can match at the very
  // front and nowhere else. The count also includes tracks that needed no decoder, since they are
  // reported in the same words.
  int finishedLines() const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind("Finished processing file #", 0) == 0;
    return n;
  }
};

// The audio bytes of a WAV file.
std::string audioOf(const std::string& path) {
  // The header is parsed first so that only the sample bytes are returned. Two files whose headers
  // differ in length or content still compare equal when their audio is the same.
  const PcmFormat f = inspectWav(path);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(f.dataOffset));
  std::string bytes(static_cast<std::size_t>(f.dataSize), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Makes an executable shell script. The tests put these into the home folder and name them in the
// decoder templates without a path; the permissions are replaced by read, write and execute for
// the owner.
void writeScript(const std::string& path, const std::string& body) {
  test::writeFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
}

// Fixture for all burn tests. The encoded sources are shared by the suite and must be left
// unchanged by the tests, while the home folder, the settings and the track list belong to one
// test. The settings start with one decoder at a time and no write; a test switches on what it
// needs.
class BurnJobTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  // Sources made once: a 5 s CD-audio tone and its encodings by Debian's encoders.
  static void SetUpTestSuite() {
    // The burns wait on Qt's event loop, which needs an application object before anything else
    // runs.
    test::ensureCoreApplication();
    sources = new test::ScratchDir;
    // Five seconds at 44100 Hz are 220500 frames of 4 bytes, 882000 bytes of audio, or exactly 375
    // CD sectors of 588 frames. Later length checks rest on these numbers.
    const std::string wav = sources->file("tone.wav");
    // -D switches off sox's dither, which would add noise to the samples. The two sines give the
    // channels different content, 440 Hz and 660 Hz, so swapped or merged channels would not
    // compare equal.
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "5", "sine", "440",
                         "sine", "660", "gain", "-3"}),
              0);
    // The name holds a leading dash, blanks, a shell substitution, quotes and a backslash. It must
    // reach both the decoder and the TOC file as plain text; a shell or a missing escape on the
    // way would change it.
    ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", sources->file("-x $(y) \"q\" \\.flac"), wav}), 0);
    ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", sources->file("tone.flac"), wav}), 0);
    ASSERT_EQ(test::run({"lame", "--quiet", wav, sources->file("tone.mp3")}), 0);
    ASSERT_EQ(test::run({"oggenc", "-Q", "-o", sources->file("tone.ogg"), wav}), 0);
    ASSERT_EQ(test::run({"wavpack", "-q", "-y", wav, "-o", sources->file("tone.wv")}), 0);
    ASSERT_EQ(test::run({"mpcenc", "--silent", "--overwrite", wav, sources->file("tone.mpc")}), 0);
    ASSERT_EQ(
        test::run({"ffmpeg", "-v", "quiet", "-y", "-i", wav, "-c:a", "aac", "-f", "adts", sources->file("tone.aac")}),
        0);
    // The source that needs converting: 96 kHz and 24 bits. Its 480000 frames become 220500 at
    // 44100 Hz, the same length as the tone.
    const std::string hi = sources->file("hi.wav");
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "96000", "-c", "2", "-b", "24", "-e", "signed-integer", hi, "synth",
                         "5", "sine", "300"}),
              0);
    ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", sources->file("hi.flac"), hi}), 0);
  }
  // Deleted by hand because the folder belongs to the suite and not to one fixture object. The
  // null pointer lets a repeated run of the suite set it up afresh.
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }
  static std::string source(const std::string& name) { return sources->file(name); }

  BurnJobTest() {
    // Set anew for every test, as each has its own home folder. The shell scripts inherit the
    // variable too and write their logs and process ids there.
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    // The settings' defaults, with the writer and a temporary folder of the test's own.
    SettingsModel model(home.path() + "/");
    model.set(&Settings::writer, "/dev/sr0");
    model.set(&Settings::tempFolder, home.file("tmp") + "/");
    tempFolder = home.file("tmp") + "/";
    // The model is used only to derive the burn settings; from here on the tests change the plain
    // struct, which burn() passes to the job as it stands at that moment.
    settings = burnSettingsFor(model);
    settings.jobDirectory = jobDirectory();
    // With one decoder at a time, tracks are decoded strictly one after the other, which several
    // tests count on. Tests of parallel decoding raise the number themselves.
    settings.decodeJobs = 1;
    // Without the write the chain ends once the TOC file is there, so the last line reported is
    // that of the last track.
    settings.writeDisc = false;
    test::installFakeCdrdao(home.path());
    // The write calls are noted in this file, and fakeCdrdaoCalls() reads them back. If the file
    // does not exist, cdrdao was not called.
    qputenv("FAKE_CDRDAO_LOG", QByteArray::fromStdString(home.file("cdrdao.log")));
  }
  // Environment variables belong to the whole process. Clearing them here, and not at the end of a
  // test body, also covers a test that an ASSERT ended early, so the next one does not inherit a
  // failing writer.
  ~BurnJobTest() override {
    qunsetenv("SCORCH_HOME");
    qunsetenv("FAKE_CDRDAO_LOG");
    qunsetenv("FAKE_CDRDAO_FAIL");
  }

  // One burn to its end; the record of what it reported.
  Record burn() {
    // Declared before the runner and the job so that it outlives both: locals are destroyed in
    // reverse order, and the job reports to this object.
    Record record;
    ToolRunner runner;
    // Every burn gets a new job. What carries over from one burn to the next is therefore the
    // state in disc and the files in the job folder, not anything remembered by a job object.
    BurnJob job(disc, strings, runner, settings, record);
    job.start();
    // Either report ends the wait: finished() for a burn that came to its end, also for a failed
    // write, and failed() for one that stopped earlier.
    EXPECT_TRUE(test::runEventsUntil([&] { return record.done || !record.failures.empty(); }));
    // A report alone does not say that nothing is running any more, so the job must also be idle
    // before it and its runner are destroyed.
    EXPECT_TRUE(test::runEventsUntil([&] { return !job.isBusy(); }));
    return record;
  }

  std::vector<std::string> jobFiles() const {
    std::vector<std::string> names;
    // With an error code, a job folder that does not exist gives an empty list and no exception.
    // That is what tests expecting no files compare against.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(settings.jobDirectory), ec))
      names.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified; sorting makes it comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  static test::ScratchDir* sources;
  test::ScratchDir home;
  BurnSettings settings;
};

test::ScratchDir* BurnJobTest::sources = nullptr;

// One burn of eight formats, then a check of each track's WAV by what its format can promise:
// equal samples for lossless sources, an equal frame count where the length is exact, and a near
// length for the rest.
TEST_F(BurnJobTest, EveryDebianFormatBecomesCdAudioAndTheTocNamesIt) {
  const std::string flac = source("-x $(y) \"q\" \\.flac");
  intake.drop({source("tone.wav"), flac, source("tone.mp3"), source("tone.ogg"), source("tone.wv"), source("tone.mpc"),
               source("tone.aac"), source("hi.flac")});
  // Stops here if a file was not taken in, because the loop below addresses tracks 1 to 8.
  ASSERT_EQ(disc.trackCount(), 8);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.finishedLines(), 8);
  EXPECT_EQ(r.lines.back(), "Finished processing file #8.");

  const std::string tone = audioOf(source("tone.wav"));
  // A CD audio frame is two 16-bit samples, 4 bytes, so 882000 bytes are 220500 frames.
  const std::uint64_t frames = tone.size() / 4;
  for (int i = 1; i <= 8; ++i) {
    const Track& t = track(i);
    SCOPED_TRACE(t.sourceFile);
    const PcmFormat f = inspectWav(t.wavFile);
    ASSERT_TRUE(f.isCdAudio()) << f.problem;
    const std::string ext = t.fileType;
    // The order of the branches matters: the 96 kHz source is also a .flac, so it is kept out of
    // the lossless comparison by its title and reaches its own branch further down.
    if (ext == ".wav") {
      EXPECT_EQ(t.wavFile, t.sourceFile);  // CD audio is used where it is
    } else if (ext == ".flac" && t.title != "hi") {
      EXPECT_EQ(audioOf(t.wavFile), tone);  // lossless: the very samples
    } else if (ext == ".wv") {
      EXPECT_EQ(audioOf(t.wavFile), tone);
    } else if (ext == ".mp3" || ext == ".ogg") {
      EXPECT_EQ(f.frameCount, frames);  // the encoder's delay and padding are gone
    } else if (t.title == "hi") {
      EXPECT_EQ(f.frameCount, frames);  // 96 kHz resampled to exactly the same length
    } else {
      // The .mpc and .aac tracks end up here. They may differ by 4410 frames, a tenth of a second,
      // because their length is not tested to the sample.
      EXPECT_NEAR(static_cast<double>(f.frameCount), static_cast<double>(frames), 44100 * 0.1);
    }
  }
  const test::TocReading toc = test::readBackToc(settings.tocPath);
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  ASSERT_EQ(toc.tracks.size(), 8u);
  // Index 1 is the file with the awkward name, so this also shows that its quoting in the TOC file
  // can be read back. 220500 / 588 gives 375 CD frames, 5 seconds at 75 a second.
  EXPECT_EQ(toc.tracks[1].length(), static_cast<int>(frames / 588));
}

// Three list entries of one CD audio file: each is reported as finished, yet the job folder stays
// empty because every track points at the source itself.
TEST_F(BurnJobTest, WavTracksNeedNoToolAndMonoIsNeverAsked) {
  intake.drop({source("tone.wav")});
  disc.append(disc.track(0));
  disc.append(disc.track(0));
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty());
  EXPECT_EQ(r.lines, (std::vector<std::string>{"Finished processing file #1.", "Finished processing file #2.",
                                               "Finished processing file #3."}));
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(test::readBackToc(settings.tocPath).exitCode, 0);
}

// A 15 second image cut into three tracks at 0, 5 and 10 seconds. The tracks must share one
// decoded file instead of getting a copy each.
TEST_F(BurnJobTest, ACueSheetOfOneImageDecodesItOnce) {
  const std::string cue = home.file("image.cue");
  const std::string image = home.file("image.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", image, "synth", "15", "sine", "440"}),
            0);
  ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", home.file("image.flac"), image}), 0);
  // With the WAV gone, the FLAC named in the cue sheet is the one source the audio can come from.
  fs::remove(image);
  test::writeFile(cue,
                  "FILE \"image.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:05:30\n"
                  "  TRACK 03 AUDIO\n    INDEX 01 00:10:00\n");
  intake.drop({cue});
  ASSERT_EQ(disc.trackCount(), 3);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  // The file carries the number of the first track that uses it, followed by the source's name
  // without its extension.
  EXPECT_EQ(jobFiles(), std::vector<std::string>{"01_image.wav"});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(track(i).wavFile, settings.jobDirectory + "01_image.wav");
  const test::TocReading toc = test::readBackToc(settings.tocPath);
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  ASSERT_EQ(toc.tracks.size(), 3u);
  // Cue times are minutes, seconds and frames. Track 2 has index 00 at 00:05:00 and index 01 at
  // 00:05:30, so its pregap is 30 frames, or 0.4 seconds.
  EXPECT_EQ(toc.tracks[1].pregap, 30);  // 00:01:30 - 00:01:00
}

// Three burns of one list: the first decodes and writes, the second writes from the same files,
// and the third follows a deletion. The reburnReady() flag of the list is what separates the
// second case from the third.
TEST_F(BurnJobTest, AWriteIsRepeatedWithoutDecodingUntilTheListChanges) {
  settings.writeDisc = true;
  intake.drop({source("tone.flac"), source("tone.mp3")});
  Record first = burn();
  ASSERT_TRUE(first.failures.empty()) << first.failures.front();
  EXPECT_TRUE(first.succeeded);
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.status.back().second, "Finished!");
  EXPECT_GT(first.estimate, 0);
  // Set by the successful write. The gain mode used is remembered with it, since a later burn with
  // another mode cannot reuse the decoded files.
  EXPECT_TRUE(disc.reburnReady());
  EXPECT_EQ(disc.lastGainMode(), GainMode::None);
  const auto calls = test::fakeCdrdaoCalls(home.file("cdrdao.log"));
  // Exactly one call, the write itself, with the TOC file as its last argument.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].front(), "write");
  EXPECT_EQ(calls[0].back(), settings.tocPath);

  // Again, unchanged: no decoder, the same TOC file.
  Record again = burn();
  // No finished line means that the decoding stage was passed over, while the second logged call
  // shows that the disc was written all the same.
  EXPECT_EQ(again.finishedLines(), 0);
  EXPECT_TRUE(again.succeeded);
  EXPECT_EQ(test::fakeCdrdaoCalls(home.file("cdrdao.log")).size(), 2u);

  // A deleted track is never written: the next burn writes a new TOC file.
  deleteTracks(disc, {0}, settings.jobDirectory);
  // Deleting a track must withdraw the flag at once; otherwise the next burn would write the old
  // TOC file with the deleted track still in it.
  EXPECT_FALSE(disc.reburnReady());
  Record afterDelete = burn();
  ASSERT_TRUE(afterDelete.failures.empty());
  const test::TocReading toc = test::readBackToc(settings.tocPath);
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  EXPECT_EQ(toc.tracks.size(), 1u);
}

// Counts the decoder's own log as well as the job's lines, because a reported track has not
// necessarily been decoded in that burn.
TEST_F(BurnJobTest, TracksAddedAfterAWriteAreTheOnlyOnesDecoded) {
  settings.writeDisc = true;
  // A decoder that notes every file it is given.
  writeScript(home.file("notedec"),
              "echo \"$1\" >> \"$SCORCH_HOME/decoded.log\"\nexec flac -d -f -s -o \"$2\" \"$1\"\n");
  // %s stands for the source and %d for the file to write, so the script receives them as its
  // first and second arguments.
  settings.decoders[Decoder::Flac] = "notedec %s %d";
  std::vector<std::string> five;
  for (int n = 1; n <= 7; ++n) {
    const std::string copy = home.file(std::to_string(n) + ".flac");
    fs::copy_file(source("tone.flac"), copy);
    // All seven copies are made now, but only the first five go into the first drop; 6 and 7 are
    // added after the write.
    if (n <= 5) five.push_back(copy);
  }
  intake.drop(five);
  ASSERT_TRUE(burn().succeeded);
  intake.drop({home.file("6.flac"), home.file("7.flac")});
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty());
  ASSERT_GE(r.lines.size(), 3u);
  // The second burn reports the last finished track again before the new ones, without running its
  // decoder.
  EXPECT_EQ(r.lines[0], "Finished processing file #5.");
  EXPECT_EQ(r.lines[1], "Finished processing file #6.");
  EXPECT_EQ(r.lines[2], "Finished processing file #7.");
  const std::string log = test::readFile(home.file("decoded.log"));
  // Five files from the first burn and two from the second. Decoding track 5 again, as its
  // repeated line might suggest, would make it 8.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 7);
  EXPECT_EQ(test::readBackToc(settings.tocPath).tracks.size(), 7u);
}

// The list is the same in both burns and only the gain mode differs. That alone must bring the
// track back into decoding: one finished line here, against none in an unchanged repeat.
TEST_F(BurnJobTest, AnotherReplayGainChoiceDecodesEverythingAgain) {
  settings.writeDisc = true;
  intake.drop({source("tone.flac")});
  ASSERT_TRUE(burn().succeeded);
  settings.gainMode = GainMode::Track;
  const Record r = burn();
  EXPECT_EQ(r.finishedLines(), 1);
  EXPECT_EQ(disc.lastGainMode(), GainMode::Track);
}

// A write that fails ends through finished() with ok false and cdrdao's exit code, so done is true
// although nothing succeeded. Checking done alone would take it for a good burn.
TEST_F(BurnJobTest, AFailedWriteIsNotShownAsFinished) {
  settings.writeDisc = true;
  qputenv("FAKE_CDRDAO_FAIL", "1");
  intake.drop({source("tone.wav")});
  const Record r = burn();
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.succeeded);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.status.back().second, "Writing failed!");
  EXPECT_FALSE(r.lines.empty());  // cdrdao's own words stay in the log
}

// Each case burns a good WAV followed by a FLAC whose decoder fails, checks the message and the
// state left behind, then burns again with the default decoder.
TEST_F(BurnJobTest, ADecoderThatFailsStopsTheChainAndSaysWhy) {
  writeScript(home.file("boomdec"), "echo boom\nexit 3\n");
  writeScript(home.file("mutedec"), "exit 0\n");
  struct Case {
    const char* decoder;
    const char* expected;
  };
  // Three different ways to fail: a non-zero exit code, exit code 0 without an output file, and a
  // program that does not exist. The second shows that the exit code is not taken as proof of
  // success.
  const Case cases[] = {
      {"boomdec %s %d", "exit code 3"},
      {"mutedec %s %d", "wrote no file"},
      {"scorch-no-such-decoder %s %d", "scorch-no-such-decoder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decoder);
    clear();
    const std::string first = home.file("a.wav");
    if (!fs::exists(first)) fs::copy_file(source("tone.wav"), first);
    // Two separate drops fix the order: the WAV is track 1 and the FLAC track 2, which the checks
    // of the message and of the decode position rely on.
    intake.drop({first});
    intake.drop({source("tone.flac")});
    settings.decoders[Decoder::Flac] = c.decoder;
    const Record r = burn();
    ASSERT_EQ(r.failures.size(), 1u);
    const std::string& message = r.failures.front();
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // The track number and path are checked for the two scripts that do start; for the missing
    // program the case asks only for its name.
    if (std::string(c.decoder).rfind("scorch", 0) != 0) {
      EXPECT_NE(message.find("track 2"), std::string::npos) << message;
      EXPECT_NE(message.find(source("tone.flac")), std::string::npos) << message;
    }
    if (std::string(c.decoder).rfind("boom", 0) == 0) {
      EXPECT_NE(message.find("boom"), std::string::npos) << message;
    }
    EXPECT_FALSE(r.done);
    EXPECT_FALSE(fs::exists(settings.tocPath));
    // The next burn decodes the failed track again.
    EXPECT_EQ(disc.decodePosition(), 1);
    settings.decoders[Decoder::Flac] = defaultSettings("/tmp/").decoders[Decoder::Flac];
    const Record retry = burn();
    EXPECT_TRUE(retry.failures.empty());
    // Two lines although one track was left: the last finished track is reported again, then the
    // one decoded now.
    EXPECT_EQ(retry.finishedLines(), 2);
    // The retry has written a TOC file. It is removed so that the next case can check that its
    // failed burn wrote none.
    fs::remove(settings.tocPath);
  }
}

TEST_F(BurnJobTest, ASourceReplacedByAPipeIsNotGivenToItsDecoder) {
  // The file was there when it was added; by the time its decoder would start it is a
  // named pipe, which a decoder would wait on for ever.
  const std::string first = home.file("a.flac");
  const std::string second = home.file("b.flac");
  fs::copy_file(source("tone.flac"), first);
  fs::copy_file(source("tone.flac"), second);
  intake.drop({first, second});
  ASSERT_EQ(disc.trackCount(), 2);
  // The script swaps the second file for a pipe while it decodes the first. This depends on one
  // decoder at a time: track 2 has not been started when the swap happens, so the source has to be
  // checked just before the start and not only at intake.
  writeScript(home.file("swapdec"), "[ \"$1\" = \"" + first + "\" ] && { rm -f \"" + second + "\"; mkfifo \"" + second +
                                        "\"; }\nexec flac -s -d -f -o \"$2\" \"$1\"\n");
  settings.decoders[Decoder::Flac] = "swapdec %s %d";
  const Record r = burn();
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0],
            "Decoding failed: track 2 (\"" + second + "\"): the source is missing or is no longer a regular file.");
  // The pipe is still there: the job reported it and did not remove or replace it.
  EXPECT_EQ(fs::status(second).type(), fs::file_type::fifo);
}

TEST_F(BurnJobTest, AJobFolderThatCannotBeMadeIsReported) {
  test::writeFile(home.file("blocker"), "x");
  // A regular file in the middle of the path makes the folder impossible to create, even for root,
  // whom missing permissions would not stop.
  settings.jobDirectory = home.file("blocker") + "/scorch_temp/";
  intake.drop({source("tone.flac")});
  const Record r = burn();
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_NE(r.failures[0].find(settings.jobDirectory), std::string::npos) << r.failures[0];
}

// Checks both halves of a conversion: the result is a numbered CD audio file in the job folder
// that keeps the source's name with its blank, and the source is the same byte for byte.
TEST_F(BurnJobTest, AWavThatIsNotCdAudioIsConvertedInTheJobFolderAndLeftAlone) {
  const std::string hi = home.file("Hi Res.wav");
  fs::copy_file(source("hi.wav"), hi);
  const std::string before = test::readFile(hi);
  intake.drop({hi});
  ASSERT_EQ(disc.trackCount(), 1);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_EQ(track(1).wavFile, settings.jobDirectory + "01_Hi Res.wav");
  EXPECT_TRUE(inspectWav(track(1).wavFile).isCdAudio());
  EXPECT_EQ(test::readFile(hi), before);
}

// The scripts check that their options stand where the template puts them and exit with 9
// otherwise, so a wrong command line shows up as a failed burn.
TEST_F(BurnJobTest, FormatsWithoutADebianDecoderRunTheirTemplates) {
  // Stand-ins named as the default templates name the real programs; each writes a tone
  // as long as its source's header says (the decoded length is checked against it).
  const std::string ape = test::fixture("admission/tagged.ape");
  const std::string ofr = test::fixture("admission/tagged.ofr");
  const auto toneOf = [&](const std::string& path, const std::string& ext) {
    const std::optional<std::uint64_t> samples = sourceLength(path, ext).cdSamples;
    // An EXPECT, because an ASSERT returns without a value and cannot be used in a lambda that
    // returns a string. The fallback of 44100 samples below lets the helper finish after such a
    // failure.
    EXPECT_TRUE(samples.has_value()) << path;
    const std::string tone = home.file("tone" + ext + ".wav");
    EXPECT_EQ(test::run({"sox", "-D", "-r", "44100", "-c", "2", "-n", "-b", "16", tone, "synth",
                         std::to_string(samples.value_or(44100)) + "s", "sine", "440"}),
              0);
    return tone;
  };
  const std::string apeTone = toneOf(ape, ".ape");
  const std::string ofrTone = toneOf(ofr, ".ofr");
  const std::string tone = source("tone.wav");
  writeScript(home.file("mac"), "[ \"$3\" = -d ] || exit 9\ncp \"" + apeTone + "\" \"$2\"\n");
  // No template is set for this format, so the default one runs. It has to give --decode, the
  // source, --output and the target in this order.
  writeScript(home.file("ofr"),
              "[ \"$1\" = --decode ] && [ \"$3\" = --output ] || exit 9\ncp \"" + ofrTone + "\" \"$4\"\n");
  writeScript(home.file("shorten"), "[ \"$1\" = -x ] || exit 9\ncp \"" + tone + "\" \"$3\"\n");
  // The templates of a settings file written before Monkey's Audio and Shorten went
  // through ffmpeg: kept, and run.
  settings.decoders[Decoder::Ape] = "mac %s %d -d";
  settings.decoders[Decoder::Shn] = "shorten -x %s %d";
  const std::string shn = home.file("song.shn");
  // Five seconds of stereo, as long as the tone that the shorten script hands back, so the check
  // of the decoded length is met.
  test::writeFile(shn, test::shortenFile(test::noiseSamples(5 * 44100, 2, 4), 2, 44100));
  intake.drop({ape, ofr, shn});
  ASSERT_EQ(disc.trackCount(), 3);
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  for (int i = 1; i <= 3; ++i) {
    const std::string& type = track(i).fileType;
    // Each script copied a known tone, so equal audio shows that every track was decoded by the
    // program meant for its type.
    EXPECT_EQ(audioOf(track(i).wavFile), audioOf(type == ".ape" ? apeTone : type == ".ofr" ? ofrTone : tone)) << type;
  }
}

// A decoder whose program went away after the file came in (the setting changed, the
// package removed) stops the burn at that track, naming the program and the setting.
TEST_F(BurnJobTest, ADecoderMissingAtTheBurnIsNamedWithItsSetting) {
  // The file is taken in while the default decoder is still set; the template is changed only
  // afterwards, so the missing program is first met by the burn.
  intake.drop({source("tone.flac")});
  ASSERT_EQ(disc.trackCount(), 1);
  settings.decoders[Decoder::Flac] = "scorch-no-decoder -d %s %d";
  const Record r = burn();
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_NE(r.failures[0].find("the decoder program was not found: \"scorch-no-decoder\""), std::string::npos)
      << r.failures[0];
  // The message quotes the setting as key and value with its placeholders unfilled, in the form a
  // user would look for in the settings.
  EXPECT_NE(r.failures[0].find("Flac = scorch-no-decoder -d %s %d"), std::string::npos) << r.failures[0];
  EXPECT_FALSE(r.done);
}

// --- Decoders side by side ---

TEST_F(BurnJobTest, DecodersSideBySideMakeTheSameFiles) {
  const std::vector<std::string> list{source("tone.flac"), source("tone.mp3"), source("tone.ogg"), source("tone.wv"),
                                      source("tone.mpc"),  source("tone.aac"), source("hi.flac"),  source("tone.wav")};
  std::map<int, std::vector<std::string>> files;  // jobs -> the bytes of every decoded file
  for (const int jobs : {1, 4}) {
    // The list and the job folder are both emptied, so the second round cannot pass by reusing
    // files from the first.
    disc.clear();
    deleteJobFiles(settings.jobDirectory);
    intake.drop(list);
    settings.decodeJobs = jobs;
    const Record r = burn();
    ASSERT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(r.finishedLines(), 8);
    for (int i = 1; i <= 8; ++i) files[jobs].push_back(test::readFile(track(i).wavFile));
    EXPECT_EQ(test::readBackToc(settings.tocPath).exitCode, 0);
  }
  // Compared with EXPECT_TRUE, since EXPECT_EQ would print the whole binary contents of both files
  // on a difference.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(files[1][i] == files[4][i]) << "track " << i + 1;
}

TEST_F(BurnJobTest, TracksFinishingOutOfOrderAreReportedInOrder) {
  // The first tracks take longest, so the later ones finish first.
  writeScript(home.file("slowdec"),
              "case \"$1\" in *1.flac) sleep 1.2;; *2.flac) sleep 0.8;; *3.flac) sleep 0.4;; esac\n"
              "flac -d -f -s -o \"$2\" \"$1\" && echo \"$1\" >> \"$SCORCH_HOME/finished.log\"\n");
  settings.decoders[Decoder::Flac] = "slowdec %s %d";
  std::vector<std::string> list;
  for (int n = 1; n <= 4; ++n) {
    list.push_back(home.file(std::to_string(n) + ".flac"));
    fs::copy_file(source("tone.flac"), list.back());
  }
  intake.drop(list);
  // As many decoders as tracks, so all four start together and the delays alone decide which ends
  // first.
  settings.decodeJobs = 4;
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  // The job has to hold back a track that is ready until those before it are done; the decode
  // position counts leading tracks and would be wrong otherwise.
  EXPECT_EQ(r.lines, (std::vector<std::string>{"Finished processing file #1.", "Finished processing file #2.",
                                               "Finished processing file #3.", "Finished processing file #4."}));
  // They really did finish the other way round.
  EXPECT_EQ(test::readFile(home.file("finished.log")),
            list[3] + "\n" + list[2] + "\n" + list[1] + "\n" + list[0] + "\n");
  EXPECT_EQ(disc.decodePosition(), 4);
}

// Track 3 fails at once while 1, 2 and 4 are still running. The failure must be held back until
// these have ended, and no further track may start.
TEST_F(BurnJobTest, AFailingTrackStopsTheStageOnceTheOthersHaveEnded) {
  // The one second pause keeps the other decoders busy when track 3 gives up. Without it they
  // might be done already and the test would show nothing.
  writeScript(home.file("faildec"),
              "case \"$1\" in *3.flac) echo \"bad block\"; exit 4;; esac\n"
              "sleep 1\nexec flac -d -f -s -o \"$2\" \"$1\"\n");
  settings.decoders[Decoder::Flac] = "faildec %s %d";
  std::vector<std::string> list;
  for (int n = 1; n <= 5; ++n) {
    list.push_back(home.file(std::to_string(n) + ".flac"));
    fs::copy_file(source("tone.flac"), list.back());
  }
  intake.drop(list);
  // Four slots for five tracks: track 5 has to wait for a free one and must not get it after the
  // failure.
  settings.decodeJobs = 4;

  // What the job reports, and whether anything of it still ran at the moment of failure.
  struct Watch final : BurnObserver {
    // Filled in after the job is made, because the job needs its observer first. It must be set
    // before start(), as failed() uses it.
    BurnJob* job = nullptr;
    std::vector<std::string> lines, failures;
    // Starts as true so that the check fails if failed() was never called to overwrite it.
    bool busyAtFailure = true;
    void lineAdded(const std::string& line) override { lines.push_back(line); }
    void failed(const std::string& message) override {
      failures.push_back(message);
      busyAtFailure = job->isBusy();
    }
  } watch;
  ToolRunner runner;
  BurnJob job(disc, strings, runner, settings, watch);
  watch.job = &job;
  job.start();
  ASSERT_TRUE(test::runEventsUntil([&] { return !watch.failures.empty(); }));
  // Handles events still waiting, so that a second report of the same failure would be counted by
  // the check that follows.
  QCoreApplication::processEvents();
  ASSERT_EQ(watch.failures.size(), 1u);
  // The message has a fixed build: track and source, exit code, the decoder's output, then the
  // command with both placeholders filled in and quoted.
  EXPECT_EQ(watch.failures[0], "Decoding failed: track 3 (\"" + list[2] +
                                   "\"): the decoder ended with exit code 4.\nIts last words:\nbad block\n"
                                   "Decoder command: faildec \"" +
                                   list[2] + "\" \"" + settings.jobDirectory + "03_3.wav\"");
  EXPECT_FALSE(watch.busyAtFailure);
  EXPECT_FALSE(job.isBusy());
  // Tracks 1 and 2 are done; 4, which ran beside them, is decoded again next time; 5 never started.
  EXPECT_EQ(watch.lines, (std::vector<std::string>{"Finished processing file #1.", "Finished processing file #2."}));
  EXPECT_EQ(disc.decodePosition(), 2);
  EXPECT_FALSE(fs::exists(settings.jobDirectory + "05_5.wav"));
  EXPECT_FALSE(fs::exists(settings.tocPath));
}

// --- ReplayGain ---

// The level of 16-bit samples, in dB against full scale.
double rmsDb(const std::string& pcm) {
  double sum = 0;
  const std::size_t count = pcm.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    // Each byte is made unsigned before the two are joined; a negative low byte would otherwise
    // spread its sign over the high one.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                                  (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
    sum += static_cast<double>(sample) * sample;
  }
  return 10 * std::log10(sum / static_cast<double>(count) / (32768.0 * 32768.0));
}

// The gain in a "Recommended ... Gain: +x.xx dB" line.
std::optional<double> recommendedGain(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find("Gain: ");
    if (line.rfind("Recommended", 0) == 0 && at != std::string::npos) return std::stod(line.substr(at + 6));
  }
  return std::nullopt;
}

// A user's CD audio file is normally burned from where it lies. With ReplayGain on it must be
// copied into the job folder first, because the tool changes files in place.
TEST_F(BurnJobTest, ReplayGainMovesTheDecodedFilesNeverTheUsersOwn) {
  test::installWavegain(home.path());
  const std::string wav = home.file("mine.wav");
  fs::copy_file(source("tone.wav"), wav);
  const std::string before = test::readFile(wav);
  intake.drop({wav, source("tone.flac")});
  settings.gainMode = GainMode::Album;
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  ASSERT_TRUE(r.done);
  // Without a write, ReplayGain is the last stage to report a status.
  EXPECT_EQ(r.status.back(),
            std::make_pair(std::string("Processing files, please wait."), std::string("ReplayGaining...")));
  // The tool's result lines, with single blanks; and its last line.
  const std::optional<double> gain = recommendedGain(r.lines);
  ASSERT_TRUE(gain.has_value()) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                          [](const std::string& l) { return l.rfind("Recommended Album Gain:", 0) == 0; }),
            2);
  EXPECT_EQ(r.lines.back().find("WaveGain processing completed"), 0u) << r.lines.back();
  for (const std::string& line : r.lines) EXPECT_EQ(line.find("  "), std::string::npos) << line;

  // The user's WAV file is as it was; its copy in the job folder got the album gain, and so
  // did the decoded FLAC, by the same amount.
  EXPECT_EQ(test::readFile(wav), before);
  // Both tracks hold the same samples before the gain, since FLAC is lossless, so one starting
  // level serves for both.
  const double original = rmsDb(audioOf(source("tone.wav")));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(track(i).wavFile.rfind(settings.jobDirectory, 0), 0u) << track(i).wavFile;
    // A gain of x dB moves the level by x dB, so the difference must equal the value the tool
    // announced. The 0.05 dB leaves room for rounding to whole samples.
    EXPECT_NEAR(rmsDb(audioOf(track(i).wavFile)) - original, *gain, 0.05) << i;
  }
  EXPECT_EQ(test::readBackToc(settings.tocPath).exitCode, 0);
  EXPECT_EQ(disc.lastGainMode(), GainMode::Album);
}

TEST_F(BurnJobTest, ReplayGainGetsTheChosenKindsOptionsAndTheJobFilesOnly) {
  // A stand-in that notes its arguments and says what the real tool says.
  writeScript(home.file("wavegain"),
              "printf '%s\\n' \"$@\" > \"$SCORCH_HOME/wavegain.args\"\n"
              "echo 'Recommended Track Gain:   -4.20 dB  01_a.wav'\n"
              "echo 'analysing...'\n"
              "echo 'WaveGain processing completed: 3 files.'\n");
  const std::string cue = home.file("image.cue");
  fs::copy_file(source("tone.flac"), home.file("image.flac"));
  test::writeFile(cue,
                  "FILE \"image.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
  intake.drop({source("tone.wav"), cue, source("tone.mp3")});
  ASSERT_EQ(disc.trackCount(), 4);
  settings.gainMode = GainMode::Track;
  // The two sets differ in their values, so options taken from the wrong kind would show in the
  // arguments, for instance as 9.9 in place of 2.5.
  settings.albumGain = GainOptions{true, 3, true, "9.9", true};
  settings.trackGain = GainOptions{false, 0, true, "2.5", true};
  const Record r = burn();
  ASSERT_TRUE(r.failures.empty()) << r.failures.front();
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "Recommended Track Gain: -4.20 dB 01_a.wav"), r.lines.end());
  EXPECT_EQ(std::find(r.lines.begin(), r.lines.end(), "analysing..."), r.lines.end());
  const std::string j = settings.jobDirectory;
  // The image's two tracks share one decoded file: three files for four tracks, sorted, all
  // in the job folder (the WAV source as its copy).
  EXPECT_EQ(test::readFile(home.file("wavegain.args")),
            "-r\n-y\n-g\n2.5\n-t\n" + j + "01_tone.wav\n" + j + "02_tone.wav\n" + j + "03_image.wav\n");
  EXPECT_EQ(track(4).wavFile, j + "03_image.wav");
}

TEST_F(BurnJobTest, AFailedReplayGainStopsBeforeTheTocFile) {
  settings.writeDisc = true;
  // The script reports an error and ends with 1. Both of its lines must appear in the failure
  // message, after the sentence that the disc was not written.
  writeScript(home.file("wavegain"),
              "echo 'WaveGain error: 01_tone.wav: cannot open: Permission denied, left unchanged.'\n"
              "echo 'WaveGain finished with errors: 1 of 1 files left unchanged.'\nexit 1\n");
  intake.drop({source("tone.flac")});
  settings.gainMode = GainMode::Album;
  const Record r = burn();
  EXPECT_FALSE(r.done);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0],
            "ReplayGain failed, the disc was not written.\n"
            "WaveGain error: 01_tone.wav: cannot open: Permission denied, left unchanged.\n"
            "WaveGain finished with errors: 1 of 1 files left unchanged.");
  EXPECT_FALSE(fs::exists(settings.tocPath));
  // The log is created by a call of cdrdao, so its absence shows that the write was not even
  // tried.
  EXPECT_FALSE(fs::exists(home.file("cdrdao.log")));
  // The files may be half changed: the next burn decodes them again.
  EXPECT_EQ(disc.decodePosition(), 0);
  EXPECT_FALSE(disc.reburnReady());
}

using test::firstLine;
using test::processRuns;

// Adds the means to cancel a burn at a chosen moment. The scripts write their process ids to the
// home folder, which serves both as the sign that they are running and as the way to check that
// they were stopped.
class BurnJobCancelTest : public BurnJobTest {
 protected:
  ~BurnJobCancelTest() override { qunsetenv("FAKE_CDRDAO_WRITE_SECONDS"); }

  // A job that runs until `ready` holds, is cancelled and runs on to its end.
  Record cancelWhen(const std::function<bool(const Record&)>& ready) {
    Record record;
    ToolRunner runner;
    BurnJob job(disc, strings, runner, settings, record);
    job.start();
    // Also stops waiting when the burn ends early, so a condition that is never met does not use
    // up the whole waiting time.
    EXPECT_TRUE(test::runEventsUntil([&] { return ready(record) || record.done || !record.failures.empty(); }));
    // If the burn had already finished, the cancel would have nothing to stop and the test would
    // prove nothing.
    EXPECT_FALSE(record.done);
    job.cancel();
    // All three endings are accepted here, because a cancelled write reports through finished().
    // Which one was right is for the calling test to check.
    EXPECT_TRUE(test::runEventsUntil([&] { return record.wasCancelled || record.done || !record.failures.empty(); }));
    // Unlike burn(), there is no further wait: by the time the job reports its end it must already
    // be idle.
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(job.stage(), BurnStage::Ended);
    return record;
  }
};

TEST_F(BurnJobCancelTest, ADecoderThatNeverEndsIsStoppedWithWhatItStartedAndItsFileGoes) {
  // The decoder writes half a file, starts a helper and waits for ever.
  writeScript(home.file("hangdec"),
              "echo partial > \"$2\"\nsleep 300 &\necho $! > \"$SCORCH_HOME/helper.pid\"\n"
              "echo $$ > \"$SCORCH_HOME/decoder.pid\"\nwait\n");
  settings.decoders[Decoder::Flac] = "hangdec %s %d";
  intake.drop({source("tone.flac"), source("tone.mp3")});
  // Both id files are awaited, since a cancel between the two writes would leave nothing to check
  // for the decoder.
  const Record r = cancelWhen(
      [&](const Record&) { return fs::exists(home.file("decoder.pid")) && fs::exists(home.file("helper.pid")); });
  EXPECT_TRUE(r.wasCancelled);
  EXPECT_TRUE(r.failures.empty());
  // Killed at once; the system takes a moment to tell.
  EXPECT_TRUE(test::runEventsUntil([&] { return !processRuns(firstLine(home.file("decoder.pid"))); }));
  EXPECT_TRUE(test::runEventsUntil([&] { return !processRuns(firstLine(home.file("helper.pid"))); }));
  // The half-written file must be gone, or a later burn could take it for a decoded track.
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(disc.decodePosition(), 0);
  // The second track was never started, and nothing was written.
  EXPECT_EQ(r.finishedLines(), 0);
  EXPECT_FALSE(fs::exists(settings.tocPath));
}

TEST_F(BurnJobCancelTest, TracksDecodedBeforeTheCancelStayDecoded) {
  // The first track decodes normally and the second hangs after writing half a file. With exec the
  // sleep takes over the shell's process, so the noted id stays right.
  writeScript(
      home.file("hangdec"),
      "case \"$1\" in *2.flac) echo $$ > \"$SCORCH_HOME/decoder.pid\"; echo half > \"$2\"; exec sleep 300;; esac\n"
      "exec flac -d -f -s -o \"$2\" \"$1\"\n");
  settings.decoders[Decoder::Flac] = "hangdec %s %d";
  std::vector<std::string> list;
  for (int n = 1; n <= 2; ++n) {
    list.push_back(home.file(std::to_string(n) + ".flac"));
    fs::copy_file(source("tone.flac"), list.back());
  }
  intake.drop(list);
  const Record r = cancelWhen([&](const Record&) { return fs::exists(home.file("decoder.pid")); });
  EXPECT_TRUE(r.wasCancelled);
  // Track 1 is kept, both in the count and on disk; the partial file of track 2 is removed.
  EXPECT_EQ(disc.decodePosition(), 1);
  EXPECT_EQ(jobFiles(), std::vector<std::string>{"01_1.wav"});
}

TEST_F(BurnJobCancelTest, AConversionStopsAndLeavesNoTemporaryFile) {
  // Two minutes of 96 kHz audio take a while to resample; the cancel comes once its
  // temporary file is there.
  const std::string big = home.file("big.wav");
  // 120 seconds at 96000 frames of 6 bytes are about 69 MB, enough work for the cancel to arrive
  // in the middle.
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "96000", "-c", "2", "-b", "24", "-e", "signed-integer", big, "synth",
                       "120", "sine", "300"}),
            0);
  intake.drop({big});
  // The ".tmp-" in a name is how the unfinished conversion is recognised in the job folder.
  const auto temporaryThere = [&] {
    for (const std::string& name : jobFiles())
      if (name.find(".tmp-") != std::string::npos) return true;
    return false;
  };
  const Record r = cancelWhen([&](const Record&) { return temporaryThere(); });
  // A machine quick enough to finish first would fail here, so the message tells that case from a
  // cancel that did not work.
  EXPECT_TRUE(r.wasCancelled) << (r.done ? "the conversion ended before the cancel" : "");
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(big));
  EXPECT_EQ(disc.decodePosition(), 0);
}

// Cancelling here undoes more than a cancel during decoding: the tool may have changed some files
// and not others, so both decoded tracks are dropped and the position goes back to 0.
TEST_F(BurnJobCancelTest, ReplayGainIsStoppedAndEveryDecodedFileGoes) {
  // A wavegain that has begun its temporary file and hangs.
  writeScript(
      home.file("wavegain"),
      "for f; do case \"$f\" in *.wav) : > \"$(dirname \"$f\")/.$(basename \"$f\").wavegain-$$-1\";; esac; done\n"
      "echo $$ > \"$SCORCH_HOME/wavegain.pid\"\nexec sleep 300\n");
  intake.drop({source("tone.flac"), source("tone.mp3")});
  settings.gainMode = GainMode::Album;
  const Record r = cancelWhen([&](const Record&) { return fs::exists(home.file("wavegain.pid")); });
  EXPECT_TRUE(r.wasCancelled);
  EXPECT_FALSE(processRuns(firstLine(home.file("wavegain.pid"))));
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(disc.decodePosition(), 0);
  EXPECT_FALSE(disc.reburnReady());
  EXPECT_FALSE(fs::exists(settings.tocPath));
}

TEST_F(BurnJobCancelTest, AWriteIsStoppedInOrderAndSaysWhatCdrdaoSaid) {
  settings.writeDisc = true;
  // Makes the write last long enough to be cancelled while it runs; the destructor of this fixture
  // clears it again.
  qputenv("FAKE_CDRDAO_WRITE_SECONDS", "60");
  intake.drop({source("tone.flac")});
  // Waits for cdrdao's line about the first track, so that the cancel meets a write in progress
  // and not its preparation.
  const auto writing = [](const Record& r) {
    return std::any_of(r.lines.begin(), r.lines.end(),
                       [](const std::string& l) { return l.rfind("Writing track 01", 0) == 0; });
  };
  const Record r = cancelWhen(writing);
  // cdrdao is given the chance to stop by itself, and its exit code ends the job through
  // finished(). Its last words therefore still reach the log.
  EXPECT_FALSE(r.wasCancelled);
  ASSERT_TRUE(r.done);
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "WARNING: Writing/simulation/read-test aborted on user request."),
            r.lines.end());
  EXPECT_EQ(r.lines.back(), "ERROR: Writing failed.");
  EXPECT_EQ(r.status.back(), std::make_pair(strings.text(TextId::EndStage), strings.text(TextId::WriteCancelled)));
  // The decoded files are whole: the list can be written again on a new disc.
  EXPECT_TRUE(disc.reburnReady());
}

// A cue sheet whose hidden first track lies in a file of its own: that file's decoder
// goes through the same stage as every track's, and a cancel stops it.
TEST_F(BurnJobCancelTest, TheDecoderOfAHiddenTracksOwnFileIsStoppedToo) {
  fs::copy_file(source("tone.flac"), home.file("hidden.flac"));
  fs::copy_file(source("tone.flac"), home.file("album.flac"));
  // Track 1 has its index 00 in hidden.flac and its index 01 in album.flac, so its pregap comes
  // from a file that no track's main audio uses. Track 2 starts 4 seconds into the 5 second album
  // file.
  test::writeFile(home.file("sheet.cue"),
                  "FILE \"hidden.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                  "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  writeScript(home.file("slowdec"),
              "case \"$1\" in *hidden.flac) echo $$ > \"$SCORCH_HOME/hidden.pid\"; sleep 20;; esac\n"
              "exec flac -d -f -s -o \"$2\" \"$1\"\n");
  settings.decoders[Decoder::Flac] = "slowdec %s %d";
  intake.drop({home.file("sheet.cue")});
  ASSERT_EQ(disc.trackCount(), 2);
  // Waits for the id itself and not just for the file, which exists for a moment before the shell
  // has written into it.
  const Record r = cancelWhen([&](const Record&) { return !firstLine(home.file("hidden.pid")).empty(); });
  EXPECT_TRUE(r.wasCancelled);
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.failures.empty()) << (r.failures.empty() ? "" : r.failures.front());
  EXPECT_TRUE(test::runEventsUntil([&] { return !processRuns(firstLine(home.file("hidden.pid"))); }));
  // No file of the hidden part may stay behind, finished or not.
  for (const std::string& name : jobFiles()) EXPECT_EQ(name.find("pregap"), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(settings.tocPath));
}

// A cancel that comes while the image's files are being put in place is too late: the
// image is written and said to be; one that comes before leaves no file of it. Never both.
TEST_F(BurnJobCancelTest, ACancelAtTheEndOfAnImageEitherWinsOrComesTooLate) {
  intake.drop({source("tone.wav"), source("tone.flac")});
  const std::string folder = home.file("images");
  fs::create_directories(folder);
  // With an image base set, the burn makes files of this name with their own extensions instead of
  // writing a disc.
  settings.imageBase = folder + "/Disc";
  // The cancel comes as the last megabyte of the image's audio is reported, or later.
  struct Watch final : Record {
    BurnJob* job = nullptr;
    int cancelAfter = 0;
    int reports = 0;
    void writeProgress(const WrittenMegabytes& written) override {
      // The count goes up only for reports in which everything is written. With cancelAfter 0 the
      // first of them cancels; with 1 it takes a second, and if none comes the image is completed
      // without a cancel.
      if (written.written >= written.total && ++reports > cancelAfter) job->cancel();
    }
  };
  // Which side wins depends on timing, so both settings are tried three times each, and either
  // outcome is accepted as long as report and files agree.
  for (int attempt = 0; attempt < 6; ++attempt) {
    SCOPED_TRACE(attempt);
    // Files of the attempt before are removed, so that the names listed below belong to this
    // attempt.
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    Watch watch;
    watch.cancelAfter = attempt % 2;
    ToolRunner runner;
    BurnJob job(disc, strings, runner, settings, watch);
    watch.job = &job;
    job.start();
    ASSERT_TRUE(test::runEventsUntil([&] { return watch.done || watch.wasCancelled || !watch.failures.empty(); }));
    ASSERT_TRUE(test::runEventsUntil([&] { return !job.isBusy(); }));
    // Gives a second, late report the chance to arrive before the check that exactly one of the
    // two came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.failures.empty()) << (watch.failures.empty() ? "" : watch.failures.front());
    EXPECT_NE(watch.done, watch.wasCancelled);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // A cancelled image must leave nothing at all in the folder, and a completed one all three
    // files, so no partial set is ever accepted.
    if (watch.wasCancelled) {
      EXPECT_EQ(names, std::vector<std::string>{});
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"Disc.bin", "Disc.cue", "Disc.toc"}));
      EXPECT_TRUE(watch.succeeded);
    }
  }
}

}  // namespace
}  // namespace scorch
