// What a burn checks before it starts: the room its decoded files need, and the CD's length.
#include "burn/core/preflight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "burn/core/burnjob.h"
#include "burn/core/burnplan.h"
#include "burn/core/sourcelength.h"
#include "burn/model/discimage.h"
#include "settings/model/settings.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"
#include "texts/model/stringtable.h"

namespace scorch {
namespace {

Track trackOf(const std::string& source, int seconds) {
  Track t;
  t.sourceFile = source;
  const std::size_t dot = source.rfind('.');
  t.fileType = source.substr(dot);
  t.seconds = seconds;
  return t;
}

class PreflightTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  PreflightTest() {
    cdAudio = home.file("cd.wav");
    EXPECT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", cdAudio, "trim", "0", "1"}), 0);
    settings.jobDirectory = home.file("tmp") + "/scorch_temp/";
  }
  test::ScratchDir home;
  std::string cdAudio;
  BurnSettings settings;
};

TEST_F(PreflightTest, BytesOfTheFilesStillToDecode) {
  disc.append(trackOf(cdAudio, 60));          // used where it is
  disc.append(trackOf("/m/a.flac", 100));     // decoded
  disc.append(trackOf("/m/image.ape", 200));  // one image, two tracks
  disc.append(trackOf("/m/image.ape", 300));
  const std::uint64_t flac = 44 + 101 * kCdAudioBytesPerSecond;
  const std::uint64_t image = 44 + 201 * kCdAudioBytesPerSecond + 301 * kCdAudioBytesPerSecond;
  EXPECT_EQ(bytesToDecode(disc, settings), flac + image);
  // Tracks decoded by an earlier burn need nothing more.
  disc.setDecodePosition(2);
  EXPECT_EQ(bytesToDecode(disc, settings), image);
  // A write that is repeated as it was needs nothing.
  disc.setReburnReady(true);
  EXPECT_EQ(bytesToDecode(disc, settings), 0u);
  // ReplayGain decodes everything afresh, and copies the WAV source too.
  settings.gainMode = GainMode::Album;
  EXPECT_EQ(bytesToDecode(disc, settings), 44 + 61 * kCdAudioBytesPerSecond + flac + image);
}

TEST_F(PreflightTest, TooLittleRoomIsToldWithTheFigures) {
  disc.append(trackOf("/m/a.flac", 100));
  EXPECT_FALSE(notEnoughRoom(disc, settings, strings).has_value());
  // 63 years of CD audio (350 TB) will not fit anywhere here.
  disc.append(trackOf("/m/huge.flac", 2000000000));
  const std::optional<std::string> problem = notEnoughRoom(disc, settings, strings);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->rfind("Not enough room in the temp folder for the decoded files (MB needed / free): ", 0), 0u)
      << *problem;
  EXPECT_NE(problem->find("\"" + settings.jobDirectory + "\""), std::string::npos);
  // The job folder need not exist yet: the room of the folder above it counts.
  EXPECT_TRUE(freeBytesAt(settings.jobDirectory).has_value());
}

TEST_F(PreflightTest, TheImageIsCountedInItsFolder) {
  disc.append(trackOf("/m/a.flac", 100));
  EXPECT_FALSE(notEnoughRoomForImage(disc, settings, strings).has_value());  // no image
  settings.imageBase = home.file("images") + "/Disc";
  settings.writeDisc = false;
  EXPECT_FALSE(notEnoughRoomForImage(disc, settings, strings).has_value());
  EXPECT_TRUE(checkBurn(disc, settings, strings, std::nullopt).refusals.empty());
  // An image of 63 years fits nowhere; the folder it would go to is named.
  disc.append(trackOf("/m/huge.flac", 2000000000));
  const std::optional<std::string> problem = notEnoughRoomForImage(disc, settings, strings);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->rfind("Not enough room in the folder of the disc image (MB needed / free): ", 0), 0u) << *problem;
  EXPECT_NE(problem->find("\"" + home.file("images") + "/\""), std::string::npos) << *problem;
  // The free space in both messages is measured when each is made and may move between the
  // two: the refusal is matched by what does not move, up to the figures.
  const BurnCheck check = checkBurn(disc, settings, strings, std::nullopt);
  const std::string fixedPart = problem->substr(0, problem->find("): ") + 3);
  EXPECT_NE(std::find_if(check.refusals.begin(), check.refusals.end(),
                         [&](const std::string& refusal) {
                           return refusal.rfind(fixedPart, 0) == 0 &&
                                  refusal.find("\"" + home.file("images") + "/\"") != std::string::npos;
                         }),
            check.refusals.end());
}

TEST_F(PreflightTest, EightyMinutesFit) {
  disc.append(trackOf("/m/a.flac", 4800));
  EXPECT_FALSE(longerThanCd(disc));
  disc.append(trackOf("/m/b.flac", 1));
  EXPECT_TRUE(longerThanCd(disc));
}

TEST_F(PreflightTest, ReplayGainsCopiesCountForTheLargestFilesGainedAtOnce) {
  disc.append(trackOf("/m/a.flac", 100));
  disc.append(trackOf("/m/b.flac", 300));
  disc.append(trackOf("/m/c.flac", 200));
  EXPECT_EQ(bytesForReplayGain(disc, settings, 2), 0u) << "no ReplayGain, no copy";
  settings.gainMode = GainMode::Track;
  const auto bytes = [](int seconds) {
    return 44 + (static_cast<std::uint64_t>(seconds) + 1) * kCdAudioBytesPerSecond;
  };
  EXPECT_EQ(bytesForReplayGain(disc, settings, 1), bytes(300));
  EXPECT_EQ(bytesForReplayGain(disc, settings, 2), bytes(300) + bytes(200));
  EXPECT_EQ(bytesForReplayGain(disc, settings, 8), bytes(300) + bytes(200) + bytes(100));
}

// A decoder writes the source's own rate, channels and sample size first; that file lies
// beside the CD audio made from it until the CD audio replaces it.
TEST_F(PreflightTest, TheDecodersOwnFilesCountForTheTracksDecodingAtOnce) {
  struct Source {
    const char* name;
    std::vector<std::string> sox;  // how it is made
    std::uint64_t decoderBytes;    // what counts beside its CD audio (0: the decoder writes CD audio)
  };
  const Source sources[] = {
      {"hires.flac", {"-r", "96000", "-b", "24", "-c", "2"}, 44 + 96000 * 2 * 2 * 3},
      {"cd.flac", {"-r", "44100", "-b", "16", "-c", "2"}, 0},
      {"mono.flac", {"-r", "44100", "-b", "16", "-c", "1"}, 44 + 44100 * 2 * 1 * 2},
      {"fortyeight.mp3", {"-r", "48000", "-c", "2"}, 44 + 48000 * 2 * 2 * 2},
      {"cd.wav", {"-r", "96000", "-b", "24", "-c", "2"}, 0},  // converted straight into the job folder
  };
  std::vector<std::uint64_t> each;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string path = home.file(source.name);
    const bool mp3 = std::string(source.name).ends_with(".mp3");
    const std::string made = mp3 ? home.file("for-lame.wav") : path;
    std::vector<std::string> args = {"sox", "-D", "-n"};
    args.insert(args.end(), source.sox.begin(), source.sox.end());
    for (const std::string& word :
         {made, std::string("synth"), std::string("2"), std::string("sine"), std::string("440")})
      args.push_back(word);
    ASSERT_EQ(test::run(args), 0);
    if (mp3) {
      ASSERT_EQ(test::run({"lame", "--quiet", made, path}), 0);
    }
    clear();
    disc.append(trackOf(path, 2));
    settings.decodeJobs = 1;
    const std::uint64_t beside = bytesBesideDecoding(disc, settings);
    // lame's length is the encoder's estimate; the others count exactly.
    if (mp3) {
      EXPECT_NEAR(static_cast<double>(beside), static_cast<double>(source.decoderBytes), 48000 * 4 * 0.1);
    } else {
      EXPECT_EQ(beside, source.decoderBytes);
    }
    each.push_back(beside);
  }
  // All of them: the two largest count when two decode at once, and only then does the
  // whole list need more than its CD audio.
  clear();
  for (const Source& source : sources) disc.append(trackOf(home.file(source.name), 2));
  std::sort(each.begin(), each.end(), std::greater<>());
  settings.decodeJobs = 2;
  EXPECT_EQ(bytesBesideDecoding(disc, settings), each[0] + each[1]);
  EXPECT_EQ(bytesNeeded(disc, settings, 2), bytesToDecode(disc, settings) + each[0] + each[1]);
  // ReplayGain's copies come after the decoders' files are gone: the larger of the two counts.
  settings.gainMode = GainMode::Album;
  EXPECT_EQ(bytesNeeded(disc, settings, 2),
            bytesToDecode(disc, settings) +
                std::max(bytesBesideDecoding(disc, settings), bytesForReplayGain(disc, settings, 2)));
}

// ffmpeg writes the sample size its template asks for: the default template's 32 bits for a
// 16-bit ALAC or True Audio file at the CD rate too, which then is no CD audio and counts
// beside it; a template without a codec writes 16 bits.
TEST_F(PreflightTest, FilesFfmpegDecodesCountWhatItsTemplateWrites) {
  const std::string wav = home.file("two.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", "2", "sine", "440"}), 0);
  const std::string alac = home.file("two.m4a"), tta = home.file("two.tta");
  ASSERT_EQ(test::run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "alac", alac}), 0);
  ASSERT_EQ(test::run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "tta", tta}), 0);
  settings.decoders = defaultSettings(home.path() + "/").decoders;
  settings.decodeJobs = 1;
  for (const std::string& path : {alac, tta}) {
    SCOPED_TRACE(path);
    clear();
    intake.drop({path});
    ASSERT_EQ(disc.trackCount(), 1);
    EXPECT_EQ(bytesBesideDecoding(disc, settings), 44u + 88200u * 2u * 4u);
    const std::optional<DecoderOutput> out = decoderOutput(path, track(1).fileType, settings.decoders[Decoder::Other]);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->cdAudio);
    const std::optional<DecoderOutput> plain =
        decoderOutput(path, track(1).fileType, "ffmpeg -nostdin -i %s -f wav -y %d");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->cdAudio);
    EXPECT_EQ(plain->bytes, 44u + 88200u * 2u * 2u);
  }
}

// The length checks, by the list's length and what is known of the blank disc.
TEST_F(PreflightTest, TheLengthAgainstTheDisc) {
  settings.writerId = "/dev/sr0";
  struct Case {
    int seconds;
    std::optional<std::uint64_t> capacity;
    const char* refusal;  // the start of the refusal, or "" for none
    bool asked;
  };
  const std::uint64_t eightyMinutes = 359849;
  const std::uint64_t ninetyMinutes = 404849;
  const Case cases[] = {
      {4800, std::nullopt, "", false},    // 80 minutes fit any CD-R of 80
      {84 * 60, std::nullopt, "", true},  // unknown disc: the user is asked
      {84 * 60, eightyMinutes,
       "The list is longer than the disc in the writer holds (list / disc): 84:00:00 / 79:57:74", false},
      {84 * 60, ninetyMinutes, "", false},  // a 90-minute disc holds it: nothing to ask
      {101 * 60, std::nullopt, "The list is longer than any CD holds (at most 99:59): 101:00:00", false},
      {101 * 60, ninetyMinutes, "The list is longer than any CD holds", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    clear();
    disc.append(trackOf("/m/a.flac", c.seconds));
    const BurnCheck check = checkBurn(disc, settings, strings, c.capacity);
    if (*c.refusal) {
      ASSERT_EQ(check.refusals.size(), 1u);
      EXPECT_EQ(check.refusals[0].rfind(c.refusal, 0), 0u) << check.refusals[0];
    } else {
      EXPECT_TRUE(check.refusals.empty()) << check.refusals.front();
    }
    EXPECT_EQ(!check.question.empty(), c.asked) << check.question;
  }
}

TEST_F(PreflightTest, TrackCountShortTracksAndTheWriterAreCheckedTogether) {
  for (int i = 0; i < 99; ++i) disc.append(trackOf("/m/a.flac", 10));
  EXPECT_TRUE(checkBurn(disc, settings, strings, std::nullopt).refusals.size() == 1) << "no writer chosen";
  settings.writerId = "/dev/sr0";
  EXPECT_TRUE(checkBurn(disc, settings, strings, std::nullopt).refusals.empty());
  disc.append(trackOf("/m/b.flac", 3));
  const BurnCheck check = checkBurn(disc, settings, strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 2u);
  EXPECT_EQ(check.refusals[0], "A CD holds at most 99 tracks; the list has 100.");
  EXPECT_EQ(check.refusals[1], "Tracks shorter than 4 seconds cannot be written:\n100 00:03:00 \"/m/b.flac\"");
  // The TOC file alone needs no writer.
  settings.writerId.clear();
  settings.writeDisc = false;
  EXPECT_EQ(checkBurn(disc, settings, strings, std::nullopt).refusals.size(), 2u);
}

// The plan's own checks: every decoder program it starts, named with the tracks it would
// decode; the ReplayGain options the gain tool takes; the disc image's folder and names.
TEST_F(PreflightTest, ThePlanIsCheckedForItsDecodersItsGainAndItsImage) {
  disc.append(trackOf("/m/a.flac", 100));
  disc.append(trackOf("/m/b.mp3", 100));
  disc.append(trackOf("/m/c.flac", 100));
  settings.decoders[Decoder::Flac] = "scorch-no-such-decoder -d %s %d";
  settings.decoders[Decoder::Mp3] = "lame --decode %s %d";
  settings.writeDisc = false;
  BurnCheck check = checkPlan(planBurn(disc, settings), strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 1u) << ::testing::PrintToString(check.refusals);
  EXPECT_EQ(check.refusals[0],
            "These tracks cannot be decoded:\n01 \"/m/a.flac\"\n03 \"/m/c.flac\"\n"
            "the decoder program was not found: \"scorch-no-such-decoder\"\n"
            "Check this decoder in Settings, Decoders: Flac = scorch-no-such-decoder -d %s %d");
  // Tracks decoded by an earlier burn, and as they were, need no decoder.
  settings.decoders[Decoder::Flac] = "flac -d -f -o %d %s";

  // An additional gain the gain tool would refuse only after every track decoded.
  settings.gainMode = GainMode::Track;
  settings.trackGain = GainOptions{false, 0, true, "nan", false};
  check = checkPlan(planBurn(disc, settings), strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 1u) << ::testing::PrintToString(check.refusals);
  EXPECT_EQ(check.refusals[0],
            "The additional gain \"nan\" is not a number of decibels from -20.0 to 12.0 (Settings, ReplayGain).");
  settings.trackGain.gainText = "-2,5";  // the tool takes a comma too
  EXPECT_TRUE(checkPlan(planBurn(disc, settings), strings, std::nullopt).refusals.empty());
  settings.gainMode = GainMode::None;

  // An image into a folder that is not there; then one whose names are taken.
  settings.imageBase = home.file("nowhere") + "/Disc";
  check = checkPlan(planBurn(disc, settings), strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 1u) << ::testing::PrintToString(check.refusals);
  EXPECT_EQ(check.refusals[0], "The folder for the disc image does not exist: \"" + home.file("nowhere") + "/\"");
  std::filesystem::create_directories(home.file("images"));
  settings.imageBase = home.file("images") + "/Disc";
  EXPECT_TRUE(checkPlan(planBurn(disc, settings), strings, std::nullopt).refusals.empty());
  test::writeFile(home.file("images/Disc.cue"), "mine");
  std::filesystem::create_symlink(home.file("elsewhere"), home.file("images/Disc.bin"));
  check = checkPlan(planBurn(disc, settings), strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 1u) << ::testing::PrintToString(check.refusals);
  EXPECT_EQ(check.refusals[0], "The image files exist already; Scorch does not replace them:\n\"" +
                                   home.file("images/Disc.bin") + "\"\n\"" + home.file("images/Disc.cue") + "\"");
  // Those the user agreed to replace pass, while they are the files agreed to.
  const std::vector<NewFileSet::Replaceable> agreed = {{"Disc.cue", *nameIdentity(home.file("images/Disc.cue"))},
                                                       {"Disc.bin", *nameIdentity(home.file("images/Disc.bin"))}};
  EXPECT_TRUE(checkPlan(planBurn(disc, settings, agreed), strings, std::nullopt).refusals.empty());
  ::usleep(20000);
  test::writeFile(home.file("images/Disc.cue"), "mine, changed");
  check = checkPlan(planBurn(disc, settings, agreed), strings, std::nullopt);
  ASSERT_EQ(check.refusals.size(), 1u);
  EXPECT_EQ(check.refusals[0],
            "The image files exist already; Scorch does not replace them:\n\"" + home.file("images/Disc.cue") + "\"");
}

// A track an earlier burn decoded counts as decoded while its source is the file it was
// decoded from and its decoded file is there; from the first that is not, the list is
// decoded again, and a write is repeated only when nothing changed.
TEST_F(PreflightTest, ThePlanDecodesAgainFromTheFirstSourceThatChanged) {
  std::vector<std::string> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(home.file(std::to_string(i) + ".flac"));
    test::writeFile(sources.back(), "source " + std::to_string(i));
    Track t = trackOf(sources.back(), 10);
    disc.append(t);
    test::writeFile(home.file(std::to_string(i) + ".wav"), "decoded");
    disc.setDecoded(i, home.file(std::to_string(i) + ".wav"), fileIdentity(sources.back()));
  }
  disc.setDecodePosition(3);
  disc.setReburnReady(true);
  settings.writeDisc = true;
  BurnPlan plan = planBurn(disc, settings);
  EXPECT_TRUE(plan.writeAgain);
  EXPECT_EQ(plan.decodeFrom, 3);
  EXPECT_EQ(plan.identityOf(sources[1]), fileIdentity(sources[1]));
  // The second source replaced by another of the same name.
  ::usleep(20000);
  test::writeFile(sources[1] + ".new", "another song");
  std::filesystem::rename(sources[1] + ".new", sources[1]);
  plan = planBurn(disc, settings);
  EXPECT_FALSE(plan.writeAgain);
  EXPECT_EQ(plan.decodeFrom, 1);
  // The first track's decoded file gone.
  std::filesystem::remove(home.file("0.wav"));
  EXPECT_EQ(planBurn(disc, settings).decodeFrom, 0);
  // The plan keeps the list as it was: nothing done to the list later reaches it.
  plan = planBurn(disc, settings);
  disc.remove({0, 1});
  EXPECT_EQ(plan.disc->trackCount(), 3);
  EXPECT_EQ(plan.disc->track(0).sourceFile, sources[0]);
}

}  // namespace
}  // namespace scorch
