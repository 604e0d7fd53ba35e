// What the real program checks before and during a burn: decoded files against their
// sources, the list against the disc before any decoder starts, file names of any bytes and
// any length, and messages that name the real cause. Each run is `scorch --burn` or
// `--toc` with the stand-in writer and real decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BurnChecksTest : public ::testing::Test {
 protected:
  BurnChecksTest() {
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    ::setenv("FAKE_CDRDAO_LOG", home.file("cdrdao.log").c_str(), 1);
    settings();
    test::installFakeCdrdao(home.path());
  }
  ~BurnChecksTest() override {
    ::unsetenv("SCORCH_HOME");
    ::unsetenv("FAKE_CDRDAO_LOG");
    ::unsetenv("FAKE_CDRDAO_CAPACITY");
  }

  // The settings file: writer, temp folder and whatever `more` adds to [Scorch]; `sections`
  // follow it.
  void settings(const std::string& more = "", const std::string& sections = "") {
    test::writeFile(home.file("scorch.ini"),
                    "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + home.file("tmp") + "\n" + more + sections);
  }

  // A tone of `seconds` encoded after the name's extension (flac, lame, or a WAV) at `rate`.
  std::string song(const std::string& name, double seconds = 4.5, int rate = 44100) {
    const std::string path = files.file(name);
    const std::string wav = files.file("source.wav");
    EXPECT_EQ(test::run({"sox", "-D", "-n", "-r", std::to_string(rate), "-c", "2", "-b", "16", wav, "synth",
                         std::to_string(seconds), "sine", "440"}),
              0);
    const auto endsWith = [&](const std::string& ext) {
      return path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".flac"))
      EXPECT_EQ(test::run({"flac", "-s", "-f", "-o", path, wav}), 0);
    else if (endsWith(".mp3"))
      EXPECT_EQ(test::run({"lame", "--quiet", wav, path}), 0);
    else
      fs::copy_file(wav, path, fs::copy_options::overwrite_existing);
    fs::remove(wav);
    return path;
  }

  // A decoder stand-in in the program folder, where the tool lookup finds it.
  void decoder(const std::string& name, const std::string& body) {
    const std::string path = home.file(name);
    test::writeFile(path, "#!/bin/bash\n" + body);
    ::chmod(path.c_str(), 0755);
  }

  // Decoders that log each start to "decoded.log" before they do their work.
  void loggingFlacDecoder() {
    decoder("logflac", "echo \"$1\" >> \"" + home.file("decoded.log") + "\"\nexec flac -s -d -f -o \"$2\" \"$1\"\n");
    settings("Flac=logflac %s %d\n");
  }
  bool anyDecoderRan() const { return fs::exists(home.file("decoded.log")); }
  std::vector<std::string> cdrdaoCommands() const {
    std::vector<std::string> commands;
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log"))) commands.push_back(call.front());
    return commands;
  }

  test::ScratchDir home;
  test::ScratchDir files;
};

// --- Every decoded track is measured against its source ---

TEST_F(BurnChecksTest, ADecoderThatStopsEarlyAndExitsZeroFailsTheBurn) {
  struct Case {
    const char* what;
    const char* source;
    const char* decoderKey;
    std::string script;
    const char* problem;
  };
  const Case cases[] = {
      {"two seconds of a 4.5 s FLAC", "a.flac", "Flac", "sox \"$1\" \"$2\" trim 0 2\n", "shorter than the source"},
      {"a header and no audio", "a.flac", "Flac", "sox -n -r 44100 -c 2 -b 16 \"$2\" trim 0 0\n",
       "shorter than the source"},
      // lame on a full disk: writes fail (here: the file size limit), it exits 0 all the same.
      {"lame --decode on a full disk", "a.mp3", "Mp3",
       "trap '' XFSZ\nulimit -f 200\nexec lame --decode \"$1\" \"$2\"\n", "shorter than the source"},
      {"twice the length", "a.flac", "Flac", "sox \"$1\" \"$1\" \"$2\"\n", "longer than the source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home.file("cdrdao.log"));
    decoder("shortdec", c.script);
    settings(std::string(c.decoderKey) + "=shortdec %s %d\n");
    const std::string source = song(c.source);
    std::string out;
    EXPECT_EQ(test::run({SCORCH_EXE, "--burn", source}, &out), 1) << out;
    EXPECT_TRUE(contains(out, "Decoding failed: track 1 (\"" + source + "\")")) << out;
    EXPECT_TRUE(contains(out, c.problem)) << out;
    // FLAC counts its samples; an MP3's count is the encoder's, padding included.
    EXPECT_TRUE(
        contains(out, std::string(c.source) == "a.flac" ? "Expected: 00:04.50 (198450 samples)" : "Expected: 00:04."))
        << out;
    EXPECT_TRUE(contains(out, "Decoded: ")) << out;
    EXPECT_TRUE(contains(out, "Decoder command: shortdec \"" + source + "\"")) << out;
    // Nothing was written.
    EXPECT_TRUE(cdrdaoCommands().empty() || cdrdaoCommands() == std::vector<std::string>{"disk-info"}) << out;
  }
  // The real decoders of a whole file pass, lossy or not.
  settings();
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", song("b.flac"), song("c.mp3")}, &out), 0) << out;
}

// --- Every check before the first decoder starts ---

TEST_F(BurnChecksTest, ListsNoDiscCanTakeAreRefusedBeforeAnyDecoder) {
  loggingFlacDecoder();
  const std::string ok = song("ok.flac");
  const std::string shortOne = song("short.flac", 3);
  std::string out;

  // A track under four seconds, named.
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", ok, shortOne}, &out), 1) << out;
  EXPECT_TRUE(contains(out, "Tracks shorter than 4 seconds cannot be written:\n02 00:03:00 \"" + shortOne + "\""))
      << out;
  // 3.98 s is still too short for cdrdao, which fills a track's last frame up (3.99 s
  // makes 300 frames and passes).
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", ok, song("almost.flac", 3.98)}, &out), 1) << out;
  EXPECT_TRUE(contains(out, "Tracks shorter than 4 seconds")) << out;

  // 100 tracks.
  std::vector<std::string> hundred{SCORCH_EXE, "--burn"};
  for (int i = 0; i < 100; ++i) hundred.push_back(ok);
  EXPECT_EQ(test::run(hundred, &out), 1) << out;
  EXPECT_TRUE(contains(out, "A CD holds at most 99 tracks; the list has 100.")) << out;

  // No writer chosen.
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=\nFlac=logflac %s %d\n");
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", ok}, &out), 1) << out;
  EXPECT_TRUE(contains(out, "No CD writer is chosen.")) << out;

  EXPECT_FALSE(anyDecoderRan());
  EXPECT_TRUE(cdrdaoCommands().empty());
}

TEST_F(BurnChecksTest, TheListIsMeasuredAgainstTheBlankDisc) {
  loggingFlacDecoder();
  const std::string a = song("a.flac");
  const std::string b = song("b.flac");
  std::string out;
  // Two 4.5 s tracks take 676 blocks; a disc of 600 cannot hold them.
  ::setenv("FAKE_CDRDAO_CAPACITY", "600", 1);
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", a, b}, &out), 1) << out;
  EXPECT_TRUE(contains(out, "The list is longer than the disc in the writer holds (list / disc): 00:09:01 / 00:08:00"))
      << out;
  EXPECT_FALSE(anyDecoderRan());
  EXPECT_EQ(cdrdaoCommands(), std::vector<std::string>{"disk-info"});

  // A disc that holds them: written, and without --overburn, so that cdrdao itself would
  // refuse a TOC longer than the disc rather than write on and ruin it.
  ::setenv("FAKE_CDRDAO_CAPACITY", "700", 1);
  fs::remove(home.file("cdrdao.log"));
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", a, b}, &out), 0) << out;
  const auto calls = test::fakeCdrdaoCalls(home.file("cdrdao.log"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].front(), "disk-info");
  EXPECT_EQ(calls[1].front(), "write");
  EXPECT_EQ(std::find(calls[1].begin(), calls[1].end(), "--overburn"), calls[1].end());
}

// --- File names ---

TEST_F(BurnChecksTest, NamesThatAreNotUtf8GoThroughByteForByte) {
  const std::string flac = song("caf\xE9.flac");
  const std::string wav = song("th\xE9.wav");
  const std::string mp3 = song("cr\xE8me.mp3");
  // A playlist written on this system lists the name as its bytes.
  const std::string list = files.file("list.m3u");
  test::writeFile(list, "#EXTM3U\ncr\xE8me.mp3\n");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", flac, wav, list}, &out), 0) << out;
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  ASSERT_EQ(toc.exitCode, 0) << toc.messages;
  ASSERT_EQ(toc.tracks.size(), 3u);
  const std::string tocText = test::readFile(home.file("scorch.toc"));
  EXPECT_TRUE(contains(tocText, "\"" + wav + "\"")) << "the CD-audio WAV is played where it is, named by its bytes";
  // The listing names them as they are, too.
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", flac, list}, &out), 0) << out;
  EXPECT_TRUE(contains(out, flac)) << out;
  EXPECT_TRUE(contains(out, mp3)) << out;
}

TEST_F(BurnChecksTest, NamesAtTheFileSystemsLimitFitTheJobFolder) {
  // 250 bytes and more: the job file, the converter's temporary file and the gain tool's
  // temporary file all add to a name, and each must still fit.
  const std::string longFlac = song(std::string(245, 'f') + ".flac");
  const std::string longWav = song(std::string(250, 'w') + ".wav", 4.5, 48000);
  const std::string accented = song(std::string(240, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.flac");
  settings("", "[Pre-Processing]\nReplayGain=True\nReplayGainType=1\n");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", longFlac, longWav, accented, longFlac}, &out), 0) << out;
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  ASSERT_EQ(toc.exitCode, 0) << toc.messages;
  ASSERT_EQ(toc.tracks.size(), 4u);
  std::vector<std::string> names;
  // The run's job folder, which --toc keeps.
  std::string jobFolder;
  for (const auto& entry : fs::directory_iterator(home.file("tmp")))
    if (entry.path().filename().string().rfind("scorch-", 0) == 0) jobFolder = entry.path().string();
  ASSERT_NE(jobFolder, "") << out;
  for (const auto& entry : fs::directory_iterator(jobFolder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".lock" || name == ".kept") continue;  // the folder's own
    names.push_back(name);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.find('.'), name.size() - 4) << "no temporary file is left: " << name;
  }
  // One file per track; the same source twice comes in side by side and shares its file.
  EXPECT_EQ(names.size(), 3u);
}

// --- Messages that name the real cause ---

TEST_F(BurnChecksTest, AReadOnlyTempFolderIsToldWithTheSystemsReason) {
  const std::string readOnly = home.file("readonly");
  fs::create_directory(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  settings("", "");
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + readOnly + "/sub\n");
  std::vector<std::string> args{SCORCH_EXE, "--toc", song("a.flac")};
  // root writes into any folder; without the capabilities that allow it, it is refused
  // as any user is.
  if (::geteuid() == 0)
    args.insert(args.begin(), {"setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner"});
  std::string out;
  EXPECT_EQ(test::run(args, &out), 1) << out;
  EXPECT_TRUE(contains(out, "Cannot create the folder for the decoded files: \"" + readOnly + "/sub/")) << out;
  EXPECT_TRUE(contains(out, "Permission denied")) << out;
  EXPECT_FALSE(contains(out, "No such file or directory")) << out;
  ::chmod(readOnly.c_str(), 0755);
}

// A file whose decoder program is not installed is not taken in: the skipped files name
// the program and the setting that names it, in the user's language, and nothing is decoded.
TEST_F(BurnChecksTest, AMissingDecoderIsNamedWithItsSettingInTheUsersLanguage) {
  settings("Language=German\nFlac=scorch-kein-dekoder -d %s %d\n");
  const std::string a = song("a.flac");
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--toc", a}, &out), 1) << out;
  EXPECT_TRUE(contains(out, a + ": sein Dekoder-Programm ist nicht installiert (scorch-kein-dekoder, wie es "
                                "Einstellungen, Dekoder für FLAC nennt)"))
      << out;
  EXPECT_FALSE(contains(out, "execvp")) << out;
  EXPECT_FALSE(fs::exists(home.file("scorch.toc")));
}

TEST_F(BurnChecksTest, InvalidCodesAreReportedWhenTheCueSheetIsReadAndNeverWritten) {
  const std::string image = song("image.wav", 20);
  const std::string sheet = files.file("disc.cue");
  test::writeFile(sheet,
                  "CATALOG 12345\nFILE \"image.wav\" WAVE\n"
                  "  TRACK 01 AUDIO\n    ISRC USRC17607839\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    ISRC US-RC1-7607839\n    INDEX 01 00:10:00\n");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", sheet}, &out), 0) << out;
  EXPECT_TRUE(contains(out, "The catalog number is not 13 digits and is left out: \"12345\"")) << out;
  EXPECT_TRUE(
      contains(out, "These ISRC codes are not of the form CCOOOYYSSSSS and are left out:\n02 \"US-RC1-7607839\""))
      << out;
  const std::string tocText = test::readFile(home.file("scorch.toc"));
  EXPECT_FALSE(contains(tocText, "CATALOG")) << tocText;
  EXPECT_FALSE(contains(tocText, "US-RC1")) << tocText;
  EXPECT_TRUE(contains(tocText, "USRC17607839")) << tocText;
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  (void)image;
}

}  // namespace
}  // namespace scorch
