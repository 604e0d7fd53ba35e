// Cue sheets carried inside images, written by the real tools: a CUESHEET block imported by
// metaflac, a CUESHEET tag set by metaflac, a Cuesheet APE item written by wavpack and by
// mutagen into a Monkey's Audio file. The block's sheet is held against cuebreakpoints and
// cueprint, on the sheet it was made from and on metaflac's own export of it.
#include "readers/embeddedcuesheet.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "readers/formatreaders.h"
#include "readers/readerset.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

// A ripper's sheet of a 30-second image: a quoted catalog, a hyphenated ISRC, a pregap, a
// track with pre-emphasis and one with an index 2.
const char* const kSheet =
    "REM DATE 1999\n"
    "CATALOG \"0724384960650\"\n"
    "PERFORMER \"Кино\"\n"
    "TITLE \"Группа крови\"\n"
    "FILE \"Album.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Война\"\n"
    "    ISRC US-S1Z-99-00001\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Звезда\"\n"
    "    ISRC GBAYE9900002\n"
    "    INDEX 00 00:09:70\n"
    "    INDEX 01 00:11:00\n"
    "  TRACK 03 AUDIO\n"
    "    TITLE \"Кукушка\"\n"
    "    FLAGS PRE\n"
    "    INDEX 01 00:20:32\n"
    "    INDEX 02 00:25:00\n";

// The sheet with its ISRC as the block keeps it, without the hyphens it was printed with.
std::string joinedIsrc(std::string sheet) {
  const std::string printed = "US-S1Z-99-00001";
  sheet.replace(sheet.find(printed), printed.size(), "USS1Z9900001");
  return sheet;
}

class EmbeddedCueSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", shared->file("album.wav"), "synth",
                         "30", "sine", "440", "vol", "0.1"}),
              0);
    test::writeFile(shared->file("sheet.cue"), kSheet);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  std::string flac(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(test::run({"flac", "-s", "-f", shared->file("album.wav"), "-o", path}), 0);
    return path;
  }
  std::string run(const std::vector<std::string>& argv) {
    std::string out;
    EXPECT_EQ(test::runSplit(argv, &out, nullptr), 0) << argv.front();
    return out;
  }
  // What cuebreakpoints and cueprint read from a sheet: the track boundaries, and each
  // track's number and ISRC.
  std::string layout(const std::string& text) {
    const std::string path = dir.file("layout.cue");
    test::writeFile(path, text);
    return run({"cuebreakpoints", "--split-gaps", path}) + "|" + run({"cueprint", "-d", "%N\n", "-t", "%n %i\n", path});
  }

  static test::ScratchDir* shared;
  test::ScratchDir dir;
};

test::ScratchDir* EmbeddedCueSheetTest::shared = nullptr;

std::optional<std::string> ofFlacFile(const std::string& path) {
  const auto source = FileSource::open(path);
  if (!source) return std::nullopt;
  return EmbeddedCueSheet::ofFlac(*source);
}

TEST_F(EmbeddedCueSheetTest, FlacCueSheetBlockReadsAsTheSheetItWasMadeFrom) {
  const std::string image = flac("block.flac");
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + shared->file("sheet.cue"), image}), 0);
  ASSERT_EQ(ofFlacFile(flac("plain.flac")), std::nullopt);  // no block, no tag: no sheet
  const std::optional<std::string> text = ofFlacFile(image);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "CATALOG 0724384960650\n"
            "FILE \"\" WAVE\n"
            "  TRACK 01 AUDIO\n    ISRC USS1Z9900001\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    ISRC GBAYE9900002\n    INDEX 00 00:09:70\n    INDEX 01 00:11:00\n"
            "  TRACK 03 AUDIO\n    FLAGS PRE\n    INDEX 01 00:20:32\n    INDEX 02 00:25:00\n");
  // The same boundaries and codes as the sheet, and as metaflac's own export of the block.
  std::string exported = run({"metaflac", "--export-cuesheet-to=-", image});
  EXPECT_EQ(layout(*text), layout(joinedIsrc(kSheet)));
  EXPECT_EQ(layout(*text), layout(exported));
}

TEST_F(EmbeddedCueSheetTest, CueSheetTagWinsOverTheBlock) {
  // A ripper's whole sheet as a tag, beside a block made from another: the tag has the
  // titles, and its FILE line names the image it was ripped to.
  const std::string image = flac("tagged.flac");
  const std::string other = dir.file("other.cue");
  test::writeFile(other, "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + other,
                       "--set-tag-from-file=CUESHEET=" + shared->file("sheet.cue"), image}),
            0);
  EXPECT_EQ(ofFlacFile(image), std::string(kSheet));
}

TEST_F(EmbeddedCueSheetTest, FlacBehindAnId3v2TagStillCarriesItsSheet) {
  const std::string image = flac("id3.flac");
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + shared->file("sheet.cue"), image}), 0);
  // An ID3v2.4 tag of 20 bytes of padding in front, as some taggers leave it.
  std::string tagged = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  tagged += test::readFile(image);
  test::writeFile(image, tagged);
  const std::optional<std::string> text = ofFlacFile(image);
  ASSERT_TRUE(text);
  EXPECT_EQ(layout(*text), layout(joinedIsrc(kSheet)));
}

TEST_F(EmbeddedCueSheetTest, ApeTagCuesheetItems) {
  // WavPack writes the item with -w "Cuesheet=@file"; mutagen writes one into a Monkey's
  // Audio file, under a key in other letter case.
  const std::string wv = dir.file("album.wv");
  ASSERT_EQ(test::run({"wavpack", "-q", "-y", shared->file("album.wav"), "-w", "Cuesheet=@" + shared->file("sheet.cue"),
                       "-o", wv}),
            0);
  const std::string ape = dir.file("album.ape");
  fs::copy_file(test::fixture("monkey/new_3990_stereo16.ape"), ape);
  ASSERT_EQ(test::run({"/usr/bin/python3", "-c",
                       "import sys; from mutagen.apev2 import APEv2; t = APEv2(); t['CUESHEET'] = "
                       "open(sys.argv[2], encoding='utf-8').read(); t['Title'] = 'Image'; t.save(sys.argv[1])",
                       ape, shared->file("sheet.cue")}),
            0);
  ReaderSet readers;
  for (const auto& [path, reader] : {std::pair{wv, &readWavPack}, std::pair{ape, &readMonkeysAudio}}) {
    SCOPED_TRACE(path);
    const AudioInfo info = readAudioFile(reader, readers, path);
    EXPECT_EQ(info.tags.cueSheet, std::string(kSheet));
  }
  // A WavPack file with other items only carries no sheet.
  const std::string plain = dir.file("plain.wv");
  ASSERT_EQ(test::run({"wavpack", "-q", "-y", shared->file("album.wav"), "-w", "Title=Plain", "-o", plain}), 0);
  EXPECT_EQ(readAudioFile(&readWavPack, readers, plain).tags.cueSheet, std::nullopt);
}

TEST_F(EmbeddedCueSheetTest, FlacReaderCarriesTheSheetInItsTags) {
  const std::string image = flac("read.flac");
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + shared->file("sheet.cue"), image}), 0);
  ReaderSet readers;
  const AudioInfo info = readAudioFile(&readFlac, readers, image);
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  ASSERT_TRUE(info.tags.cueSheet);
  EXPECT_NE(info.tags.cueSheet->find("INDEX 02 00:25:00"), std::string::npos);
}

// Bodies of CUESHEET blocks built by hand, for what a damaged file may hold.
std::string blockBody(int tracks, int indexesOfFirst, std::size_t cutTo = std::string::npos) {
  std::string b(128, '\0');
  b.replace(0, 13, "0724384960650");
  b += std::string("\0\0\0\0\0\x01\x58\x88", 8);  // lead-in 88200
  b += '\x80';                                    // a CD
  b += std::string(258, '\0');
  b += static_cast<char>(tracks);
  for (int t = 0; t < tracks; ++t) {
    const bool leadOut = t + 1 == tracks;
    const std::uint64_t offset = leadOut ? 588u * 75u * 60u : 588u * 75u * 10u * static_cast<unsigned>(t);
    for (int i = 7; i >= 0; --i) b += static_cast<char>((offset >> (8 * i)) & 0xFF);
    b += static_cast<char>(leadOut ? 170 : t + 1);
    b += std::string(12, '\0');
    b += std::string(14, '\0');
    const int indexes = leadOut ? 0 : (t == 0 ? indexesOfFirst : 1);
    b += static_cast<char>(indexes);
    for (int i = 0; i < indexes && !(t == 0 && indexesOfFirst > 1); ++i) {
      b += std::string(8, '\0');
      b += '\x01';
      b += std::string(3, '\0');
    }
  }
  return b.substr(0, cutTo);
}

TEST(EmbeddedCueSheetBlock, DamagedBlocksGiveNoSheet) {
  const std::string whole = blockBody(3, 1);
  const auto read = [](const std::string& body) {
    return EmbeddedCueSheet::parseFlacBlock(Bytes(body.data(), body.size()));
  };
  const std::optional<FlacCueSheet> sheet = read(whole);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->catalog, "0724384960650");
  EXPECT_EQ(sheet->leadIn, 88200u);
  EXPECT_TRUE(sheet->isCd);
  ASSERT_EQ(sheet->tracks.size(), 3u);
  EXPECT_EQ(sheet->tracks[2].number, 170);
  EXPECT_EQ(EmbeddedCueSheet::flacBlockText(*sheet, 44100, "a.flac"),
            "CATALOG 0724384960650\nFILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n");
  // At 48 kHz the same sample offsets are earlier times (frames rounded down).
  EXPECT_EQ(EmbeddedCueSheet::flacBlockText(*sheet, 48000, "a.flac"),
            "CATALOG 0724384960650\nFILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:09:14\n");
  EXPECT_EQ(EmbeddedCueSheet::flacBlockText(*sheet, 0, "a.flac"), "");

  const struct {
    const char* what;
    std::string body;
  } damaged[] = {
      {"empty", ""},
      {"cut inside the head", whole.substr(0, 300)},
      {"cut inside a track", whole.substr(0, 396 + 20)},
      {"cut inside an index", whole.substr(0, 396 + 36 + 5)},
      {"no track", blockBody(0, 0)},
      {"more indexes than it holds", blockBody(3, 200)},
  };
  for (const auto& d : damaged) EXPECT_EQ(read(d.body), std::nullopt) << d.what;
}

}  // namespace
}  // namespace scorch
