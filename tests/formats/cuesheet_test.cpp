// Cue sheets read by column, and the entries an import works out from them.
#include "import/model/cuesheet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "import/model/textlines.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// Files known to exist, with the lengths the readers would give (empty: no length).
struct FakeFiles {
  std::map<std::string, std::string> lengths;
  std::vector<std::string> asked;

  CueFileQueries queries() {
    CueFileQueries q;
    q.exists = [this](const std::string& p) { return lengths.count(p) > 0; };
    q.lengthOfFile = [this](const std::string& p, const std::string& ext) {
      asked.push_back(p + " " + ext);
      auto it = lengths.find(p);
      return it == lengths.end() ? std::string() : it->second;
    };
    return q;
  }
};

std::vector<std::int32_t> secondsOf(const CueImportPlan& plan) {
  std::vector<std::int32_t> seconds;
  for (const Track& t : plan.tracks) seconds.push_back(t.seconds);
  return seconds;
}

CueImportPlan plan(std::string_view text, FakeFiles& files, int first = 1) {
  return planCueImport(parseCueSheet(text, "/cues/"), first, Disc::kMaxTracks, files.queries());
}

// A track's pieces as "file start+length" texts ("to end" for none).
std::string piecesOf(const Track& t) {
  std::string out;
  for (const TrackPiece& p : t.pieces)
    out += (out.empty() ? "" : " ") + p.file + " " + p.start.text() + "+" + (p.length ? p.length->text() : "end");
  return out;
}

const char* const kCdFlac =
    "FILE \"CD.flac\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    INDEX 00 03:58:10\n"
    "    INDEX 01 04:00:10\n";

TEST(CueSheet, ImageWithTwoTracksGivesFramesGapAndShownLengths) {
  FakeFiles files{{{"/cues/CD.flac", "330"}}, {}};
  const CueImportPlan p = plan(kCdFlac, files);
  ASSERT_EQ(p.failure, CueFailure::None);
  ASSERT_EQ(p.tracks.size(), 2u);
  const Track& t1 = p.tracks[0];
  const Track& t2 = p.tracks[1];
  EXPECT_EQ(test::timeText(t1.index00), "00:00:00");
  EXPECT_EQ(test::timeText(t1.index01), "00:00:00");
  EXPECT_EQ(piecesOf(t1), "/cues/CD.flac 00:00:00+03:58:10");
  EXPECT_EQ(t1.pregapLength.count(), 0);
  EXPECT_EQ(test::timeText(t2.index00), "03:58:10");
  EXPECT_EQ(test::timeText(t2.index01), "04:00:10");
  EXPECT_EQ(t2.pregapLength.count(), 150);
  EXPECT_EQ(piecesOf(t2), "/cues/CD.flac 03:58:10+end");
  for (const auto& e : p.tracks) {
    EXPECT_EQ(e.sourceFile, "/cues/CD.flac");
    EXPECT_EQ(e.fileType, ".flac");
  }
  // Both tracks share the file, so their seconds come from the index times: 03:58 + 01:32.
  EXPECT_EQ(secondsOf(p), (std::vector<std::int32_t>{238, 92}));
  // The file's length is read once, for the end of the last track.
  EXPECT_EQ(files.asked, (std::vector<std::string>{"/cues/CD.flac .flac"}));
}

TEST(CueSheet, ExtensionInCapitalsGivesLowerCaseFileType) {
  std::string text = kCdFlac;
  text.replace(text.find("CD.flac"), 7, "Cd.FLAC");
  FakeFiles files{{{"/cues/Cd.FLAC", "330"}}, {}};
  const CueImportPlan p = plan(text, files);
  ASSERT_EQ(p.failure, CueFailure::None);
  EXPECT_EQ(p.tracks[0].fileType, ".flac");
  EXPECT_EQ(p.tracks[0].sourceFile, "/cues/Cd.FLAC");
  EXPECT_EQ(files.asked, (std::vector<std::string>{"/cues/Cd.FLAC .flac"}));
}

TEST(CueSheet, FileNamesBecomePaths) {
  struct Case {
    const char* line;
    const char* path;
  } cases[] = {
      {"FILE \"a.wav\" WAVE", "/cues/a.wav"},
      {"FILE \"/data/music/a.wav\" WAVE", "/data/music/a.wav"},
      {"FILE \"sub\\dir\\a.wav\" WAVE", "/cues/sub/dir/a.wav"},
      {"FILE \"\\music\\a.wav\" WAVE", "/music/a.wav"},
      {"FILE \"D:\\a.wav\" WAVE", "D:\\a.wav"},
      // Between the first and the last quote; an unquoted name is the word after FILE.
      {"FILE \"name with \"\"quotes.wav\" WAVE", "/cues/name with \"\"quotes.wav"},
      {"FILE a.wav WAVE", "/cues/a.wav"},
      {"\tfile track01.wav wave  ", "/cues/track01.wav"},
      {"FILE \"a.wav WAVE", "/cues/a.wav"},
      {"FILE \"My Song.flac\"  WAVE\t", "/cues/My Song.flac"},
      {"FILE \"Café.wav\" WAVE", "/cues/Café.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(cueFileName(c.line, "/cues/"), c.path) << c.line;
  EXPECT_EQ(cueFileName("FILE \"a.wav\" WAVE", ""), "a.wav");
}

TEST(CueSheet, ColumnsOfDiscAndTrackCommands) {
  const CueSheet s = parseCueSheet(
      "REM GENRE Rock\n"
      "CATALOG 0724384960650\n"
      "PERFORMER \"The Band\"\n"
      "TITLE \"Album \"Live\"\"\n"
      "SONGWRITER \"Nobody\"\n"
      "FILE \"x.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n"
      "    TITLE \"Song\"\n"
      "    PERFORMER \"Singer\"\n"
      "    ISRC GBAYE9900001\n"
      "    FLAGS DCP\n"
      "    PREGAP 00:02:00\n"
      "    INDEX 00 00:00:00\n"
      "    INDEX 01 00:02:33\n"
      "    INDEX 02 00:09:00\n"
      "    POSTGAP 00:01:00\n",
      "/c/");
  EXPECT_EQ(s.catalog, "0724384960650");
  EXPECT_EQ(s.performer, "The Band");
  EXPECT_EQ(s.title, "Album \"Live\"");
  EXPECT_EQ(s.files, (std::vector<std::string>{"/c/x.wav"}));
  ASSERT_EQ(s.tracks.size(), 1u);
  const CueTrack& t = s.tracks[0];
  EXPECT_EQ(t.title, "Song");
  EXPECT_EQ(t.performer, "Singer");
  EXPECT_EQ(t.isrc, "GBAYE9900001");
  EXPECT_EQ(t.pregap, "00:02:00");
  EXPECT_EQ(t.index00, "00:00:00");
  EXPECT_EQ(t.index01, "00:02:33");
}

TEST(CueSheet, ValuesAreWordsOrQuotedTexts) {
  const CueSheet s = parseCueSheet(
      "CATALOG 1234567890123 \n"
      "TITLE x y\n"
      "PERFORMER \"Unclosed\n"
      "  TRACK 01 AUDIO\n"
      "    TITLE \"Trailing\"  \n"
      "    ISRC X\n"
      "    INDEX 01 1:2:3\n"
      "    INDEX 02 00:09:00\n",
      "");
  EXPECT_EQ(s.catalog, "1234567890123");
  EXPECT_EQ(s.title, "x");  // an unquoted value is one word
  EXPECT_EQ(s.performer, "Unclosed");
  EXPECT_EQ(s.tracks[0].title, "Trailing");
  EXPECT_EQ(s.tracks[0].isrc, "X");
  EXPECT_EQ(s.tracks[0].index01, "1:2:3");
  EXPECT_EQ(s.tracks[0].index00, "");
}

TEST(CueSheet, CodesAsRippersWriteThem) {
  // Quoted, and printed with hyphens between the parts of the code; a hyphenated text of
  // another layout stays as it is, for the intake to refuse by name.
  struct Case {
    const char* line;
    const char* isrc;
  };
  const Case cases[] = {
      {"ISRC US-S1Z-99-00001", "USS1Z9900001"},    {"ISRC \"US-S1Z-99-00001\"", "USS1Z9900001"},
      {"ISRC \"GBAYE9900002\"", "GBAYE9900002"},   {"ISRC us-s1z-99-00003", "uss1z9900003"},
      {"ISRC US-S1Z-9900001", "US-S1Z-9900001"},   {"ISRC US-S1Z-99-0000-", "US-S1Z-99-0000-"},
      {"ISRC US--1Z-99-00001", "US--1Z-99-00001"},
  };
  for (const Case& c : cases) {
    const CueSheet s = parseCueSheet(std::string("FILE a.wav WAVE\n  TRACK 01 AUDIO\n    ") + c.line + "\n", "");
    ASSERT_EQ(s.tracks.size(), 1u);
    EXPECT_EQ(s.tracks[0].isrc, c.isrc) << c.line;
  }
  EXPECT_EQ(parseCueSheet("CATALOG \"0724384960650\"\n", "").catalog, "0724384960650");
  EXPECT_EQ(parseCueSheet("catalog   \"0724384960650\"  \n", "").catalog, "0724384960650");
  EXPECT_EQ(parseCueSheet("CATALOG 0724384960650\n", "").catalog, "0724384960650");
}

TEST(CueSheet, AnyIndentationAndLetterCase) {
  const CueSheet s = parseCueSheet(
      "catalog 0724384960650\n"
      "performer \"x\"\n"
      "\tTITLE \"tabbed\"\n"
      "file \"lower.wav\" WAVE\n"
      "FILE \"a.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n"
      "\tTITLE \"tab\"\n"
      "\t\tINDEX 01 00:00:01\n"
      " TRACK 02 AUDIO\n"
      "   TITLE \"three spaces\"\n"
      "\tTRACK 03 AUDIO\n"
      "title \"lower\"\n"
      "    INDEX 1 00:00:02\n",
      "");
  EXPECT_EQ(s.catalog, "0724384960650");
  EXPECT_EQ(s.performer, "x");
  EXPECT_EQ(s.title, "tabbed");
  EXPECT_EQ(s.files, (std::vector<std::string>{"lower.wav", "a.wav"}));
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[0].title, "tab");
  EXPECT_EQ(s.tracks[0].index01, "00:00:01");
  EXPECT_EQ(s.tracks[1].title, "three spaces");
  EXPECT_EQ(s.tracks[2].title, "lower");
  EXPECT_EQ(s.tracks[2].index01, "00:00:02");
  // No PERFORMER of their own: the disc's.
  for (const CueTrack& t : s.tracks) EXPECT_EQ(t.performer, "x");
}

TEST(CueSheet, TracksKeepTheirOwnPerformerEvenAnEmptyOne) {
  const CueSheet s = parseCueSheet(
      "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    PERFORMER \"Guest\"\n"
      "  TRACK 02 AUDIO\n    PERFORMER \"\"\n  TRACK 03 AUDIO\n",
      "");
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[0].performer, "Guest");
  EXPECT_EQ(s.tracks[1].performer, "");
  EXPECT_EQ(s.tracks[2].performer, "Band");
  // Without a disc performer nothing is taken.
  EXPECT_EQ(parseCueSheet("FILE a.wav WAVE\nTRACK 01 AUDIO\n", "").tracks[0].performer, "");
}

TEST(CueSheet, FileTypes) {
  const CueSheet s = parseCueSheet("FILE \"a b.bin\" binary\nFILE x.wav WAVE\nFILE \"m.mp3\" MP3\nFILE y.raw\n", "");
  EXPECT_EQ(s.fileTypes, (std::vector<std::string>{"BINARY", "WAVE", "MP3", ""}));
}

// A disc image's BINARY file of audio tracks is raw CD audio: its length comes from its
// size, its tracks are audio of it; a BINARY file that holds a data track stays data.
TEST(CueSheet, ABinaryFileOfAudioTracksIsRawCdAudio) {
  test::ScratchDir dir;
  const std::string bin = dir.file("Disc.bin");
  test::writeFile(bin, std::string(176400 * 12 + 1000, '\0'));
  FakeFiles files{{{bin, "1"}}, {}};
  const CueSheet image = parseCueSheet(
      "FILE \"Disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
      "    INDEX 00 00:05:00\n    INDEX 01 00:06:00\n",
      dir.path() + "/");
  EXPECT_TRUE(isRawAudioFile(image, 0));
  const CueImportPlan p = planCueImport(image, 1, Disc::kMaxTracks, files.queries());
  ASSERT_EQ(p.failure, CueFailure::None);
  ASSERT_EQ(p.tracks.size(), 2u);
  EXPECT_TRUE(files.asked.empty());  // no reader is asked: the size tells the length
  EXPECT_EQ(secondsOf(p), (std::vector<std::int32_t>{5, 7}));
  for (const Track& t : p.tracks) {
    EXPECT_TRUE(t.rawCdAudio);
    EXPECT_EQ(t.fileType, ".bin");
    EXPECT_EQ(t.sourceFile, bin);
  }
  EXPECT_EQ(piecesOf(p.tracks[1]), bin + " 00:05:00+end");

  const CueSheet mixed = parseCueSheet(
      "FILE \"Disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
      "    INDEX 01 00:06:00\n",
      dir.path() + "/");
  EXPECT_FALSE(isRawAudioFile(mixed, 0));
  EXPECT_FALSE(isRawAudioFile(parseCueSheet("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n", ""), 0));
  EXPECT_FALSE(isRawAudioFile(parseCueSheet("FILE \"a.bin\" MOTOROLA\n  TRACK 01 AUDIO\n", ""), 0));
}

TEST(CueSheet, TrackCommandsBeforeTheFirstTrackBelongToNone) {
  const CueSheet s = parseCueSheet(
      "FILE \"a.wav\" WAVE\n"
      "    TITLE \"orphan\"\n"
      "    INDEX 01 00:00:09\n"
      "  TRACK 01 AUDIO\n"
      "    INDEX 01 00:00:00\n",
      "");
  ASSERT_EQ(s.tracks.size(), 1u);
  EXPECT_EQ(s.tracks[0].title, "");
  EXPECT_EQ(s.tracks[0].index01, "00:00:00");
}

TEST(CueSheet, LaterDiscLinesReplaceEarlierOnes) {
  const CueSheet s = parseCueSheet("TITLE \"one\"\nTITLE \"two\"\nCATALOG 1111111111111\nCATALOG 2222222222222\n", "");
  EXPECT_EQ(s.title, "two");
  EXPECT_EQ(s.catalog, "2222222222222");
}

// Each TRACK belongs to the FILE before it.
TEST(CueSheet, TwoFilesForFiveTracks) {
  FakeFiles files{{{"/cues/a.wav", "60"}, {"/cues/b.wav", "60"}}, {}};
  std::string text = "FILE \"a.wav\" WAVE\n";
  for (int i = 1; i <= 5; ++i) {
    text += "  TRACK 0" + std::to_string(i) + " AUDIO\n    INDEX 01 00:0" + std::to_string(i) + ":00\n";
    if (i == 1) text += "FILE \"b.wav\" WAVE\n";
  }
  const CueImportPlan p = plan(text, files);
  ASSERT_EQ(p.failure, CueFailure::None);
  ASSERT_EQ(p.tracks.size(), 5u);
  const std::vector<std::string> expected = {"/cues/a.wav", "/cues/b.wav", "/cues/b.wav", "/cues/b.wav", "/cues/b.wav"};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(p.tracks[k].sourceFile, expected[k]) << k;
  // The first track plays all of a.wav and b.wav up to where track 2 begins.
  EXPECT_EQ(piecesOf(p.tracks[0]), "/cues/a.wav 00:00:00+end /cues/b.wav 00:00:00+00:02:00");
  EXPECT_EQ(piecesOf(p.tracks[4]), "/cues/b.wav 00:05:00+end");
  EXPECT_EQ(secondsOf(p), (std::vector<std::int32_t>{62, 1, 1, 1, 55}));
}

TEST(CueSheet, OneFilePerTrackWithGapsAtTheEndOfThePreviousFile) {
  FakeFiles files{{{"/cues/1.wav", "200"}, {"/cues/2.wav", "181"}, {"/cues/3.wav", "95"}}, {}};
  const CueImportPlan p = plan(
      "FILE \"1.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n"
      "    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n"
      "    INDEX 00 03:18:20\n"
      "FILE \"2.wav\" WAVE\n"
      "    INDEX 01 00:00:00\n"
      "  TRACK 03 AUDIO\n"
      "    INDEX 00 02:59:00\n"
      "FILE \"3.wav\" WAVE\n"
      "    INDEX 01 00:00:00\n",
      files);
  ASSERT_EQ(p.failure, CueFailure::None);
  ASSERT_EQ(p.tracks.size(), 3u);
  EXPECT_EQ(p.tracks[0].sourceFile, "/cues/1.wav");
  EXPECT_EQ(p.tracks[1].sourceFile, "/cues/2.wav");
  EXPECT_EQ(p.tracks[2].sourceFile, "/cues/3.wav");
  // The pregaps are the ends of the files before, taken to the second.
  EXPECT_EQ(p.tracks[0].pregapLength.count(), 0);
  EXPECT_EQ(p.tracks[1].pregapLength.count(), 200 * 75 - (3 * 4500 + 18 * 75 + 20));
  EXPECT_EQ(p.tracks[2].pregapLength.count(), 181 * 75 - (2 * 4500 + 59 * 75));
  EXPECT_EQ(test::timeText(p.tracks[1].index00), "03:18:20");
  EXPECT_EQ(test::timeText(p.tracks[1].index01), "00:00:00");
  EXPECT_EQ(piecesOf(p.tracks[0]), "/cues/1.wav 00:00:00+03:18:20");
  EXPECT_EQ(piecesOf(p.tracks[1]), "/cues/1.wav 03:18:20+end /cues/2.wav 00:00:00+02:59:00");
  EXPECT_EQ(piecesOf(p.tracks[2]), "/cues/2.wav 02:59:00+end /cues/3.wav 00:00:00+end");
  // Each track as it will be burned: the seconds add up to the files' 476.
  EXPECT_EQ(secondsOf(p), (std::vector<std::int32_t>{198, 181, 97}));
}

TEST(CueSheet, NumbersFollowExistingTracksAndTheFirstIndexIsForced) {
  FakeFiles files{{{"/cues/CD.flac", "330"}}, {}};
  std::string text = kCdFlac;
  text.replace(text.find("    INDEX 01 00:00:00"), 21, "    INDEX 00 00:01:00\n    INDEX 01 00:02:00");
  const CueImportPlan p = plan(text, files, 3);
  ASSERT_EQ(p.failure, CueFailure::None);
  EXPECT_EQ(p.first, 3);
  EXPECT_EQ(test::timeText(p.tracks[0].index00), "00:00:00");
  EXPECT_EQ(p.tracks[0].pregapLength.count(), 150);
}

TEST(CueSheet, TracksBeforeTheSheetDoNotChangeItsLengths) {
  // Track 2 begins 70 s into b.wav: track 1 plays a.wav and those 70 s, however many
  // tracks the list held before.
  FakeFiles files{{{"/cues/a.wav", "300"}, {"/cues/b.wav", "100"}}, {}};
  const char* text =
      "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 01:10:00\n";
  EXPECT_EQ(secondsOf(plan(text, files)), (std::vector<std::int32_t>{370, 30}));
  EXPECT_EQ(secondsOf(plan(text, files, 3)), (std::vector<std::int32_t>{370, 30}));
}

// The layouts of real sheets: an intro file and an album file, two sides of a record, a
// hidden track in a file of its own, a track with INDEX 00 only; data tracks left out.
TEST(CueSheet, EveryFileLayoutGivesTheTracksOfItsAudio) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
    std::vector<std::int32_t> seconds;
    std::vector<std::int32_t> pregaps;
  };
  const std::vector<Case> cases = {
      {"intro and album",
       "FILE intro.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE album.wav WAVE\n TRACK 02 AUDIO\n"
       "  INDEX 01 00:00:00\n TRACK 03 AUDIO\n  INDEX 00 01:00:00\n  INDEX 01 01:02:00\n TRACK 04 AUDIO\n"
       "  INDEX 01 02:00:00\n",
       {"/cues/intro.wav 00:00:00+end", "/cues/album.wav 00:00:00+01:00:00", "/cues/album.wav 01:00:00+01:00:00",
        "/cues/album.wav 02:00:00+end"},
       {30, 60, 60, 120},
       {0, 0, 150, 0}},
      {"two sides",
       "FILE side1.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 01:00:00\n"
       "FILE side2.wav WAVE\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n TRACK 04 AUDIO\n  INDEX 00 01:30:00\n"
       "  INDEX 01 01:32:00\n",
       {"/cues/side1.wav 00:00:00+01:00:00", "/cues/side1.wav 01:00:00+end", "/cues/side2.wav 00:00:00+01:30:00",
        "/cues/side2.wav 01:30:00+end"},
       {60, 60, 90, 90},
       {0, 0, 0, 150}},
      {"hidden track in its own file",
       "FILE hidden.wav WAVE\n TRACK 01 AUDIO\n  INDEX 00 00:00:00\nFILE album.wav WAVE\n  INDEX 01 00:00:00\n"
       " TRACK 02 AUDIO\n  INDEX 01 03:00:00\n",
       {"/cues/hidden.wav 00:00:00+end /cues/album.wav 00:00:00+03:00:00", "/cues/album.wav 03:00:00+end"},
       {20 + 180, 60},
       {20 * 75, 0}},
      {"hidden track before INDEX 01 of the first file",
       "FILE album.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:20:00\n TRACK 02 AUDIO\n  INDEX 01 03:00:00\n",
       {"/cues/album.wav 00:00:00+03:00:00", "/cues/album.wav 03:00:00+end"},
       {180, 60},
       {20 * 75, 0}},
      {"INDEX 00 only",
       "FILE album.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 01:00:00\n"
       " TRACK 03 AUDIO\n  INDEX 01 02:00:00\n",
       {"/cues/album.wav 00:00:00+01:00:00", "/cues/album.wav 01:00:00+01:00:00", "/cues/album.wav 02:00:00+end"},
       {60, 60, 120},
       {0, 0, 0}},
      {"a data track first",
       "FILE game.bin BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\nFILE album.wav WAVE\n TRACK 02 AUDIO\n"
       "  INDEX 00 00:00:00\n  INDEX 01 00:02:00\n",
       {"/cues/album.wav 00:00:00+end"},
       {240},
       {150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles files{{{"/cues/intro.wav", "30"},
                     {"/cues/album.wav", "240"},
                     {"/cues/side1.wav", "120"},
                     {"/cues/side2.wav", "180"},
                     {"/cues/hidden.wav", "20"}},
                    {}};
    const CueImportPlan p = plan(c.text, files);
    ASSERT_EQ(p.failure, CueFailure::None) << p.line;
    std::vector<std::string> pieces;
    std::vector<std::int32_t> pregaps;
    for (const Track& t : p.tracks) {
      pieces.push_back(piecesOf(t));
      pregaps.push_back(t.pregapLength.count());
    }
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(secondsOf(p), c.seconds);
    EXPECT_EQ(pregaps, c.pregaps);
  }
  FakeFiles files{{{"/cues/album.wav", "240"}}, {}};
  EXPECT_EQ(plan(cases.back().text, files).dataTracks, std::vector<int>{1});
}

TEST(CueSheet, Failures) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> files;
    CueFailure failure;
    std::string file;
  } cases[] = {
      {"last file missing",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE \"b.wav\" WAVE\n",
       {{"/cues/a.wav", "10"}},
       CueFailure::FileMissing,
       "/cues/b.wav"},
      {"no FILE line", "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", {}, CueFailure::NoFile, ""},
      {"unquoted name of a missing file",
       "FILE b.wav WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       {{"/cues/a.wav", "1"}},
       CueFailure::FileMissing,
       "/cues/b.wav"},
      {"last file has no length",
       "FILE \"a.m4a\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       {{"/cues/a.m4a", ""}},
       CueFailure::NoLength,
       "/cues/a.m4a"},
      {"whole file needed but missing",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"/cues/b.wav", "10"}},
       CueFailure::FileMissing,
       "/cues/a.wav"},
      {"whole file needed but unreadable",
       "FILE \"a.ogg\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"/cues/a.ogg", ""}, {"/cues/b.wav", "10"}},
       CueFailure::NoLength,
       "/cues/a.ogg"},
      {"track without INDEX 01",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
       {{"/cues/a.wav", "100"}},
       CueFailure::NoIndex,
       ""},
      {"index before the one before",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n",
       {{"/cues/a.wav", "100"}},
       CueFailure::IndexOutOfOrder,
       ""},
      {"INDEX 01 before INDEX 00",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:04:00\n",
       {{"/cues/a.wav", "100"}},
       CueFailure::IndexOutOfOrder,
       ""},
      {"letters in a time",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
       "    INDEX 01 0x:10:00\n",
       {{"/cues/a.wav", "100"}},
       CueFailure::BadTime,
       ""},
      {"seconds beyond 59",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n",
       {{"/cues/a.wav", "6000"}},
       CueFailure::BadTime,
       ""},
  };
  for (const Case& c : cases) {
    FakeFiles files{c.files, {}};
    const CueImportPlan p = plan(c.text, files);
    EXPECT_EQ(p.failure, c.failure) << c.name;
    EXPECT_EQ(p.file, c.file) << c.name;
    EXPECT_TRUE(p.tracks.empty()) << c.name;
    EXPECT_TRUE(p.tracks.empty()) << c.name;
  }
  FakeFiles files{{{"/cues/a.wav", "100"}}, {}};
  const CueImportPlan bad = plan("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 0x:00:00\n", files);
  EXPECT_EQ(bad.detail, "0x:00:00");
  EXPECT_EQ(bad.line, 3);
  // A file of 100 minutes and more is read like any other.
  FakeFiles long100{{{"/cues/a.wav", "6000"}}, {}};
  EXPECT_EQ(plan("FILE a.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", long100).tracks.at(0).seconds, 6000);
}

TEST(CueSheet, SheetMustFitTheTable) {
  std::string text = "FILE \"a.wav\" WAVE\n";
  for (int i = 0; i < 3; ++i) text += "  TRACK 01 AUDIO\n    INDEX 01 00:00:0" + std::to_string(i) + "\n";
  FakeFiles files{{{"/cues/a.wav", "10"}}, {}};
  // Tracks 99 to 101 fit (the entry after the last one still exists for its end time) ...
  EXPECT_EQ(plan(text, files, 99).failure, CueFailure::None);
  // ... tracks 100 to 102 do not, and nothing is read for them.
  files.asked.clear();
  EXPECT_EQ(plan(text, files, 100).failure, CueFailure::TooManyTracks);
  EXPECT_TRUE(files.asked.empty());
  std::string many = "FILE \"a.wav\" WAVE\n";
  for (int i = 0; i < 102; ++i) many += "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  EXPECT_EQ(plan(many, files).failure, CueFailure::TooManyTracks);
}

TEST(CueSheet, SheetWithoutTracksAddsNothing) {
  FakeFiles files{{{"/cues/a.wav", "10"}}, {}};
  const CueImportPlan p = plan("TITLE \"x\"\nFILE \"a.wav\" WAVE\n", files);
  EXPECT_EQ(p.failure, CueFailure::None);
  EXPECT_TRUE(p.tracks.empty());
  EXPECT_EQ(plan("", files).failure, CueFailure::FileMissing);
}

// Text as Windows programs and rippers write it.
TEST(CueSheetText, ByteOrderMarksLineEndsAndLegacyText) {
  const std::string body = "PERFORMER \"Caf\xC3\xA9\"\r\nTITLE \"x\"\r\n";
  // UTF-8 with a byte order mark: the mark would otherwise hide the first command.
  const CueSheet bom = parseCueSheet(decodeTextFile("\xEF\xBB\xBF" + body), "");
  EXPECT_EQ(bom.performer, "Caf\xC3\xA9");
  EXPECT_EQ(bom.title, "x");
  // Windows-1252.
  const CueSheet legacy = parseCueSheet(decodeTextFile("PERFORMER \"Caf\xE9\"\r\n"), "");
  EXPECT_EQ(legacy.performer, "Caf\xC3\xA9");
  // UTF-16 little and big endian with their marks.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (const char c : std::string("TITLE \"\xE9\"\r\n")) {
    le += c;
    le += '\0';
    be += '\0';
    be += c;
  }
  EXPECT_EQ(parseCueSheet(decodeTextFile(le), "").title, "\xC3\xA9");
  EXPECT_EQ(parseCueSheet(decodeTextFile(be), "").title, "\xC3\xA9");
  // A multi-byte character right before the closing quote stays whole.
  EXPECT_EQ(parseCueSheet("  TRACK 01 AUDIO\n    TITLE \"\xE2\x80\x93\"\n", "").tracks[0].title, "\xE2\x80\x93");
}

// A sheet or playlist edited by two programs may hold UTF-8 lines and Windows-1252 lines:
// each line is read on its own, so the UTF-8 file names stay the bytes they are on disk.
TEST(CueSheetText, EachLineIsDecodedOnItsOwn) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"mixed", "FILE \"Caf\xC3\xA9.wav\" WAVE\r\nTITLE \"Caf\xE9\"\r\n",
       "FILE \"Caf\xC3\xA9.wav\" WAVE\r\nTITLE \"Caf\xC3\xA9\"\r\n"},
      {"lone CR and LF kept", "a\xE9\rb\xC3\xA9\n\nc", "a\xC3\xA9\rb\xC3\xA9\n\nc"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF\xE9\n\xC3\xA9", "\xC3\xA9\n\xC3\xA9"},
      {"UTF-16 read whole", std::string("\xFF\xFE\xE9\0\n\0", 6), "\xC3\xA9\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeTextByLine(c.bytes), c.text) << c.name;
  const CueSheet sheet = parseCueSheet(decodeTextByLine(cases[0].bytes), "/m/");
  EXPECT_EQ(sheet.title, "Caf\xC3\xA9");
}

TEST(CueSheetText, LinesEndAtLfCrLfOrCr) {
  EXPECT_EQ(splitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(splitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(splitTextLines("a\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(splitTextLines("").empty());
}

TEST(CueSheetText, CharactersAreCountedNotBytes) {
  EXPECT_EQ(utf8Chars("a\xC3\xA9z", 2, 2), "\xC3\xA9");
  EXPECT_EQ(utf8Chars("abc", 3, 1), "");
  EXPECT_EQ(utf8Chars("abc", 2, 99), "bc");
  EXPECT_EQ(utf8Length("\xC3\xA9\xE2\x80\x93"), 2u);
}

}  // namespace
}  // namespace scorch

#include "import/model/listsheet.h"

namespace scorch {
namespace {

// SONGWRITER, and the REM lines rippers write for CD-TEXT a cue sheet has no command for,
// reach the tracks; a REM MESSAGE before the first track is the disc's.
TEST(CueSheet, SongwriterAndTheRemItemsReachTheTracks) {
  const CueSheet sheet = parseCueSheet(
      "REM MESSAGE \"For the disc\"\n"
      "FILE \"CD.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    SONGWRITER \"Writer\"\n"
      "    REM COMPOSER \"Composer\"\n    rem arranger Arranger\n    REM MESSAGE \"Hello \"there\"\"\n"
      "    REM DATE 1999\n    INDEX 01 00:00:00\n",
      "/cues/");
  EXPECT_EQ(sheet.message, "For the disc");
  ASSERT_EQ(sheet.tracks.size(), 1u);
  const CueTrack& t = sheet.tracks[0];
  EXPECT_EQ(t.songwriter, "Writer");
  EXPECT_EQ(t.composer, "Composer");
  EXPECT_EQ(t.arranger, "Arranger");
  EXPECT_EQ(t.message, "Hello \"there\"");
  FakeFiles files{{{"/cues/CD.flac", "30"}}, {}};
  const CueImportPlan p = planCueImport(sheet, 1, Disc::kMaxTracks, files.queries());
  ASSERT_EQ(p.tracks.size(), 1u);
  EXPECT_EQ(p.tracks[0].songwriter, "Writer");
  EXPECT_EQ(p.tracks[0].composer, "Composer");
  EXPECT_EQ(p.tracks[0].arranger, "Arranger");
  EXPECT_EQ(p.tracks[0].message, "Hello \"there\"");
}

// A part of a saved list may begin after the start of its first file and end before the
// end of its last one; its lengths count from there, as the list that was saved had them.
TEST(CueSheet, APartBeginsAndEndsWhereItSays) {
  FakeFiles files{{{"/cues/CD.flac", "330"}}, {}};
  const CueImportPlan p = plan(
      "FILE \"CD.flac\" WAVE\n  TRACK 02 AUDIO\n    REM SCORCH SHEET 1\n    REM SCORCH BEGIN 01:00:00\n"
      "    INDEX 00 01:00:00\n    INDEX 01 01:02:00\n  TRACK 03 AUDIO\n    REM SCORCH SHEET 1\n"
      "    INDEX 01 03:00:00\n    REM SCORCH END 04:30:00\n",
      files);
  ASSERT_EQ(p.failure, CueFailure::None);
  ASSERT_EQ(p.tracks.size(), 2u);
  EXPECT_EQ(piecesOf(p.tracks[0]), "/cues/CD.flac 01:00:00+02:00:00");
  EXPECT_EQ(p.tracks[0].pregapLength, Frames(150));
  EXPECT_EQ(p.tracks[0].index00, Frames::fromText("01:00:00"));
  EXPECT_EQ(piecesOf(p.tracks[1]), "/cues/CD.flac 03:00:00+01:30:00");
  EXPECT_EQ(secondsOf(p), (std::vector<std::int32_t>{120, 90}));
  // Times that are no times are named with their lines.
  const CueImportPlan bad =
      plan("FILE \"CD.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    REM SCORCH END 4:30\n", files);
  EXPECT_EQ(bad.failure, CueFailure::BadTime);
  EXPECT_EQ(bad.line, 4);
  // An end before the last track's index 1 is out of order.
  const CueImportPlan early =
      plan("FILE \"CD.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 01:00:00\n    REM SCORCH END 00:30:00\n", files);
  EXPECT_EQ(early.failure, CueFailure::IndexOutOfOrder);
}

// A saved list falls into parts: every file of its own, and each run of a cue sheet's
// tracks that follow on from each other, each a sheet of its own with the FILE lines it
// needs.
TEST(ListSheet, PartsOfASavedList) {
  const CueSheet sheet = parseCueSheet(
      "PERFORMER \"Disc\"\n"
      "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    REM SCORCH FILE\n    INDEX 01 00:00:00\n"
      "FILE \"hidden.wav\" WAVE\n  TRACK 02 AUDIO\n    REM SCORCH SHEET 1\n    INDEX 00 00:00:00\n"
      "FILE \"img.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    REM SCORCH SHEET 1\n"
      "    INDEX 01 02:00:00\n    REM SCORCH END 03:00:00\n"
      "FILE \"img.flac\" WAVE\n  TRACK 04 AUDIO\n    REM SCORCH SHEET 1\n    REM SCORCH BEGIN 04:00:00\n"
      "    INDEX 01 04:00:00\n"
      "FILE \"b.wav\" WAVE\n  TRACK 05 AUDIO\n    REM SCORCH FILE\n    INDEX 01 00:00:00\n"
      "FILE \"c.wav\" WAVE\n  TRACK 06 AUDIO\n    REM SCORCH FILE\n    INDEX 01 00:00:00\n",
      "/l/");
  ASSERT_TRUE(isListSheet(sheet));
  const std::vector<ListSheetPart> parts = listSheetParts(sheet);
  ASSERT_EQ(parts.size(), 5u);
  const auto filesOf = [](const ListSheetPart& p) {
    std::string out;
    for (const std::string& f : p.sheet.files) out += (out.empty() ? "" : " ") + f;
    return out;
  };
  EXPECT_TRUE(parts[0].ownFile);
  EXPECT_EQ(filesOf(parts[0]), "/l/a.wav");
  EXPECT_FALSE(parts[1].ownFile);
  EXPECT_EQ(parts[1].origin, "SHEET 1");
  EXPECT_EQ(filesOf(parts[1]), "/l/hidden.wav /l/img.flac");
  ASSERT_EQ(parts[1].sheet.tracks.size(), 2u);
  EXPECT_EQ(parts[1].sheet.tracks[0].index00File, 0);
  EXPECT_EQ(parts[1].sheet.tracks[0].index01File, 1);
  EXPECT_EQ(parts[1].sheet.tracks[1].file, 1);
  EXPECT_EQ(parts[2].origin, "SHEET 1");
  EXPECT_EQ(filesOf(parts[2]), "/l/img.flac");
  EXPECT_EQ(parts[2].sheet.tracks[0].file, 0);
  EXPECT_EQ(filesOf(parts[3]), "/l/b.wav");
  EXPECT_EQ(filesOf(parts[4]), "/l/c.wav");
  // Each part reads like the sheet it is: the tracks keep the disc performer.
  EXPECT_EQ(parts[3].sheet.tracks[0].performer, "Disc");

  // A sheet with a track that says nothing of its origin is an ordinary cue sheet.
  EXPECT_FALSE(isListSheet(parseCueSheet("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", "/")));
  EXPECT_TRUE(listSheetParts(parseCueSheet("FILE \"a.wav\" WAVE\n", "/")).empty());
}

}  // namespace
}  // namespace scorch
