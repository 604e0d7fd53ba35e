// The TOC file text, line for line, and every file written here read back by the real
// cdrdao: `toc-info` must accept it, `show-toc` must find the track layout (each WAV file
// has a length of its own, so the lengths show which files it opened) and toc2cddb the
// CD-TEXT.
#include "burn/model/tocfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

Frames at(const char* text) { return Frames::fromText(text); }

class TocFileTest : public ::testing::Test {
 protected:
  // One CD image of 7:30 (33750 frames) for the cue sheet layouts.
  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    test::makeCdWav(imagePath(), 33750);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  static std::string imagePath() { return shared->file("CD image.wav"); }

  std::string wav(const std::string& name, int frames) {
    const std::string path = dir.file(name);
    test::makeCdWav(path, frames);
    return path;
  }

  // Writes the TOC text and reads it back; the file must be accepted as it stands.
  test::TocReading written(const std::string& text) {
    const std::string path = dir.file("scorch.toc");
    test::writeFile(path, text);
    test::TocReading reading = test::readBackToc(path);
    EXPECT_EQ(reading.exitCode, 0) << reading.messages << "\n" << text;
    return reading;
  }

  static std::string header(const std::string& title = "Live", const std::string& performer = "The Band") {
    return "CD_ROM_XA" + kCrLf + "CD_TEXT {LANGUAGE_MAP {0: 9} LANGUAGE 0 {TITLE \"" + title + "\" PERFORMER \"" +
           performer + "\"}}" + kCrLf + kCrLf;
  }
  static std::string cdText(const std::string& title, const std::string& isrc = "") {
    return "TRACK AUDIO" + kCrLf + "CD_TEXT {LANGUAGE 0 {TITLE \"" + title + "\" PERFORMER \"The Band\" ISRC \"" +
           isrc + "\"}}" + kCrLf;
  }

  static TocDisc disc() {
    TocDisc d;
    d.title = "Live";
    d.performer = "The Band";
    return d;
  }
  static TocTrack plainTrack(const std::string& title, const std::string& wavFile) {
    TocTrack t;
    t.title = title;
    t.performer = "The Band";
    t.pieces = {TocPiece{wavFile, 0, std::nullopt}};
    return t;
  }
  static std::int64_t samples(Frames frames) { return std::int64_t{frames.count()} * 588; }
  // A stretch of a file in frames; a zero length: to the end of the file.
  static TocPiece piece(const std::string& wavFile, Frames start, Frames length) {
    return TocPiece{wavFile, samples(start),
                    length.count() ? std::optional<std::int64_t>(samples(length)) : std::nullopt};
  }
  static TocTrack cueTrack(const std::string& title, std::vector<TocPiece> pieces, Frames index1) {
    TocTrack t;
    t.title = title;
    t.performer = "The Band";
    t.pieces = std::move(pieces);
    t.index1 = samples(index1);
    return t;
  }

  static test::ScratchDir* shared;
  test::ScratchDir dir;
};

test::ScratchDir* TocFileTest::shared = nullptr;

TEST_F(TocFileTest, TwoDecodedTracksGiveTheWholeFileLines) {
  fs::create_directories(dir.file("scorch_temp"));
  const std::string intro = wav("scorch_temp/01_Intro.wav", 300);
  const std::string outro = wav("scorch_temp/02_Outro.wav", 337);
  TocDisc d = disc();
  d.tracks = {plainTrack("Intro", intro), plainTrack("Outro", outro)};

  const std::string text = tocText(d);
  EXPECT_EQ(text, header() +                                                                 //
                      cdText("Intro") + "FILE \"" + intro + "\" 00:00:00" + kCrLf + kCrLf +  //
                      cdText("Outro") + "FILE \"" + outro + "\" 00:00:00" + kCrLf + kCrLf);

  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), 2u);
  EXPECT_EQ(reading.tracks[0].length(), 300);
  EXPECT_EQ(reading.tracks[1].length(), 337);
  EXPECT_EQ(reading.discTitle, "The Band / Live");
  EXPECT_EQ(reading.trackTitles, (std::vector<std::string>{"Intro", "Outro"}));
}

TEST_F(TocFileTest, CueTracksPlayStretchesOfTheirImage) {
  const std::string image = imagePath();
  TocDisc d = disc();
  TocTrack first = cueTrack("One", {piece(image, at("00:00:00"), at("03:58:10"))}, Frames(0));
  TocTrack second =
      cueTrack("Two", {piece(image, at("03:58:10"), at("07:12:00") - at("03:58:10"))}, at("04:00:10") - at("03:58:10"));
  second.isrc = "USABC0312345";
  TocTrack last = cueTrack("Three", {piece(image, at("07:12:00"), Frames(0))}, Frames(0));
  d.tracks = {first, second, last};
  d.catalog = "1234567890123";

  const std::string text = tocText(d);
  const std::string file = "FILE \"" + image + "\" ";
  EXPECT_EQ(text, "CD_ROM_XA" + kCrLf + "CATALOG \"1234567890123\"" + kCrLf + header().substr(11) +                   //
                      cdText("One") + file + "00:00:00 03:58:10" + kCrLf + kCrLf +                                    //
                      "TRACK AUDIO" + kCrLf + "ISRC \"USABC0312345\"" + kCrLf +                                       //
                      cdText("Two", "USABC0312345").substr(11 + kCrLf.size()) + file + "03:58:10 03:13:65" + kCrLf +  //
                      "START 00:02:00" + kCrLf + kCrLf +                                                              //
                      cdText("Three") + file + "07:12:00" + kCrLf + kCrLf);

  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), 3u);
  EXPECT_EQ(reading.tracks[0].length(), 17860);
  EXPECT_EQ(reading.tracks[1].pregap, 150);
  EXPECT_EQ(reading.tracks[1].start, 17860 + 150);
  EXPECT_EQ(reading.tracks[1].length(), 14540 - 150);
  EXPECT_EQ(reading.tracks[2].length(), 33750 - 32400);
}

TEST_F(TocFileTest, CuePregapGivesAPregapLineAndNoStart) {
  const std::string image = imagePath();
  TocDisc d = disc();
  TocTrack first = cueTrack("One", {piece(image, at("00:00:00"), at("03:00:00"))}, Frames(0));
  TocTrack second = cueTrack("Two", {TocPiece{"", 0, samples(at("00:02:00"))}, piece(image, at("03:00:00"), Frames(0))},
                             at("00:02:00"));
  d.tracks = {first, second};

  const std::string text = tocText(d);
  const std::string file = "FILE \"" + image + "\" ";
  EXPECT_EQ(text, header() + cdText("One") + file + "00:00:00 03:00:00" + kCrLf + kCrLf +  //
                      cdText("Two") + "PREGAP 00:02:00" + kCrLf + file + "03:00:00" + kCrLf + kCrLf);

  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), 2u);
  EXPECT_EQ(reading.tracks[1].pregap, 150);
  EXPECT_EQ(reading.tracks[1].length(), 33750 - 13500);
}

// INDEX 00 of a track in the previous track's file: the pregap is the end of that file, the
// track itself its own file up to where the next track's INDEX 00 lies in it. Index 1 lies
// where the previous file ends, on the frame at or before it.
TEST_F(TocFileTest, PregapAtTheEndOfThePreviousFileGivesTwoFileLines) {
  const std::string a = wav("a.wav", 600);
  const std::string b = wav("b.wav", 800);
  const std::string c = wav("c.wav", 450);
  TocDisc d = disc();
  TocTrack one = cueTrack("One", {piece(a, at("00:00:00"), at("00:06:00"))}, Frames(0));
  TocTrack two =
      cueTrack("Two", {piece(a, at("00:06:00"), Frames(0)), piece(b, Frames(0), at("00:09:00"))}, Frames(150));
  two.pieces[0].length = samples(Frames(150)) - 100;  // a file that is no whole number of frames
  two.index1 = *two.pieces[0].length;
  TocTrack three =
      cueTrack("Three", {piece(b, at("00:09:00"), Frames(0)), piece(c, Frames(0), Frames(0))}, Frames(800 - 675));
  d.tracks = {one, two, three};

  const std::string text = tocText(d);
  EXPECT_EQ(text, header() +                                                                               //
                      cdText("One") + "FILE \"" + a + "\" 00:00:00 00:06:00" + kCrLf + kCrLf +             //
                      cdText("Two") + "FILE \"" + a + "\" 00:06:00 88100" + kCrLf +                        //
                      "FILE \"" + b + "\" 00:00:00 00:09:00" + kCrLf + "START 00:01:74" + kCrLf + kCrLf +  //
                      cdText("Three") + "FILE \"" + b + "\" 00:09:00" + kCrLf + "FILE \"" + c + "\" 00:00:00" + kCrLf +
                      "START 00:01:50" + kCrLf + kCrLf);

  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), 3u);
  EXPECT_EQ(reading.tracks[0].length(), 450);
  EXPECT_EQ(reading.tracks[1].pregap, 149);  // never after the sheet's index
  EXPECT_EQ(reading.tracks[1].length(), 676);
  EXPECT_EQ(reading.tracks[2].pregap, 800 - 675);
  EXPECT_EQ(reading.tracks[2].length(), 450);
}

TEST_F(TocFileTest, TitlesKeepTheirTextInsideTheQuotes) {
  const std::string a = wav("a.wav", 300);
  TocDisc d = disc();
  d.title = "Back\\slash\\";
  d.performer = "AC\\DC";
  d.tracks = {plainTrack("He said \"hi\"", a), plainTrack("tab\there,\r\nnew line \\", a),
              plainTrack("caf\xE9 \\134 \\\" end\\", a)};

  const std::string text = tocText(d);
  EXPECT_EQ(text.substr(0, text.find(kCrLf + kCrLf)),
            "CD_ROM_XA" + kCrLf +
                "CD_TEXT {LANGUAGE_MAP {0: 9} LANGUAGE 0 {TITLE \"Back\\134slash\\134\" PERFORMER \"AC\\134DC\"}}");
  EXPECT_NE(text.find("TITLE \"He said 'hi'\" PERFORMER"), std::string::npos);
  EXPECT_NE(text.find("TITLE \"tab here,  new line \\134\" PERFORMER"), std::string::npos);

  const test::TocReading reading = written(text);
  EXPECT_EQ(reading.discTitle, "AC\\DC / Back\\slash\\");
  EXPECT_EQ(reading.trackTitles,
            (std::vector<std::string>{"He said 'hi'", "tab here,  new line \\", "caf\xE9 \\134 \\' end\\"}));
}

TEST_F(TocFileTest, CatalogLineOnlyWithACatalogNumber) {
  const std::string a = wav("a.wav", 300);
  TocDisc d = disc();
  d.tracks = {plainTrack("One", a)};
  const std::string without = tocText(d);
  EXPECT_EQ(without.find("CATALOG"), std::string::npos);
  EXPECT_EQ(without.substr(0, 11), "CD_ROM_XA" + kCrLf);
  written(without);

  d.catalog = "0724384260910";
  const std::string with = tocText(d);
  EXPECT_EQ(with.substr(0, 36), "CD_ROM_XA" + kCrLf + "CATALOG \"0724384260910\"" + kCrLf);
  written(with);
}

// Every byte a file name on Linux can hold reaches cdrdao unchanged: the file it opens is
// the file meant (each has its own length) and the TOC file keeps one item per line.
TEST_F(TocFileTest, FileNamesReachCdrdaoByteForByte) {
  const std::vector<std::string> names = {"quote\"d.wav",
                                          "back\\slash.wav",
                                          "two\\\\back.wav",
                                          "oct\\134al.wav",
                                          "digit\\1.wav",
                                          "$(touch x).wav",
                                          "-n.wav",
                                          "--force.wav",
                                          "new\nline.wav",
                                          "car\rriage.wav",
                                          "tab\there.wav",
                                          "del\x7f.wav",
                                          "\xD0\x94\xD0\xB2\xD0\xBE\xD1\x80 \xF0\x9F\x98\x80.wav",
                                          "latin\xE9.wav",
                                          " blank .wav",
                                          "quote at end\".wav"};
  TocDisc d = disc();
  for (std::size_t i = 0; i < names.size(); ++i)
    d.tracks.push_back(plainTrack("T", wav(names[i], 300 + static_cast<int>(i))));

  const std::string text = tocText(d);
  for (std::size_t at = text.find_first_of("\r\n"); at != std::string::npos; at = text.find_first_of("\r\n", at + 2))
    ASSERT_EQ(text.compare(at, 2, kCrLf), 0) << "a line break inside a line at " << at;
  EXPECT_NE(text.find("FILE \"" + dir.path() + "/back\\134slash.wav\" 00:00:00"), std::string::npos);
  EXPECT_NE(text.find("FILE \"" + dir.path() + "/quote\\\"d.wav\" 00:00:00"), std::string::npos);
  EXPECT_NE(text.find("FILE \"" + dir.path() + "/new\\012line.wav\" 00:00:00"), std::string::npos);

  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(reading.tracks[i].length(), 300 + static_cast<int>(i)) << names[i];
  EXPECT_FALSE(fs::exists(dir.file("x")));

  // Read back, the FILE statements name the very bytes written.
  const std::vector<std::string> paths = tocFilePaths(text);
  ASSERT_EQ(paths.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(paths[i], dir.path() + "/" + names[i]) << names[i];
  // Only statements count, not a title that spells one.
  EXPECT_EQ(tocFilePaths("CD_TEXT {TITLE \"FILE \\\"x.wav\\\" 0\"}\r\n  FILE \"/a.wav\" 0\r\nFILE \"/cut"),
            std::vector<std::string>{"/a.wav"});
}

// Gapless: the tracks' pieces joined, each boundary on the nearest frame edge with the
// samples beyond it going to the neighbouring track, index 1 on the frame at or before it.
TEST_F(TocFileTest, GaplessBoundariesMoveToTheNearestFrameEdge) {
  const std::string a = wav("a.wav", 400);
  const std::string b = wav("b.wav", 500);
  const std::string c = wav("c.wav", 300);  // every track at least 4 s
  TocDisc d = disc();
  // a: 400 frames less 100 samples, so the first boundary moves 100 samples later, into b;
  // b: 400 frames and 300 samples, so the second moves 200 samples earlier, into b again.
  TocTrack one = cueTrack("One", {TocPiece{a, 0, 400 * 588 - 100}}, Frames(0));
  TocTrack two = cueTrack("Two", {TocPiece{b, 0, 400 * 588 + 300}}, Frames(0));
  TocTrack three = cueTrack("Three", {TocPiece{"", 0, 1000}, TocPiece{c, 0, 300 * 588}}, Frames(0));
  three.index1 = 1000;
  d.tracks = {one, two, three};
  const TocDisc g = gaplessDisc(d);
  ASSERT_EQ(g.tracks.size(), 3u);
  EXPECT_EQ(g.tracks[0].pieces, (std::vector<TocPiece>{TocPiece{a, 0, 400 * 588 - 100}, TocPiece{b, 0, 100}}));
  EXPECT_EQ(g.tracks[1].pieces, (std::vector<TocPiece>{TocPiece{b, 100, 400 * 588}}));
  EXPECT_EQ(g.tracks[2].pieces, (std::vector<TocPiece>{TocPiece{b, 400 * 588 + 100, 200}, TocPiece{"", 0, 1000},
                                                       TocPiece{c, 0, 300 * 588}}));
  EXPECT_EQ(g.tracks[0].index1, 0);
  EXPECT_EQ(g.tracks[1].index1, 0);
  // Index 1, 1200 samples after the edge, on the frame at or before it.
  EXPECT_EQ(g.tracks[2].index1, 2 * 588);
  const test::TocReading reading = written(tocText(g));
  ASSERT_EQ(reading.tracks.size(), 3u) << reading.messages;
  EXPECT_EQ(reading.tracks[0].length(), 400);
  EXPECT_EQ(reading.tracks[1].length(), 400);
  EXPECT_EQ(reading.tracks[2].pregap, 2);
  EXPECT_EQ(reading.tracks[2].length(), 301);  // the disc's end padded
}

TEST(TocStrings, ExactStringsKeepEveryByte) {
  EXPECT_EQ(tocExactString("US-ABC"), "\"US-ABC\"");
  EXPECT_EQ(tocExactString("a\"b\\c\nd\x85"), "\"a\\\"b\\134c\\012d\\205\"");
  EXPECT_EQ(tocPathString("/x/\xC3\xA9\x85\t.wav"), "\"/x/\xC3\xA9\x85\\011.wav\"");
  EXPECT_EQ(tocCdTextString(std::string("a\0b\x85\x7f\xA0", 6)), "\"a b  \xA0\"");
}

TEST(TocStrings, CdrdaoOpensOnlyShortWavNamesDirectly) {
  struct Case {
    std::string path;
    bool direct;
  };
  const std::vector<Case> cases = {
      {"/a/b.wav", true},
      {"/a/B.WAV", true},
      {"/a/b.wAv", true},
      {"/a/b.wav\\", false},
      {"/a/b.wave", false},
      {"/a/b.wav.part", false},
      {"/a/b.flac", false},
      {"/a/wav", false},
      {"", false},
      {"/" + std::string(kTocStringLimit - 5, 'x') + ".wav", true},
      {"/" + std::string(kTocStringLimit - 4, 'x') + ".wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cdrdaoReadsAsWav(c.path), c.direct) << c.path.substr(0, 40);
}

}  // namespace
}  // namespace scorch

namespace scorch {
namespace {

// The further CD-TEXT items (songwriter, composer, arranger, message): one that the disc or
// any track has is written for the disc and for every track, empty where it has none, so
// each pack type covers the whole disc; cdrdao reads the file as it stands.
TEST_F(TocFileTest, FurtherCdTextItemsGoToEveryBlockOnceOneHasThem) {
  fs::create_directories(dir.file("job"));
  const std::string one = wav("job/01_One.wav", 300);
  const std::string two = wav("job/02_Two.wav", 300);
  TocDisc d = disc();
  d.texts.message = "Recorded \"live\"";
  TocTrack first = plainTrack("One", one);
  first.texts = TocTexts{"Writer A", "Composer A", "", "A message"};
  TocTrack second = plainTrack("Two", two);
  second.texts.songwriter = "Writer B";
  d.tracks = {first, second};

  const std::string text = tocText(d);
  EXPECT_EQ(text, "CD_ROM_XA" + kCrLf +
                      "CD_TEXT {LANGUAGE_MAP {0: 9} LANGUAGE 0 {TITLE \"Live\" PERFORMER \"The Band\" SONGWRITER \"\" "
                      "COMPOSER \"\" MESSAGE \"Recorded 'live'\"}}" +
                      kCrLf + kCrLf + "TRACK AUDIO" + kCrLf +
                      "CD_TEXT {LANGUAGE 0 {TITLE \"One\" PERFORMER \"The Band\" SONGWRITER \"Writer A\" COMPOSER "
                      "\"Composer A\" MESSAGE \"A message\" ISRC \"\"}}" +
                      kCrLf + "FILE \"" + one + "\" 00:00:00" + kCrLf + kCrLf + "TRACK AUDIO" + kCrLf +
                      "CD_TEXT {LANGUAGE 0 {TITLE \"Two\" PERFORMER \"The Band\" SONGWRITER \"Writer B\" COMPOSER \"\" "
                      "MESSAGE \"\" ISRC \"\"}}" +
                      kCrLf + "FILE \"" + two + "\" 00:00:00" + kCrLf + kCrLf);
  const test::TocReading reading = written(text);
  EXPECT_EQ(reading.trackTitles, (std::vector<std::string>{"One", "Two"}));

  // Without any of them the blocks hold title, performer and ISRC as before.
  d.texts = {};
  d.tracks[0].texts = {};
  d.tracks[1].texts = {};
  EXPECT_EQ(tocText(d).find("SONGWRITER"), std::string::npos);
  EXPECT_EQ(tocText(d).find("MESSAGE"), std::string::npos);
}

// A pause before a track is silence up to its index 1: the track's PREGAP.
TEST_F(TocFileTest, APauseBeforeAFileOfItsOwnIsItsPregap) {
  const std::string one = wav("one.wav", 300);
  const std::string two = wav("two.wav", 337);
  TocDisc d = disc();
  TocTrack second = plainTrack("Two", two);
  second.pieces.insert(second.pieces.begin(), TocPiece{std::string(), 0, samples(Frames(150))});
  second.index1 = samples(Frames(150));
  d.tracks = {plainTrack("One", one), second};
  const std::string text = tocText(d);
  EXPECT_NE(text.find(cdText("Two") + "PREGAP 00:02:00" + kCrLf + "FILE \"" + two + "\" 00:00:00"), std::string::npos)
      << text;
  const test::TocReading reading = written(text);
  ASSERT_EQ(reading.tracks.size(), 2u);
  EXPECT_EQ(reading.tracks[1].pregap, 150);
  EXPECT_EQ(reading.tracks[1].start, 300 + 150);
  EXPECT_EQ(reading.tracks[1].length(), 337);
}

}  // namespace
}  // namespace scorch
