// Cue sheets taken in through the intake, with audio files made by sox and flac, and the
// command-line listing of cue sheets.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

#include "app/core/intake.h"
#include "tests/support/disctest.h"
#include "burn/core/burnjob.h"
#include "burn/model/tocfile.h"
#include "import/core/cueimport.h"
#include "platform/model/paths.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

std::string cueFixture(const std::string& name) { return test::fixture("cuesheet/" + name); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class CueImportTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  CueImportTest() { tempFolder = dir.path() + "/"; }

  // A CD image of 5 minutes 30 seconds, encoded once for all tests by flac.
  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    const std::string wav = shared->file("cd.wav");
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "trim", "0", "330"}), 0);
    ASSERT_EQ(test::run({"flac", "--silent", "-o", shared->file("CD.flac"), wav}), 0);
    fs::remove(wav);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  std::string wav(const std::string& name, double seconds = 1.0) {
    const std::string path = dir.file(name);
    const auto bytes = static_cast<std::uint32_t>(seconds * 176400);
    test::writeSilentWav(path, 2, bytes);
    return path;
  }

  std::string sheet(const std::string& folder, const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    test::writeFile(path, text);
    return path;
  }

  std::string message() const { return errors.str(); }
  std::string lengthOf(const std::string& path, const std::string& ext) {
    const std::optional<std::int32_t> seconds = intake.lengthOfFile(path, ext);
    return seconds ? std::to_string(*seconds) : std::string();
  }

  static test::ScratchDir* shared;
  test::ScratchDir dir;
};

test::ScratchDir* CueImportTest::shared = nullptr;

const char* const kCdSheet =
    "FILE \"CD.flac\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    INDEX 00 03:58:10\n"
    "    INDEX 01 04:00:10\n";

TEST_F(CueImportTest, CdImageOfFiveAndAHalfMinutes) {
  intake.drop({sheet(shared->path(), "cd-example.cue", kCdSheet)});
  ASSERT_EQ(message(), "");
  ASSERT_EQ(disc.trackCount(), 2);
  const Track& t1 = track(1);
  const Track& t2 = track(2);
  EXPECT_EQ(t1.sourceFile, shared->file("CD.flac"));
  EXPECT_EQ(t1.fileType, ".flac");
  EXPECT_EQ(test::timeText(t1.index00), "00:00:00");
  EXPECT_EQ(t1.length.count(), 17860);
  EXPECT_EQ(t1.pregapLength.count(), 0);
  EXPECT_FALSE(t1.lastOfCueSheet);
  EXPECT_EQ(test::timeText(t2.index00), "03:58:10");
  EXPECT_EQ(t2.pregapLength.count(), 150);
  EXPECT_EQ(t2.cueLengthSeconds(), 92);
  EXPECT_TRUE(t2.lastOfCueSheet);
  EXPECT_EQ(twoDigits(1), "01");
  EXPECT_EQ(lengthText(1), "03:58");
  EXPECT_EQ(twoDigits(2), "02");
  EXPECT_EQ(lengthText(2), "01:32");
  EXPECT_EQ(disc.seconds(), 330);
  EXPECT_EQ(discLengthText(), "05:30");
  EXPECT_TRUE(disc.fixedOrder());
  // The entry after the last track is empty again.
  EXPECT_LT(disc.trackCount(), 3);
}

TEST_F(CueImportTest, ExtensionInCapitals) {
  fs::create_symlink(shared->file("CD.flac"), dir.file("Cd.FLAC"));
  std::string text = kCdSheet;
  text.replace(text.find("CD.flac"), 7, "Cd.FLAC");
  intake.drop({sheet(dir.path(), "caps.cue", text)});
  ASSERT_EQ(disc.trackCount(), 2) << message();
  EXPECT_EQ(track(1).fileType, ".flac");
  EXPECT_EQ(track(2).fileType, ".flac");
  EXPECT_EQ(disc.seconds(), 330);
}

TEST_F(CueImportTest, NumbersFollowTheTracksAlreadyThere) {
  intake.drop({wav("a.wav", 2.0), wav("b.wav", 3.0)});
  ASSERT_EQ(disc.trackCount(), 2);
  std::string text = kCdSheet;
  text.replace(text.find("    INDEX 01 00:00:00"), 21, "    INDEX 00 00:00:32\n    INDEX 01 00:01:00");
  intake.dispatchFile(sheet(shared->path(), "after-two.cue", text), ".cue");
  ASSERT_EQ(disc.trackCount(), 4) << message();
  EXPECT_EQ(twoDigits(3), "03");
  EXPECT_EQ(twoDigits(4), "04");
  EXPECT_EQ(test::timeText(track(3).index00), "00:00:00");
  EXPECT_EQ(track(3).pregapLength.count(), 75);
  EXPECT_TRUE(track(4).lastOfCueSheet);
  EXPECT_EQ(disc.seconds(), 5 + 330);
}

TEST_F(CueImportTest, ImageSheetFromARipper) {
  disc.setCatalog("old");
  intake.drop({cueFixture("image.cue")});
  ASSERT_EQ(message(), "");
  ASSERT_EQ(disc.trackCount(), 3);
  EXPECT_EQ(disc.catalog(), "0724384960650");
  EXPECT_EQ(disc.artist(), "The Band");
  EXPECT_EQ(disc.title(), "Image Album");
  struct Expect {
    const char* title;
    const char* performer;
    const char* isrc;
    const char* index00;
    const char* index01;
    int frames;
    int pregap;
  } expect[] = {
      {"Opening", "The Band", "GBAYE9900001", "00:00:00", "00:00:00", 30, 0},
      {"Second Song", "Guest Singer", "GBAYE9900002", "00:00:30", "00:00:40", 25, 10},
      {"Closing", "The Band", "", "00:00:55", "00:00:60", 20, 5},
  };
  for (int k = 0; k < 3; ++k) {
    const Track& e = track(k + 1);
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(e.title, expect[k].title);
    EXPECT_EQ(e.performer, expect[k].performer);
    EXPECT_EQ(e.isrc, expect[k].isrc);
    EXPECT_EQ(test::timeText(e.index00), expect[k].index00);
    EXPECT_EQ(test::timeText(e.index01), expect[k].index01);
    EXPECT_EQ(e.length.count(), expect[k].frames);
    EXPECT_EQ(e.pregapLength.count(), expect[k].pregap);
    // Seconds from the index times: 0, 0, and 1 for the last track (file end 00:01 - 00:00).
    EXPECT_EQ(e.cueLengthSeconds(), k == 2 ? 1 : 0);
    EXPECT_EQ(e.sourceFile, cueFixture("image.flac"));
    EXPECT_EQ(e.fileType, ".flac");
    EXPECT_EQ(test::timeText(e.pregap), "");
    EXPECT_EQ(e.lastOfCueSheet, k == 2);
    // The first two have no whole second between their index times and count as the whole
    // 1 s file; the last one counts its own second.
    EXPECT_EQ(lengthText(k + 1), "00:01");
    EXPECT_EQ(track(k + 1).title, expect[k].title);
  }
  EXPECT_EQ(disc.seconds(), 3);
}

TEST_F(CueImportTest, OneFilePerTrackWithGapsAtTheEndOfThePreviousFile) {
  intake.drop({cueFixture("pertrack.cue")});
  ASSERT_EQ(message(), "");
  ASSERT_EQ(disc.trackCount(), 3);
  // The byte order mark does not hide the first command.
  EXPECT_EQ(disc.artist(), "K\xC3\xBCnstlerin");
  EXPECT_EQ(disc.title(), "L\xC3\xBC" "cken am Ende");
  EXPECT_EQ(track(2).title, "Zwei \xE2\x80\x93 Stra\xC3\x9F" "e");
  const char* files[] = {"track01.wav", "track02.wav", "track03.wav"};
  const int pregaps[] = {0, -50, -30};
  const char* shown[] = {"00:01", "00:01", "00:00"};  // 1.0 s, 0.6 s and 0.4 s files
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(track(k + 1).sourceFile, cueFixture(files[k]));
    EXPECT_EQ(track(k + 1).fileType, ".wav");
    EXPECT_EQ(track(k + 1).pregapLength.count(), pregaps[k]);
    EXPECT_EQ(test::timeText(track(k + 1).index01), "00:00:00");
    EXPECT_EQ(lengthText(k + 1), shown[k]);
  }
  EXPECT_EQ(test::timeText(track(2).index00), "00:00:50");
  EXPECT_EQ(test::timeText(track(3).index00), "00:00:30");
  EXPECT_EQ(disc.seconds(), 2);
}

TEST_F(CueImportTest, PregapLinesBackslashPathAndLegacyText) {
  intake.drop({cueFixture("pregap.cue")});
  ASSERT_EQ(message(), "");
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(disc.title(), "Caf\xC3\xA9 Sessions");
  EXPECT_EQ(track(2).title, "R\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(track(1).sourceFile, cueFixture("audio/take.wav"));
  EXPECT_EQ(test::timeText(track(1).pregap), "00:02:00");
  EXPECT_EQ(test::timeText(track(2).pregap), "00:01:37");
  EXPECT_EQ(test::timeText(track(2).index00), "00:00:45");
  EXPECT_EQ(track(2).pregapLength.count(), 0);
  EXPECT_EQ(track(1).length.count(), 45);
  EXPECT_EQ(track(2).length.count(), 30);
}

TEST_F(CueImportTest, RelativeAndAbsoluteFilePaths) {
  fs::copy_file(cueFixture("track01.wav"), dir.file("near.wav"));
  const std::string text = std::string("FILE \"near.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") +
                           "FILE \"" + cueFixture("track02.wav") + "\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n";
  intake.drop({sheet(dir.path(), "paths.cue", text)});
  ASSERT_EQ(disc.trackCount(), 2) << message();
  EXPECT_EQ(track(1).sourceFile, dir.file("near.wav"));
  EXPECT_EQ(track(2).sourceFile, cueFixture("track02.wav"));
}

TEST_F(CueImportTest, MissingLastFileAbandonsTheImport) {
  intake.drop({wav("before.wav", 2.0)});
  disc.setCatalog("1234567890123");
  intake.drop({cueFixture("missing.cue")});
  EXPECT_EQ(message(), "Referenced file \"" + cueFixture("gone.flac") + "\" not found!\n");
  EXPECT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(disc.seconds(), 2);
  EXPECT_LT(disc.trackCount(), 2);
  EXPECT_LT(disc.trackCount(), 3);
  // What the sheet's disc lines set stays.
  EXPECT_EQ(disc.title(), "Half There");
  EXPECT_EQ(disc.catalog(), "1234567890123");
}

TEST_F(CueImportTest, FilesWithoutAPlayingTimeAbandonTheImport) {
  test::writeFile(dir.file("noise.flac"), std::string(4000, 'x'));
  fs::copy_file(test::fixture("admission/tagged44.m4a"), dir.file("song.m4a"));
  fs::copy_file(cueFixture("track01.wav"), dir.file("sound.aiff"));
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  intake.drop({wav("before.wav", 2.0)});
  for (const std::string name : {"noise.flac", "song.m4a", "sound.aiff"}) {
    errors.str("");
    // As the sheet's only file, and as the first of two files of one track each.
    for (const std::string& text :
         {"FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
          "FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n" +
              "FILE \"ok.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"}) {
      errors.str("");
      intake.dispatchFile(sheet(dir.path(), "x.cue", text), ".cue");
      EXPECT_EQ(message(), "Cannot read the playing time of referenced file \"" + dir.file(name) + "\"!\n");
      EXPECT_EQ(disc.trackCount(), 1);
      EXPECT_EQ(disc.trackCount(), 1);
      EXPECT_EQ(disc.seconds(), 2);
      EXPECT_LT(disc.trackCount(), 2);
    }
  }
}

TEST_F(CueImportTest, FileNameWithANulByteIsNotFound) {
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  const std::string name("ok.wav\0.wav", 10);
  intake.dispatchFile(sheet(dir.path(), "nul.cue", "FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"),
                      ".cue");
  EXPECT_EQ(message(), "Referenced file \"" + dir.path() + "/" + name + "\" not found!\n");
  EXPECT_EQ(disc.trackCount(), 0);
}

TEST_F(CueImportTest, BadTimeAbandonsTheImportWithTheConversionMessage) {
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  intake.dispatchFile(
      sheet(dir.path(), "bad.cue", "FILE \"ok.wav\" WAVE\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n"),
      ".cue");
  EXPECT_EQ(message(), "'' is not a valid integer value\n");
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(disc.trackCount(), 0);
}

TEST_F(CueImportTest, SheetThatDoesNotFitIsRefused) {
  std::vector<std::string> wavs;
  for (int i = 0; i < 100; ++i) wavs.push_back(wav("w" + std::to_string(1000 + i) + ".wav", 1.0));
  intake.drop(wavs);
  ASSERT_EQ(disc.trackCount(), 100);
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  const std::string two = "FILE \"ok.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n";
  intake.dispatchFile(sheet(dir.path(), "two.cue", two), ".cue");
  EXPECT_EQ(message(), "The cue sheet has 2 tracks, but the track list has room for only 1 more!\n");
  EXPECT_EQ(disc.trackCount(), 100);
  EXPECT_EQ(disc.trackCount(), 100);
  EXPECT_EQ(disc.seconds(), 100);
  EXPECT_LT(disc.trackCount(), 101);
  // One track still fits: it becomes entry 101.
  errors.str("");
  intake.dispatchFile(sheet(dir.path(), "one.cue", "FILE \"ok.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"),
                      ".cue");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(disc.trackCount(), 101);
  EXPECT_EQ(disc.trackCount(), 101);
  EXPECT_EQ(twoDigits(101), "101");
  EXPECT_TRUE(track(101).lastOfCueSheet);
  EXPECT_LT(disc.trackCount(), 102);
}

TEST_F(CueImportTest, SheetThatCannotBeRead) {
  struct Case {
    std::string path;
    std::string message;
  };
  std::filesystem::create_directory(dir.file("folder.cue"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.cue").c_str(), 0600), 0);
  const Case cases[] = {
      {dir.file("absent.cue"), "Cannot find the file! \"" + dir.file("absent.cue") + "\""},
      {dir.file("nofolder/x.cue"), "Cannot find the file! \"" + dir.file("nofolder/x.cue") + "\""},
      {dir.file("folder.cue"), "Cannot open the file! \"" + dir.file("folder.cue") + "\""},
      {dir.file("pipe.cue"), "Cannot open the file! \"" + dir.file("pipe.cue") + "\""},
      // A file that opens but fails to read.
      {"/proc/self/mem", "Error reading from file: Input/output error"},
  };
  for (const Case& c : cases) {
    errors.str("");
    intake.importCueSheet(c.path);
    EXPECT_EQ(message(), c.message + "\n") << c.path;
    EXPECT_EQ(disc.trackCount(), 0);
  }
}

TEST_F(CueImportTest, LengthOfFileByExtension) {
  struct Case {
    std::string path;
    std::string ext;
    std::string length;
  } cases[] = {
      {cueFixture("track01.wav"), ".wav", "1"},
      {cueFixture("track02.wav"), ".wav", "1"},  // 0.6 s
      {cueFixture("track03.wav"), ".wav", "0"},  // 0.4 s
      {cueFixture("image.flac"), ".flac", "1"},
      {shared->file("CD.flac"), ".flac", "330"},
      {test::fixture("admission/tagged.ape"), ".ape", "15"},
      {test::fixture("admission/tagged.ofr"), ".ofr", "10"},
      {dir.file("anything.shn"), ".shn", "59"},
      {test::fixture("admission/tagged44.m4a"), ".m4a", ""},
      {test::fixture("admission/faststart44.mp4"), ".mp4", ""},
      {cueFixture("track01.wav"), ".aiff", ""},
      {dir.file("absent.ogg"), ".ogg", ""},  // the reader cannot open it
      {dir.file("absent.ofr"), ".ofr", ""},
      {cueFixture("image.cue"), ".mp3", ""},  // not MPEG audio
      {cueFixture("image.cue"), ".wav", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lengthOf(c.path, c.ext), c.length) << c.path << " " << c.ext;
  // Every other reader gives the 0.5 s files of the admission fixtures a time.
  for (const std::string f : {"tagged.ogg", "tagged.wv", "tagged.mpc", "notag.mp3", "tagged.aac"}) {
    const std::string length = lengthOf(test::fixture("admission/" + f), extensionOf(f));
    EXPECT_TRUE(length == "0" || length == "1") << f << ": " << length;
  }
}

// One disc written in the styles real tools and people use: each gives the standard sheet's
// tracks, titles, performers, lengths and TOC file.
TEST_F(CueImportTest, OneDiscInEveryStyle) {
  fs::copy_file(shared->file("CD.flac"), dir.file("CD.flac"));
  fs::copy_file(shared->file("CD.flac"), dir.file("track01.flac"));
  const std::string standard =
      "REM GENRE Rock\r\nREM DATE 1999\r\nCATALOG 0724384960650\r\nPERFORMER \"The Band\"\r\nTITLE \"Album\"\r\n"
      "FILE \"CD.flac\" WAVE\r\n"
      "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    PERFORMER \"The Band\"\r\n    ISRC GBAYE9900001\r\n"
      "    FLAGS DCP\r\n    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n    TITLE \"Two \"quoted\"\"\r\n    PERFORMER \"The Band\"\r\n    INDEX 00 01:58:00\r\n"
      "    INDEX 01 02:00:00\r\n"
      "  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n    PERFORMER \"The Band\"\r\n    INDEX 01 04:00:00\r\n";
  auto restyled = [&](auto change) {
    std::string out;
    std::istringstream in(standard);
    for (std::string line; std::getline(in, line);) out += change(line.substr(0, line.size() - 1)) + "\n";
    return out;
  };
  auto stripped = [](const std::string& line) { return line.substr(line.find_first_not_of(' ')); };
  auto lower = [](const std::string& line) {
    std::string out = line;
    const std::size_t start = out.find_first_not_of(' ');
    const std::size_t end = out.find(' ', start);
    for (std::size_t i = start; i < end; ++i) out[i] = static_cast<char>(std::tolower(out[i]));
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> styles = {
      {"standard", standard},
      {"UTF-8 BOM, LF", "\xEF\xBB\xBF" + restyled([](const std::string& l) { return l; })},
      {"no indentation", restyled(stripped)},
      {"tabs", restyled([&](const std::string& l) {
         const std::size_t n = l.find_first_not_of(' ');
         return std::string(n / 2, '\t') + l.substr(n);
       })},
      {"lower-case commands", restyled(lower)},
      {"trailing blanks", restyled([](const std::string& l) { return l + "  \t "; })},
      {"unquoted file name", restyled([](const std::string& l) {
         return l == "FILE \"CD.flac\" WAVE" ? std::string("FILE CD.flac WAVE") : l;
       })},
      {"performer of the disc only", restyled([](const std::string& l) {
         return l == "    PERFORMER \"The Band\"" ? std::string("    REM no performer") : l;
       })},
  };
  std::string expectedToc;
  std::vector<std::string> expectedTracks;
  for (const auto& [style, text] : styles) {
    SCOPED_TRACE(style);
    clear();
    errors.str("");
    intake.drop({sheet(dir.path(), "disc.cue", text)});
    EXPECT_EQ(message(), "");
    ASSERT_EQ(disc.trackCount(), 3);
    EXPECT_EQ(disc.artist(), "The Band");
    EXPECT_EQ(disc.title(), "Album");
    EXPECT_EQ(disc.catalog(), "0724384960650");
    std::vector<std::string> tracks;
    for (int n = 1; n <= 3; ++n) {
      const Track& t = track(n);
      tracks.push_back(t.title + "|" + t.performer + "|" + t.isrc + "|" + lengthText(n) + "|" + t.length.text() + "|" +
                       t.pregapLength.text() + "|" + t.sourceFile);
    }
    const std::string toc = tocText(BurnJob::tocDisc(disc));
    if (style == "standard") {
      expectedTracks = tracks;
      expectedToc = toc;
      EXPECT_EQ(tracks[1], "Two \"quoted\"|The Band||02:02|02:02:00|00:02:00|" + dir.file("CD.flac"));
      EXPECT_EQ(tracks[0], "One|The Band|GBAYE9900001|01:58|01:58:00|00:00:00|" + dir.file("CD.flac"));
    }
    EXPECT_EQ(tracks, expectedTracks);
    EXPECT_EQ(toc, expectedToc);
  }
}

TEST_F(CueImportTest, SheetsWithoutTracksOrWithDataFilesAreRefusedByName) {
  fs::copy_file(shared->file("CD.flac"), dir.file("CD.flac"));
  const std::string empty = sheet(dir.path(), "empty.cue", "TITLE \"Nothing\"\nFILE \"CD.flac\" WAVE\n");
  intake.drop({empty});
  EXPECT_EQ(message(), "The cue sheet \"" + empty + "\" holds no track.\n");
  EXPECT_EQ(disc.title(), "");
  errors.str("");
  test::writeFile(dir.file("game.bin"), std::string(2352, '\0'));
  const std::string data = sheet(dir.path(), "game.cue",
                                 "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                 "FILE \"CD.flac\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
  intake.drop({data});
  EXPECT_EQ(message(), "The cue sheet \"" + data + "\" names a data file, \"" + dir.file("game.bin") +
                           "\" (BINARY); Scorch writes audio tracks only.\n");
  EXPECT_EQ(disc.trackCount(), 0);
}

TEST(CueListing, CommandLineListsCueSheetsAsADropDoes) {
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", cueFixture("image.cue"), cueFixture("pregap.cue")}, &out), 0) << out;
  const auto got = lines(out);
  ASSERT_EQ(got.size(), 6u) << out;
  // Both sheets set the disc fields; the later one in sorted order wins.
  EXPECT_EQ(got[0], "disc\tTrio\tCaf\xC3\xA9 Sessions\t00:05");
  EXPECT_EQ(got[1], "01\t00:01\tThe Band\tOpening\t.flac\t" + cueFixture("image.flac"));
  EXPECT_EQ(got[2], "02\t00:01\tGuest Singer\tSecond Song\t.flac\t" + cueFixture("image.flac"));
  EXPECT_EQ(got[3], "03\t00:01\tThe Band\tClosing\t.flac\t" + cueFixture("image.flac"));
  // Tracks without a PERFORMER of their own are the disc performer's.
  EXPECT_EQ(got[4], "04\t00:01\tTrio\tIntro\t.wav\t" + cueFixture("audio/take.wav"));
  EXPECT_EQ(got[5], "05\t00:01\tTrio\tR\xC3\xA9sum\xC3\xA9\t.wav\t" + cueFixture("audio/take.wav"));
}

TEST(CueListing, FailuresGoToTheErrorStream) {
  std::string out;
  // Not one track was taken in: exit status 2.
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", cueFixture("missing.cue")}, &out), 2);
  EXPECT_NE(out.find("Referenced file \"" + cueFixture("gone.flac") + "\" not found!"), std::string::npos) << out;
  EXPECT_NE(out.find("disc\t\tHalf There\t00:00"), std::string::npos) << out;
}

}  // namespace
}  // namespace scorch
