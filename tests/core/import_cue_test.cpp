// Cue sheets taken in through the intake, with audio files made by sox and flac, and the
// command-line listing of cue sheets.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include "app/core/intake.h"
#include "burn/core/burnjob.h"
#include "burn/core/tocwriter.h"
#include "burn/model/tocfile.h"
#include "import/core/cueimport.h"
#include "platform/model/paths.h"
#include "tests/support/cdimage.h"
#include "tests/support/disctest.h"
#include "tests/support/messagetext.h"
#include "tests/support/shortenstream.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

std::string cueFixture(const std::string& name) { return test::fixture("cuesheet/" + name); }

// A track's pieces as "file start+length" texts ("end": to the end of the file).
std::string piecesOf(const Track& t) {
  std::string out;
  for (const TrackPiece& p : t.pieces)
    out += (out.empty() ? "" : " ") + baseNameOf(p.file) + " " + p.start.text() + "+" +
           (p.length ? p.length->text() : "end");
  return out;
}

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
    test::makeCdImage(*shared);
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
  EXPECT_EQ(piecesOf(t1), "CD 00:00:00+03:58:10");
  EXPECT_EQ(t1.pregapLength.count(), 0);
  EXPECT_EQ(test::timeText(t2.index00), "03:58:10");
  EXPECT_EQ(t2.pregapLength.count(), 150);
  EXPECT_EQ(piecesOf(t2), "CD 03:58:10+end");
  EXPECT_EQ(numberText(1), "01");
  EXPECT_EQ(lengthText(1), "03:58");
  EXPECT_EQ(numberText(2), "02");
  EXPECT_EQ(lengthText(2), "01:32");
  EXPECT_EQ(disc.seconds(), 330);
  EXPECT_EQ(discLengthText(), "05:30");
  EXPECT_TRUE(disc.fixedOrder());
  // The entry after the last track is empty again.
  EXPECT_LT(disc.trackCount(), 3);
}

// A ripper's sheet names the WAV image it ripped to; beside it lies only what was made
// from it.
TEST_F(CueImportTest, AMissingFileIsPlayedByItsNamesake) {
  const std::string text = std::string(kCdSheet);
  const auto sheetNaming = [&](const std::string& folder, const std::string& name) {
    std::string t = text;
    t.replace(t.find("CD.flac"), 7, name);
    return sheet(folder, "rip.cue", t);
  };
  struct Case {
    const char* what;
    std::vector<std::string> beside;
    const char* named;
    const char* played;  // "" when the sheet is refused
  };
  const Case cases[] = {
      {"a FLAC file for the WAV", {"Album.flac"}, "Album.wav", "Album.flac"},
      {"the name in other letter case", {"Album.flac"}, "ALBUM.wav", "Album.flac"},
      {"the same letter case first", {"ALBUM.flac", "album.flac"}, "album.wav", "album.flac"},
      {"then the first by name", {"Album.mp3", "Album.flac"}, "Album.wav", "Album.flac"},
      {"the file itself when it is there", {"Album.ape", "Album.flac"}, "Album.flac", "Album.flac"},
      {"no audio file of that name", {"Album.cue.txt", "Album.jpg", "Albums.flac"}, "Album.wav", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir folder;
    for (const std::string& name : c.beside) fs::create_symlink(shared->file("CD.flac"), folder.file(name));
    clear();
    errors.str("");
    intake.drop({sheetNaming(folder.path(), c.named)});
    if (*c.played == '\0') {
      EXPECT_EQ(message(), "Referenced file \"" + folder.file(c.named) + "\" not found!\n");
      EXPECT_EQ(disc.trackCount(), 0);
      continue;
    }
    ASSERT_EQ(disc.trackCount(), 2) << message();
    EXPECT_EQ(track(1).sourceFile, folder.file(c.played));
    EXPECT_EQ(track(2).pieces.at(0).file, folder.file(c.played));
    EXPECT_EQ(disc.seconds(), 330);
  }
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
  EXPECT_EQ(numberText(3), "03");
  EXPECT_EQ(numberText(4), "04");
  EXPECT_EQ(test::timeText(track(3).index00), "00:00:00");
  EXPECT_EQ(track(3).pregapLength.count(), 75);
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
    const char* pieces;
    int pregap;
  } expect[] = {
      {"Opening", "The Band", "GBAYE9900001", "00:00:00", "00:00:00", "image 00:00:00+00:00:30", 0},
      {"Second Song", "Guest Singer", "GBAYE9900002", "00:00:30", "00:00:40", "image 00:00:30+00:00:25", 10},
      {"Closing", "The Band", "", "00:00:55", "00:00:60", "image 00:00:55+end", 5},
  };
  for (int k = 0; k < 3; ++k) {
    const Track& e = track(k + 1);
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(e.title, expect[k].title);
    EXPECT_EQ(e.performer, expect[k].performer);
    EXPECT_EQ(e.isrc, expect[k].isrc);
    EXPECT_EQ(test::timeText(e.index00), expect[k].index00);
    EXPECT_EQ(test::timeText(e.index01), expect[k].index01);
    EXPECT_EQ(piecesOf(e), expect[k].pieces);
    EXPECT_EQ(e.pregapLength.count(), expect[k].pregap);
    EXPECT_EQ(e.sourceFile, cueFixture("image.flac"));
    EXPECT_EQ(e.fileType, ".flac");
    EXPECT_EQ(test::timeText(e.pregap), "");
    // Each track as it is burned, the seconds of its ends on the disc: the first two lie
    // within the 1 s file's first second, the last one ends with it.
    EXPECT_EQ(lengthText(k + 1), k == 2 ? "00:01" : "00:00");
    EXPECT_EQ(track(k + 1).title, expect[k].title);
  }
  EXPECT_EQ(disc.seconds(), 1);
}

TEST_F(CueImportTest, OneFilePerTrackWithGapsAtTheEndOfThePreviousFile) {
  intake.drop({cueFixture("pertrack.cue")});
  ASSERT_EQ(message(), "");
  ASSERT_EQ(disc.trackCount(), 3);
  // The byte order mark does not hide the first command.
  EXPECT_EQ(disc.artist(), "K\xC3\xBCnstlerin");
  EXPECT_EQ(disc.title(),
            "L\xC3\xBC"
            "cken am Ende");
  EXPECT_EQ(track(2).title,
            "Zwei \xE2\x80\x93 Stra\xC3\x9F"
            "e");
  const char* files[] = {"track01.wav", "track02.wav", "track03.wav"};
  // The pregap is the end of the file before; each track plays up to the next one's INDEX 00.
  const char* pieces[] = {"track01 00:00:00+00:00:50", "track01 00:00:50+end track02 00:00:00+00:00:30",
                          "track02 00:00:30+end track03 00:00:00+end"};
  // The 1.0 s, 0.6 s and 0.4 s files count as 1, 1 and 0 s: the tracks end at 0:00, 1:30
  // and 2:00 on the disc.
  const char* shown[] = {"00:00", "00:01", "00:01"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(track(k + 1).sourceFile, cueFixture(files[k]));
    EXPECT_EQ(track(k + 1).fileType, ".wav");
    EXPECT_EQ(piecesOf(track(k + 1)), pieces[k]);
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
  EXPECT_EQ(piecesOf(track(1)), "take 00:00:00+00:00:45");
  EXPECT_EQ(piecesOf(track(2)), "take 00:00:45+end");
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
  test::writeFile(dir.file("song.m4a"), std::string(5000, 'x'));  // no movie box
  fs::copy_file(cueFixture("track01.wav"), dir.file("sound.aiff"));
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  intake.drop({wav("before.wav", 2.0)});
  for (const std::string name : {"noise.flac", "song.m4a", "sound.aiff"}) {
    errors.str("");
    // As the sheet's only file, and as the first of two files of one track each.
    for (const std::string& text : {"FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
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
  intake.dispatchFile(
      sheet(dir.path(), "nul.cue", "FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"), ".cue");
  EXPECT_EQ(message(), "Referenced file \"" + dir.path() + "/" + name + "\" not found!\n");
  EXPECT_EQ(disc.trackCount(), 0);
}

// A refusal names the sheet, the line and what is wrong with it.
TEST_F(CueImportTest, RefusalsNameTheSheetTheLineAndTheFault) {
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  struct Case {
    std::string text;
    int line;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"FILE \"ok.wav\" WAVE\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n", 2,
       "the track has neither INDEX 01 nor INDEX 00."},
      {"FILE ok.wav WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 0:1O:00\n", 5,
       "this is no time mm:ss:ff: \"0:1O:00\""},
      {"REM a sheet\n  TRACK 01 AUDIO\nFILE ok.wav WAVE\n    INDEX 01 00:00:00\n", 2,
       "the track stands before the first FILE line."},
      {"FILE ok.wav WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:20\n  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n"
       "    INDEX 01 00:00:30\n",
       5, "the index lies before an earlier one, or the track before it holds no audio."},
  };
  for (const Case& c : cases) {
    errors.str("");
    const std::string path = sheet(dir.path(), "bad.cue", c.text);
    intake.dispatchFile(path, ".cue");
    EXPECT_EQ(message(), "Cue sheet \"" + path + "\", line " + std::to_string(c.line) + ": " + c.what + "\n");
    EXPECT_EQ(disc.trackCount(), 0);
  }
}

TEST_F(CueImportTest, SheetThatDoesNotFitIsRefused) {
  std::vector<std::string> wavs;
  for (int i = 0; i < 100; ++i) wavs.push_back(wav("w" + std::to_string(1000 + i) + ".wav", 1.0));
  intake.drop(wavs);
  ASSERT_EQ(disc.trackCount(), 100);
  fs::copy_file(cueFixture("track01.wav"), dir.file("ok.wav"));
  const std::string two =
      "FILE \"ok.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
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
  EXPECT_EQ(numberText(101), "101");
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
  const std::string shn = dir.file("three.shn");
  test::writeFile(shn, test::shortenFile(test::noiseSamples(3 * 44100, 2, 3), 2, 44100));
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
      {dir.file("anything.shn"), ".shn", ""},  // not there: no longer 59 s unexamined
      {shn, ".shn", "3"},
      // MP4 (an ALAC image with its cue sheet): the media header's whole seconds.
      {test::fixture("admission/tagged44.m4a"), ".m4a", "0"},
      {test::fixture("admission/faststart44.mp4"), ".mp4", "0"},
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
      tracks.push_back(t.title + "|" + t.performer + "|" + t.isrc + "|" + lengthText(n) + "|" + piecesOf(t) + "|" +
                       t.pregapLength.text() + "|" + t.sourceFile);
    }
    if (style == "standard") {
      expectedTracks = tracks;
      EXPECT_EQ(tracks[1], "Two \"quoted\"|The Band||02:02|CD 01:58:00+02:02:00|00:02:00|" + dir.file("CD.flac"));
      EXPECT_EQ(tracks[0], "One|The Band|GBAYE9900001|01:58|CD 00:00:00+01:58:00|00:00:00|" + dir.file("CD.flac"));
    }
    EXPECT_EQ(tracks, expectedTracks);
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
  // The data track is left out by name; the audio tracks come in.
  EXPECT_EQ(message(), "Data tracks left out of the cue sheet \"" + data + "\": 01\n");
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).sourceFile, dir.file("CD.flac"));
  EXPECT_EQ(disc.seconds(), 330);
  // An ISRC that is no valid code is left out by name; the track comes in. One printed
  // with hyphens between its parts is the code of those parts.
  clear();
  errors.str("");
  const std::string isrc =
      sheet(dir.path(), "isrc.cue",
            "FILE \"CD.flac\" WAVE\n  TRACK 01 AUDIO\n    ISRC US-S1Z-9900001\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    ISRC USS1Z9900002\n    INDEX 01 01:00:00\n"
            "  TRACK 03 AUDIO\n    ISRC US-S1Z-99-00003\n    INDEX 01 02:00:00\n");
  intake.drop({isrc});
  EXPECT_EQ(message(),
            isrc + ":\nThese ISRC codes are not of the form CCOOOYYSSSSS and are left out:\n01 \"US-S1Z-9900001\"\n");
  ASSERT_EQ(disc.trackCount(), 3);
  EXPECT_EQ(track(1).isrc, "");
  EXPECT_EQ(track(2).isrc, "USS1Z9900002");
  EXPECT_EQ(track(3).isrc, "USS1Z9900003");
  // An audio track in a file of data sectors cannot be played: the sheet is refused. (A
  // BINARY file of audio tracks alone is a disc image's raw audio and comes in.)
  clear();
  errors.str("");
  const std::string audioInBin =
      sheet(dir.path(), "bin.cue",
            "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
            "    INDEX 01 00:04:00\n");
  intake.drop({audioInBin});
  EXPECT_EQ(message(), "The cue sheet \"" + audioInBin + "\" names a data file, \"" + dir.file("game.bin") +
                           "\" (BINARY); Scorch writes audio tracks only.\n");
  EXPECT_EQ(disc.trackCount(), 0);
}

// Sheets of every FILE layout, with files of whole frames: the tracks, their index places
// in their files and their ISRC codes are what cuebreakpoints and cueprint read from the
// sheet, and cdrdao's show-toc of the TOC file places every track to the frame.
TEST_F(CueImportTest, EveryFileLayoutAgreesWithCuetoolsAndCdrdao) {
  struct Span {
    int pregap, start, end;  // blocks, as show-toc gives them
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> files;  // name and frames
    std::string sheet;
    std::vector<Span> spans;
  };
  const std::vector<Case> cases = {
      {"one image",
       {{"image.wav", 3000}},
       "FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n    ISRC DEABC2600001\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:09:25\n    INDEX 01 00:11:25\n  TRACK 03 AUDIO\n    INDEX 01 00:26:50\n",
       {{0, 0, 700}, {150, 850, 2000}, {0, 2000, 3000}}},
      {"one file per track, gaps at the end of the file before",
       {{"t1.wav", 800}, {"t2.wav", 900}, {"t3.wav", 1000}},
       "FILE \"t1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    ISRC DEABC2600002\n"
       "    INDEX 00 00:09:25\nFILE \"t2.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    INDEX 00 00:10:50\n"
       "FILE \"t3.wav\" WAVE\n    INDEX 01 00:00:00\n",
       {{0, 0, 700}, {100, 800, 1600}, {100, 1700, 2700}}},
      {"one file per track, gaps at the start of its own file",
       {{"t1.wav", 800}, {"t2.wav", 900}},
       "FILE \"t1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE \"t2.wav\" WAVE\n  TRACK 02 AUDIO\n"
       "    INDEX 00 00:00:00\n    INDEX 01 00:01:25\n",
       {{0, 0, 800}, {100, 900, 1700}}},
      {"intro file and album file",
       {{"intro.wav", 500}, {"album.wav", 3000}},
       "FILE \"intro.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE \"album.wav\" WAVE\n  TRACK 02 AUDIO\n"
       "    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    ISRC DEABC2600003\n    INDEX 00 00:13:25\n    INDEX 01 00:14:25\n"
       "  TRACK 04 AUDIO\n    INDEX 01 00:26:50\n",
       {{0, 0, 500}, {0, 500, 1500}, {75, 1575, 2500}, {0, 2500, 3500}}},
      {"two sides",
       {{"side1.wav", 1500}, {"side2.wav", 1600}},
       "FILE \"side1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:09:25\n"
       "FILE \"side2.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n  TRACK 04 AUDIO\n    INDEX 00 00:10:50\n"
       "    INDEX 01 00:11:25\n",
       {{0, 0, 700}, {0, 700, 1500}, {0, 1500, 2300}, {50, 2350, 3100}}},
      {"hidden track in its own file",
       {{"hidden.wav", 400}, {"album.wav", 2000}},
       "FILE \"hidden.wav\" WAVE\n  TRACK 01 AUDIO\n    ISRC DEABC2600004\n    INDEX 00 00:00:00\n"
       "FILE \"album.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:13:25\n",
       {{400, 400, 1400}, {0, 1400, 2400}}},
      {"INDEX 00 only",
       {{"album.wav", 3000}},
       "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:13:25\n"
       "  TRACK 03 AUDIO\n    INDEX 00 00:25:25\n    INDEX 01 00:26:50\n",
       {{0, 0, 1000}, {0, 1000, 1900}, {100, 2000, 3000}}},
  };
  // "m:ss.ff" of cuebreakpoints as frames.
  const auto framesOf = [](const std::string& text) {
    int m = 0, s = 0, f = 0;
    std::sscanf(text.c_str(), "%d:%d.%d", &m, &s, &f);
    return (m * 60 + s) * 75 + f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir folder;
    for (const auto& [name, frames] : c.files) test::makeCdWav(folder.file(name), frames);
    const std::string path = sheet(folder.path(), "layout.cue", c.sheet);
    clear();
    errors.str("");
    intake.drop({path});
    ASSERT_EQ(message(), "");
    const int count = disc.trackCount();

    // cueprint: the tracks and their ISRC codes.
    std::string printed;
    ASSERT_EQ(test::run({"cueprint", "-d", "%N\n", "-t", "%i\n", path}, &printed), 0) << printed;
    std::vector<std::string> expected = {std::to_string(count)};
    for (int n = 1; n <= count; ++n) expected.push_back(track(n).isrc);
    EXPECT_EQ(lines(printed), expected);
    // cuebreakpoints: every index place after the first, in the file it lies in.
    std::string breakpoints;
    ASSERT_EQ(test::run({"cuebreakpoints", "--split-gaps", path}, &breakpoints), 0) << breakpoints;
    std::vector<int> theirs, ours;
    for (const std::string& line : lines(breakpoints)) theirs.push_back(framesOf(line));
    for (int n = 2; n <= count; ++n) {
      if (track(n).pregapLength.count() > 0 && track(n).index00->count() > 0) ours.push_back(track(n).index00->count());
      if (track(n).index01->count() > 0) ours.push_back(track(n).index01->count());
    }
    EXPECT_EQ(ours, theirs);

    // The TOC file, read by cdrdao, with and without gapless boundaries: on files of whole
    // frames the two are the same.
    std::map<std::string, std::string> extra;
    for (int n = 1; n <= count; ++n) {
      disc.setWavFile(n - 1, track(n).sourceFile);
      for (const std::string& file : track(n).sourceFiles()) extra.emplace(file, file);
    }
    for (const bool gapless : {true, false}) {
      SCOPED_TRACE(gapless ? "gapless" : "track by track");
      Message error;
      const std::optional<TocDisc> toc = BurnJob::tocDisc(disc, gapless, extra, &error);
      ASSERT_TRUE(toc) << error;
      const std::string tocPath = folder.file("scorch.toc");
      ASSERT_TRUE(writeTocFile(tocPath, *toc, folder.file("job"), &error)) << error;
      const test::TocReading reading = test::readBackToc(tocPath);
      ASSERT_EQ(reading.tracks.size(), c.spans.size()) << reading.messages;
      for (std::size_t k = 0; k < c.spans.size(); ++k) {
        EXPECT_EQ(reading.tracks[k].pregap, c.spans[k].pregap) << "track " << k + 1;
        EXPECT_EQ(reading.tracks[k].start, c.spans[k].start) << "track " << k + 1;
        EXPECT_EQ(reading.tracks[k].end, c.spans[k].end) << "track " << k + 1;
      }
      // show-toc shows the ISRC of each track that has one.
      std::string shown;
      test::run({"cdrdao", "show-toc", tocPath}, &shown);
      for (int n = 1; n <= count; ++n) {
        const std::string& isrc = track(n).isrc;
        if (isrc.empty()) continue;
        EXPECT_NE(shown.find("ISRC " + isrc.substr(0, 2) + " " + isrc.substr(2, 3) + " " + isrc.substr(5, 2) + " " +
                             isrc.substr(7)),
                  std::string::npos)
            << shown;
      }
    }
  }
}

TEST(CueListing, CommandLineListsCueSheetsAsADropDoes) {
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", cueFixture("image.cue"), cueFixture("pregap.cue")}, &out), 0) << out;
  const auto got = lines(out);
  ASSERT_EQ(got.size(), 6u) << out;
  // Both sheets set the disc fields; the later one in sorted order wins. The pauses (PREGAP)
  // count in the disc's length and each track's.
  EXPECT_EQ(got[0], "disc\tTrio\tCaf\xC3\xA9 Sessions\t00:05");
  EXPECT_EQ(got[1], "01\t00:00\tThe Band\tOpening\t.flac\t" + cueFixture("image.flac"));
  EXPECT_EQ(got[2], "02\t00:00\tGuest Singer\tSecond Song\t.flac\t" + cueFixture("image.flac"));
  EXPECT_EQ(got[3], "03\t00:01\tThe Band\tClosing\t.flac\t" + cueFixture("image.flac"));
  // Tracks without a PERFORMER of their own are the disc performer's.
  EXPECT_EQ(got[4], "04\t00:02\tTrio\tIntro\t.wav\t" + cueFixture("audio/take.wav"));
  EXPECT_EQ(got[5], "05\t00:02\tTrio\tR\xC3\xA9sum\xC3\xA9\t.wav\t" + cueFixture("audio/take.wav"));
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
