// The burn without a window, run as the real program: --toc on hostile file names, and
// --burn with the stand-in writer, succeeding and failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

class BurnCommandTest : public ::testing::Test {
 protected:
  BurnCommandTest() {
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    ::setenv("FAKE_CDRDAO_LOG", home.file("cdrdao.log").c_str(), 1);
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + home.file("tmp") + "\n");
    test::installFakeCdrdao(home.path());
  }
  ~BurnCommandTest() override {
    ::unsetenv("SCORCH_HOME");
    ::unsetenv("FAKE_CDRDAO_LOG");
    ::unsetenv("FAKE_CDRDAO_FAIL");
  }

  // A 4.5 s tone encoded as `name` (by flac or lame after its extension, else a WAV).
  std::string song(const std::string& name) {
    const std::string path = files.file(name);
    const std::string wav = files.file("source.wav");
    EXPECT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4.5", "sine", "440"}),
              0);
    if (path.size() > 5 && path.substr(path.size() - 5) == ".flac")
      EXPECT_EQ(test::run({"flac", "-s", "-f", "-o", path, wav}), 0);
    else if (path.size() > 4 && path.substr(path.size() - 4) == ".mp3")
      EXPECT_EQ(test::run({"lame", "--quiet", wav, path}), 0);
    else
      fs::copy_file(wav, path);
    fs::remove(wav);
    return path;
  }

  test::ScratchDir home;
  test::ScratchDir files;
};

TEST_F(BurnCommandTest, TocOnHostileNamesNamesFilesThatExist) {
  const std::vector<std::string> names = {"-leading dash.flac",
                                          "quote \"in\" it.mp3",
                                          "back\\slash\\.flac",
                                          "$(touch pwned).wav",
                                          "Dvo\xC5\x99\xC3\xA1k - \xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE.mp3",
                                          "trailing\\"};
  std::vector<std::string> args = {SCORCH_EXE, "--toc"};
  for (const auto& n : names) args.push_back(song(n == "trailing\\" ? n + ".flac" : n));
  std::string out;
  ASSERT_EQ(test::run(args, &out), 0) << out;
  const std::string toc = home.file("scorch.toc");
  EXPECT_NE(out.find(toc + "\n"), std::string::npos) << out;
  const test::TocReading reading = test::readBackToc(toc);
  EXPECT_EQ(reading.exitCode, 0) << reading.messages;
  EXPECT_EQ(reading.tracks.size(), names.size());
  // 4.5 s of every file, 337.5 blocks: joined gaplessly, the boundaries fall on the nearest
  // block edge (the earlier one at a tie), so the tracks take 337 and 338 blocks in turn
  // and only the end of the disc is filled up.
  int blocks = 0;
  for (std::size_t k = 0; k < reading.tracks.size(); ++k) {
    EXPECT_EQ(reading.tracks[k].length(), k % 2 == 0 ? 337 : 338) << k;
    blocks += reading.tracks[k].length();
  }
  EXPECT_EQ(blocks, 2025);
  EXPECT_FALSE(fs::exists(files.file("pwned")));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(home.file("cdrdao.log")));  // --toc writes nothing
}

TEST_F(BurnCommandTest, TocWithReplayGainChangesTheDecodedLevels) {
  // ReplayGain on, track adjustment, no dither: the decoded files move by what the tool
  // recommends for each; the wavegain beside the program does it.
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("tmp") +
                      "\n[Pre-Processing]\nReplayGain=True\nReplayGainType=1\nTrackDither=False\n");
  const std::string a = song("a.flac");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", a}, &out), 0) << out;
  const std::size_t at = out.find("Recommended Track Gain: ");
  ASSERT_NE(at, std::string::npos) << out;
  const double gain = std::stod(out.substr(at + 24));
  EXPECT_NE(out.find("WaveGain processing completed"), std::string::npos) << out;
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  ASSERT_EQ(toc.exitCode, 0) << toc.messages;
  // The level of the decoded file against the source's: sox measures both.
  auto rms = [](const std::string& wav) {
    std::string stats;
    test::run({"sox", wav, "-n", "stats"}, &stats);
    const std::size_t p = stats.find("RMS lev dB");
    return p == std::string::npos ? 0.0 : std::stod(stats.substr(p + 10));
  };
  // --toc keeps its job folder (the TOC file names the files in it) and says where it is.
  const std::string kept = "The decoded files are kept in \"";
  const std::size_t folderAt = out.find(kept);
  ASSERT_NE(folderAt, std::string::npos) << out;
  const std::string folder =
      out.substr(folderAt + kept.size(), out.find('"', folderAt + kept.size()) - folderAt - kept.size());
  EXPECT_EQ(folder.rfind(home.file("tmp") + "/scorch-", 0), 0u) << folder;
  const std::string decoded = folder + "01_a.wav";
  ASSERT_TRUE(fs::exists(decoded));
  EXPECT_NEAR(rms(decoded) - rms(a), gain, 0.05);
}

TEST_F(BurnCommandTest, TocNamesItsFileByAnAbsolutePathWhenTheHomeIsRelative) {
  const std::string wav = song("a.wav");
  const fs::path folder = fs::path(home.path());
  std::string out;
  ASSERT_EQ(test::run({"sh", "-c", "cd \"$1\" && SCORCH_HOME=\"$2\" exec \"$3\" --toc \"$4\" 2>/dev/null", "sh",
                       folder.parent_path().string(), folder.filename().string(), SCORCH_EXE, wav},
                      &out),
            0)
      << out;
  EXPECT_EQ(out, home.file("scorch.toc") + "\n");
  EXPECT_EQ(test::readBackToc(home.file("scorch.toc")).exitCode, 0);
}

// A temporary folder of its own size: a tmpfs mounted in a mount namespace of the command's
// own (`unshare -rm`), which needs no privileges where user namespaces are allowed.
bool smallFoldersAvailable() { return test::run({"unshare", "-rm", "true"}) == 0; }

TEST_F(BurnCommandTest, HighResolutionSourcesAreRefusedBeforeDecodingWhenTheirDecodedFilesDoNotFit) {
  if (!smallFoldersAvailable()) GTEST_SKIP() << "no mount namespaces here";
  // Four 10 s tracks of 96 kHz 24-bit stereo: flac writes 5.8 MB for each before it is made
  // 1.8 MB of CD audio, two at a time. The CD audio alone (7.8 MB) fits in 12 MB; with the
  // decoders' own files (up to 19 MB) it does not.
  std::vector<std::string> sources;
  for (int i = 1; i <= 4; ++i) {
    sources.push_back(files.file("hires" + std::to_string(i) + ".flac"));
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "96000", "-b", "24", "-c", "2", sources.back(), "synth", "10",
                         "whitenoise", "vol", "0.3"}),
              0);
  }
  const std::string temp = home.file("tmp");
  fs::create_directories(temp);
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + temp + "\nDecodeJobs=2\n");
  const auto burnIn = [&](const std::string& size, std::string& out) {
    std::vector<std::string> args = {"unshare",
                                     "-rm",
                                     "sh",
                                     "-c",
                                     "mount -t tmpfs -o size=\"$1\" scorch-test \"$2\" && shift 2 && exec \"$@\"",
                                     "sh",
                                     size,
                                     temp,
                                     SCORCH_EXE,
                                     "--burn"};
    args.insert(args.end(), sources.begin(), sources.end());
    return test::run(args, &out);
  };
  std::string out;
  EXPECT_EQ(burnIn("12m", out), 1) << out;
  EXPECT_NE(out.find("Not enough room in the temp folder for the decoded files (MB needed / free): 19 / 12"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Finished processing file"), std::string::npos) << out;  // nothing was decoded
  EXPECT_FALSE(fs::exists(home.file("cdrdao.log")));

  ASSERT_EQ(burnIn("24m", out), 0) << out;
  EXPECT_EQ(out.find("No space left"), std::string::npos) << out;
  const auto calls = test::fakeCdrdaoCalls(home.file("cdrdao.log"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].front(), "write");
}

TEST_F(BurnCommandTest, BurnRunsTheWriterAndExitsWithItsStatus) {
  const std::string a = song("a.flac");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--burn", "--simulate", a}, &out), 0) << out;
  EXPECT_NE(out.find("Starting write simulation at speed 24..."), std::string::npos) << out;
  EXPECT_EQ(out.find("Cdrdao version"), std::string::npos) << out;
  const auto calls = test::fakeCdrdaoCalls(home.file("cdrdao.log"));
  // The blank disc is measured first, then the simulation runs.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].front(), "disk-info");
  EXPECT_EQ(calls[1].front(), "simulate");
  EXPECT_NE(std::find(calls[1].begin(), calls[1].end(), "24"), calls[1].end());

  ::setenv("FAKE_CDRDAO_FAIL", "1", 1);
  EXPECT_NE(test::run({SCORCH_EXE, "--burn", a}, &out), 0);
  EXPECT_NE(out.find("Writing failed!"), std::string::npos) << out;
}

TEST_F(BurnCommandTest, TheProgressLineFollowsTheDrive) {
  // Ten tracks written a megabyte per 0.3 s: the console shows what cdrdao has written and
  // 100 % only when the write is over.
  std::vector<std::string> args{SCORCH_EXE, "--burn"};
  const std::string a = song("a.wav");
  for (int i = 0; i < 10; ++i) args.push_back(a);
  ::setenv("FAKE_CDRDAO_WRITE_PACE", "0.3", 1);
  std::string out;
  const int status = test::run(args, &out);
  ::unsetenv("FAKE_CDRDAO_WRITE_PACE");
  ASSERT_EQ(status, 0) << out;
  // The progress line is rewritten with CR; its states in order.
  std::vector<std::string> states;
  std::size_t at = 0;
  while ((at = out.find('\r', at)) != std::string::npos) {
    const std::size_t end = out.find_first_of("\r\n", at + 1);
    states.push_back(out.substr(at + 1, end - at - 1));
    at = end;
  }
  ASSERT_GE(states.size(), 2u) << out;
  for (std::size_t i = 0; i + 1 < states.size(); ++i)
    EXPECT_EQ(states[i].find("(100%)"), std::string::npos) << states[i];
  EXPECT_NE(states.back().find("(100%)"), std::string::npos) << states.back();
  int written = 0, total = 0;
  ASSERT_EQ(std::sscanf(states.back().c_str() + states.back().find("), ") + 3, "%d of %d MB", &written, &total), 2)
      << states.back();
  EXPECT_EQ(written, total);
  EXPECT_GE(total, 7);  // 45 s of CD audio
}

TEST_F(BurnCommandTest, NothingToBurnAndNoWriterAreErrors) {
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", files.file("missing.wav")}, &out), 1);
  EXPECT_FALSE(out.empty());
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=\n");
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", song("b.wav")}, &out), 1);
  EXPECT_NE(out.find("writer"), std::string::npos) << out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--help"}, &out), 0);
  EXPECT_NE(out.find("--burn [--simulate]"), std::string::npos);
}

// --copies N writes N discs from the same TOC file: after each but the last the tray opens
// and a line on standard input goes on; the end of the input stops with the discs written.
TEST_F(BurnCommandTest, CopiesAskForEachNextBlankOnTheTerminal) {
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nEject=False\nTemp=" + home.file("tmp") + "\n");
  const std::string a = song("a.wav");
  const auto writes = [this] {
    std::vector<std::vector<std::string>> out;
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log")))
      if (!call.empty() && call[0] == "write") out.push_back(call);
    return out;
  };
  const auto has = [](const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  std::string out;
  ASSERT_EQ(test::run({"sh", "-c", "printf '\\n\\n' | \"$0\" --burn --copies 3 \"$1\"", SCORCH_EXE, a}, &out), 0)
      << out;
  ASSERT_EQ(writes().size(), 3u) << out;
  EXPECT_TRUE(has(writes()[0], "--eject"));
  EXPECT_TRUE(has(writes()[1], "--eject"));
  EXPECT_FALSE(has(writes()[2], "--eject"));  // the last follows the Eject setting
  EXPECT_NE(out.find("Disc 1 of 3 is written."), std::string::npos) << out;
  EXPECT_NE(out.find("Disc 2 of 3 is written."), std::string::npos) << out;
  EXPECT_NE(out.find("Press Enter once the blank disc is in the writer"), std::string::npos) << out;

  // No more input after the first disc: it stops there, and says how many were written.
  fs::remove(home.file("cdrdao.log"));
  ASSERT_EQ(test::run({"sh", "-c", "\"$0\" --burn --copies 2 \"$1\" < /dev/null", SCORCH_EXE, a}, &out), 0) << out;
  EXPECT_EQ(writes().size(), 1u);
  EXPECT_NE(out.find("1 of 2 discs written."), std::string::npos) << out;

  // Copies go with a burn alone, and from 1 to 99.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--toc", "--copies", "2"},
                                               {"--burn", "--simulate", "--copies", "2"},
                                               {"--burn", "--copies", "0"},
                                               {"--burn", "--copies", "100"},
                                               {"--burn", "--copies", "two"}}) {
    std::vector<std::string> argv{SCORCH_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(a);
    EXPECT_EQ(test::run(argv, &out), 2) << args.back();
  }
}

// Without a window nobody could agree to the defaults: a settings file that cannot be
// read, or holds a value that cannot be converted, stops the command with its message.
TEST_F(BurnCommandTest, SettingsFileFaultsStopTheCommand) {
  const std::string wav = song("a.wav");
  std::string out;
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nEject=Maybe\nCloseCD=2x\n");
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", wav}, &out), 1);
  EXPECT_NE(out.find("Some settings in \"" + home.file("scorch.ini") + "\" are not valid"), std::string::npos) << out;
  EXPECT_NE(out.find("[Scorch] Eject: 'Maybe' is not a valid boolean value"), std::string::npos) << out;
  EXPECT_NE(out.find("[Scorch] CloseCD: '2x' is not a valid boolean value"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(home.file("scorch.toc")));

  fs::remove(home.file("scorch.ini"));
  ASSERT_EQ(::mkfifo(home.file("scorch.ini").c_str(), 0644), 0);
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", wav}, &out), 1);
  EXPECT_NE(out.find("Cannot read the settings file \"" + home.file("scorch.ini") + "\" (Not a regular file)"),
            std::string::npos)
      << out;
  EXPECT_EQ(fs::status(home.file("scorch.ini")).type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(home.file("scorch.toc")));
}

}  // namespace
}  // namespace scorch
