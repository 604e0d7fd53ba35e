// The admission routines of the compressed formats, driven through the intake with files
// made by real encoders (tests/fixtures/admission) and byte-built files for what no Debian
// encoder writes; the FLAC comment scan, the MP4 box scan and the UTF-8 text decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include <sys/stat.h>

#include "app/core/intake.h"
#include "platform/model/paths.h"
#include "platform/model/utf8text.h"
#include "readers/flaccommentscan.h"
#include "readers/mp4file.h"
#include "readers/oggvorbisfile.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/disctest.h"
#include "tests/support/shortenstream.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::apeTagV2;
using test::be32;

using test::le32;

// ---------------------------------------------------------------------------------------
// Byte builders.

std::string box(const std::string& type, const std::string& payload) {
  std::string b;
  be32(b, static_cast<std::uint32_t>(8 + payload.size()));
  return b + type + payload;
}

const std::string kNam("\xA9nam", 4);
const std::string kArt(
    "\xA9"
    "ART",
    4);
const std::string kAlb(
    "\xA9"
    "alb",
    4);

// A metadata item: the item box holding a "data" box with type flags 1 (UTF-8), a locale
// and the text.
std::string mp4Item(const std::string& type, const std::string& text) {
  std::string data;
  be32(data, 1);
  be32(data, 0);
  return box(type, box("data", data + text));
}

// A version 0 media header box.
std::string mdhd(std::uint32_t timeScale, std::uint32_t duration) {
  std::string p(4, '\0');  // version 0, flags
  be32(p, 0);              // creation time
  be32(p, 0);              // modification time
  be32(p, timeScale);
  be32(p, duration);
  p += std::string("\x55\xC4\0\0", 4);  // language, quality
  return box("mdhd", p);
}

// A version 1 media header box: 64-bit times and duration.
std::string mdhdVersion1(std::uint32_t timeScale, std::uint64_t duration) {
  std::string p("\x01\0\0\0", 4);
  p += std::string(16, '\x7F');  // creation and modification times
  be32(p, timeScale);
  be32(p, static_cast<std::uint32_t>(duration >> 32));
  be32(p, static_cast<std::uint32_t>(duration));
  p += std::string("\x55\xC4\0\0", 4);
  return box("mdhd", p);
}

std::string moov(const std::string& mediaHeader, const std::string& items) {
  const std::string trak = box("trak", box("mdia", mediaHeader));
  const std::string udta = box("udta", box("meta", std::string(4, '\0') + box("ilst", items)));
  return box("moov", trak + udta);
}

// ftyp, an mdat box of `audioBytes` filler bytes, then the movie box (or the movie box
// first when `movieFirst`).
std::string mp4File(const std::string& movie, std::size_t audioBytes, bool movieFirst = false) {
  const std::string ftyp = box("ftyp", std::string("M4A \0\0\0\0M4A mp42isom", 20));
  const std::string mdat = box("mdat", std::string(audioBytes, '\x21'));
  return movieFirst ? ftyp + movie + mdat : ftyp + mdat + movie;
}

// An OptimFROG header for 10 s at 44100 Hz followed by filler bytes.
std::string ofrFile(std::uint8_t channelMode) {
  std::string s = "OFR ";
  le32(s, 15);
  le32(s, 882000u >> (1 - channelMode));  // samples over all channels
  test::le16(s, 0);
  s += '\x01';  // sample type
  s += static_cast<char>(channelMode);
  le32(s, 44100);
  test::le16(s, 0x4500);
  s += '\x2A';
  return s + std::string(200, '\x33');
}

// A comment entry as the Vorbis comment block stores it: 32-bit length, then the bytes.
std::string entry(const std::string& text) {
  std::string e;
  le32(e, static_cast<std::uint32_t>(text.size()));
  return e + text;
}

// ---------------------------------------------------------------------------------------
// One intake with its own scratch folder.

struct Bench : test::IntakeHarness {
  Bench() { tempFolder = dir.path() + "/"; }

  std::string copy(const std::string& fixture, const std::string& name) {
    return test::copyFixture(fixture, dir.file(name));
  }
  std::string write(const std::string& name, const std::string& bytes) {
    return test::writtenFile(dir.file(name), bytes);
  }

  test::ScratchDir dir;
};

class AdmissionTest : public ::testing::Test, public Bench {};

// ---------------------------------------------------------------------------------------
// Titles, performers, disc fields and lengths per format.

struct Expected {
  const char* fixture;  // under tests/fixtures
  const char* name;     // the name it is dropped under
  const char* title;
  const char* performer;
  const char* discArtist;
  const char* discTitle;
  const char* length;
};

TEST(Admission, TitlesPerformersDiscFieldsAndLengths) {
  const Expected cases[] = {
      // Ogg: comments; without TITLE the file name, and the disc fields stay empty.
      {"admission/tagged.ogg", "tagged.ogg", "Ogg Title", "Ogg Artist", "Ogg Artist", "Ogg Album", "00:01"},
      {"admission/notitle.ogg", "notitle.ogg", "notitle", "Ogg Artist", "", "", "00:00"},
      // FLAC: the comment scan; ARTIST and TITLE inside ALBUMARTIST and SUBTITLE do not
      // count, the first TITLE wins, the album artist is the disc's, 0.5 s rounds up.
      {"admission/tagged.flac", "tagged.flac", "Café Song", "The Artist", "Various", "The Album", "00:01"},
      {"admission/notitle.flac", "notitle.flac", "notitle", "Only Artist", "", "", "00:00"},
      // APE tag formats; without a tag the whole file name, not its split.
      {"admission/tagged.ape", "tagged.ape", "Ape Title", "Ape Artist", "Ape Artist", "Ape Album", "00:15"},
      {"monkey/new_3990_stereo16.ape", "07 - Band - Song.mac", "07 - Band - Song", "", "", "", "00:15"},
      {"admission/tagged.ofr", "tagged.ofr", "Ape Title", "Ape Artist", "Ape Artist", "Ape Album", "00:10"},
      {"admission/tagged.wv", "tagged.wv", "Wv Title", "Wv Artist", "Wv Artist", "Wv Album", "00:01"},
      {"admission/notag.wv", "notag.wv", "notag", "", "", "", "00:00"},
      // AAC: the ID3v2 tag.
      {"admission/tagged.aac", "tagged.aac", "Aac Title", "Aac Artist", "Aac Artist", "Aac Album", "00:01"},
      {"admission/notag.aac", "notag.aac", "notag", "", "", "", "00:00"},
      // MP4: 0.92 s are 0 whole seconds (truncated, not rounded); the head block when the
      // movie box is at the start.
      {"admission/tagged44.m4a", "tagged44.m4a", "Mp4 Title", "Mp4 Artist", "Mp4 Artist", "Mp4 Album", "00:00"},
      {"admission/faststart44.mp4", "faststart44.mp4", "Head Title", "Head Artist", "Head Artist", "", "00:00"},
      {"admission/notitle44.m4a", "notitle44.m4a", "notitle44", "Mp4 Artist", "", "", "00:00"},
      // Musepack: APE tag, else ID3v1, else the file name.
      {"admission/tagged.mpc", "tagged.mp+", "Mpc Title", "Mpc Artist", "Mpc Artist", "Mpc Album", "00:01"},
      {"admission/id3v1.mpc", "id3v1.mpp", "V1 Title", "V1 Artist", "V1 Artist", "V1 Album", "00:01"},
      {"admission/notag.mpc", "notag.mpc", "notag", "", "", "", "00:00"},
      // MP3: APE, then ID3v2 (its empty title filled from ID3v1), then ID3v1, then the name.
      {"admission/ape.mp3", "07 - Name Artist - Name Title.mp3", "Name Title", "Ape Artist", "Ape Artist", "Ape Album",
       "00:01"},
      {"admission/id3v2.mp3", "id3v2.mp3", "V2 Title", "V2 Artist", "V2 Artist", "V2 Album", "00:01"},
      {"admission/id3v2-notitle.mp3", "id3v2-notitle.mp3", "V1 Title", "V2 Artist", "V2 Artist", "V2 Album", "00:01"},
      {"admission/id3v1.mp3", "id3v1.mp3", "V1 Title", "V1 Artist", "V1 Artist", "V1 Album", "00:01"},
      {"admission/notag.mp3", "A - B.mp3", "A - B", "", "", "", "00:01"},
      {"admission/dual.mp3", "dual.MP2", "dual", "", "", "", "00:01"},
      {"mpegaudio/cbr64_stereo_tagged.mp3", "t.mp1", "Tone", "Scorch", "Scorch", "Fixtures", "00:01"},
      // As today's tools tag them. A ReplayGain tagger's APE tag (gain items only) leaves
      // the ID3v2 tag in charge; an ID3v2 tag without a title (a TXXX frame only, or an
      // artist only) and no ID3v1 tag: the file name.
      {"admission/gain-ape.mp3", "gain-ape.mp3", "V2 Title", "V2 Artist", "V2 Artist", "V2 Album", "00:01"},
      {"admission/id3v2-txxx.mp3", "id3v2-txxx.mp3", "id3v2-txxx", "", "", "", "00:01"},
      {"admission/id3v2-artist.mp3", "id3v2-artist.mp3", "id3v2-artist", "V2 Artist", "V2 Artist", "", "00:01"},
      // FLAC with a 100 KB picture block, or a 5400-byte seek table, before the comments.
      {"admission/picture-first.flac", "picture-first.flac", "Flac Title", "Flac Artist", "Flac Artist", "Flac Album",
       "00:01"},
      {"admission/long-seektable.flac", "long-seektable.flac", "Seek Title", "Seek Artist", "Seek Artist", "", "00:01"},
      // Ogg Vorbis with a 140 KB METADATA_BLOCK_PICTURE entry before TITLE, over three pages.
      {"admission/picture-first.ogg", "picture-first.ogg", "Ogg Picture Title", "Ogg Picture Artist",
       "Ogg Picture Artist", "", "00:01"},
      // MP4 with the movie box at the end and a 100 KB cover item.
      {"admission/cover44.m4a", "cover44.m4a", "Cover Title", "Cover Artist", "Cover Artist", "Cover Album", "00:00"},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " as " + c.name);
    Bench b;
    const std::string path = b.copy(c.fixture, c.name);
    b.intake.drop({path});
    ASSERT_EQ(b.disc.trackCount(), 1);
    const Track& e = b.track(1);
    EXPECT_EQ(e.title, c.title);
    EXPECT_EQ(e.performer, c.performer);
    EXPECT_EQ(e.sourceFile, path);
    EXPECT_EQ(e.fileType, lowerAscii(extensionOf(c.name)));
    EXPECT_EQ(b.numberText(1), "01");
    EXPECT_EQ(b.track(1).title, c.title);
    EXPECT_EQ(b.lengthText(1), c.length);
    EXPECT_EQ(b.discLengthText(), c.length);
    EXPECT_EQ(b.disc.artist(), c.discArtist);
    EXPECT_EQ(b.disc.title(), c.discTitle);
    EXPECT_TRUE(e.wavFile.empty());
    if (e.fileType != ".mp3" && e.fileType != ".mp2" && e.fileType != ".mp1") {
      EXPECT_EQ(e.lame.delay, 0);
      EXPECT_EQ(e.lame.padding, 0);
      EXPECT_EQ(e.lame.streamSamples, 0);
    }
    EXPECT_TRUE(b.errors.str().empty()) << b.errors.str();
  }
}

TEST_F(AdmissionTest, DiscFieldsAreOfferedOnlyWhileEmpty) {
  disc.setTitle("Typed Album");
  intake.drop({copy("admission/tagged.ogg", "1.ogg"), copy("admission/tagged.flac", "2.flac")});
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(disc.artist(), "Ogg Artist");  // the first file fills the empty field
  EXPECT_EQ(disc.title(), "Typed Album");  // a typed value stays
}

// ---------------------------------------------------------------------------------------
// Refusals.

// Mono files of every format come in like stereo ones; the burn makes them stereo.
TEST(Admission, MonoFilesOfEveryFormatAreTakenIn) {
  std::string ape = test::readFile(test::fixture("monkey/new_3990_stereo16.ape"));
  ape[70] = '\x01';  // channels of the header (descriptor of 52 bytes, then offset 18)
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"mono.flac", test::readFile(test::fixture("flacfile/mono.flac"))},
      {"mono.ogg", test::readFile(test::fixture("oggvorbis/mono.ogg"))},
      {"mono.wv", test::readFile(test::fixture("wavpackfile/mono.wv"))},
      {"mono.mpc", test::readFile(test::fixture("mpegplus/mono-sv8.mpc"))},
      {"mono.aac", test::readFile(test::fixture("aacfile/mono.aac"))},
      {"mono.mp3", test::readFile(test::fixture("admission/mono.mp3"))},
      {"mono.mp2", test::readFile(test::fixture("admission/mono.mp3"))},
      {"mono.ape", ape},
      {"mono.ofr", ofrFile(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.intake.drop({b.write(c.name, c.bytes)});
    EXPECT_EQ(b.disc.trackCount(), 1);
    EXPECT_TRUE(b.errors.str().empty()) << b.errors.str();
  }
}

TEST(Admission, FilesThatFailTheirChecksAreSkippedSilently) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"surround.flac", test::readFile(test::fixture("admission/surround51.flac"))},
      // Bytes of no format at all.
      {"junk.ogg", std::string(300, 'x')},
      {"junk.flac", std::string(300, 'x')},
      {"junk.ape", std::string(300, 'x')},
      {"junk.ofr", std::string(300, 'x')},
      {"junk.wv", std::string(300, 'x')},
      {"junk.aac", std::string(300, 'x')},
      {"junk.mp4", std::string(5000, 'x')},
      {"junk.mpc", std::string(300, 'x')},
      {"junk.mp3", std::string(5000, 'x')},
      {"junk.shn", std::string(300, 'x')},
      {"junk.wma", std::string(5000, 'x')},
      {"empty.mp3", ""},
      {"empty.m4a", ""},
      {"empty.flac", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.intake.drop({b.write(c.name, c.bytes)});
    EXPECT_EQ(b.disc.trackCount(), 0);
    EXPECT_EQ(b.disc.seconds(), 0);
    EXPECT_EQ(b.disc.artist(), "");
    EXPECT_EQ(b.disc.title(), "");
    EXPECT_TRUE(b.errors.str().empty()) << b.errors.str();
  }
}

TEST_F(AdmissionTest, SkippedFilesTakeNoTrackNumber) {
  const std::string junk = dir.file("3.mp3");
  test::writeFile(junk, std::string(5000, 'x'));
  intake.drop({copy("admission/tagged.ogg", "1.ogg"), copy("admission/surround51.flac", "2.flac"), junk,
               write("4.shn", "not Shorten"), copy("admission/tagged.wv", "5.wv")});
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(1).title, "Ogg Title");
  EXPECT_EQ(track(2).title, "Wv Title");
  EXPECT_EQ(numberText(2), "02");
  EXPECT_EQ(disc.seconds(), 2);
  EXPECT_TRUE(errors.str().empty());
}

// ---------------------------------------------------------------------------------------
// A file a reader cannot open is skipped like any other refused file: the rest of the
// drop goes on, and the file is named once in the skipped-files report.

TEST(Admission, AFileThatCannotBeOpenedIsSkippedAndTheDropGoesOn) {
  struct Recorder final : IntakeObserver {
    void errorRaised(const std::string& message) override { errors.push_back(message); }
    void filesSkipped(const std::vector<SkippedFile>& skipped) override { reports.push_back(skipped); }
    std::vector<std::string> errors;
    std::vector<std::vector<SkippedFile>> reports;
  };
  // The Ogg Vorbis and OptimFROG readers raise an error for a file they cannot open; a
  // folder under an audio name cannot be read either.
  for (const char* missing : {"2 missing.ogg", "2 missing.ofr", "2 missing.m3u", "2 missing.xspf", "2 missing.pls",
                              "2 missing.fpl", "2 missing.cue"}) {
    SCOPED_TRACE(missing);
    Bench b;
    Recorder recorder;
    Intake intake(b.disc, b.strings, recorder);
    const std::string first = b.copy("admission/tagged.wv", "1.wv");
    const std::string last = b.copy("admission/tagged.flac", "3.flac");
    intake.drop({last, b.dir.file(missing), first});
    ASSERT_EQ(b.disc.trackCount(), 2);
    EXPECT_EQ(b.track(1).sourceFile, first);
    EXPECT_EQ(b.track(2).sourceFile, last);
    const bool cueSheet = std::string_view(missing).ends_with(".cue");
    if (cueSheet) {
      // A cue sheet keeps its own message, which names the file.
      ASSERT_EQ(recorder.errors.size(), 1u);
      EXPECT_NE(recorder.errors.front().find(b.dir.file(missing)), std::string::npos) << recorder.errors.front();
      EXPECT_TRUE(recorder.reports.empty());
    } else {
      EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
      ASSERT_EQ(recorder.reports.size(), 1u);
      EXPECT_EQ(recorder.reports.front(), (std::vector<SkippedFile>{{b.dir.file(missing), SkipReason::Unreadable}}));
    }
  }
}

// A header may claim a length the file cannot hold. A WAV file lists the sample data that
// is there; other formats whose claim needs less than a byte per second are refused.
TEST_F(AdmissionTest, HeaderLengthsBeyondTheFileAreCutOrRefused) {
  // A WAV header claiming ten minutes over one second of samples.
  const std::string cut = write("cut.wav", test::wavHeader(2, 44100, 16, 600 * 176400) + std::string(176400, '\0'));
  // Musepack stream version 7: frames of 1152 samples; 2^32-1 frames claim 31 000 hours.
  auto sv7 = [](std::uint32_t frames) {
    std::string h = "MP+\x07";
    for (int i = 0; i < 4; ++i) h += static_cast<char>((frames >> (8 * i)) & 0xFF);
    h += std::string(24, '\0');
    return h + std::string(4096 - h.size(), '\x11');
  };
  const std::string absurd = write("absurd.mpc", sv7(0xFFFFFFFFu));
  const std::string plausible = write("plausible.mpc", sv7(3000));  // 78 s in 4 KB
  // A FLAC file whose stream info claims 2^36 - 1 samples (17 days).
  std::string flac = test::readFile(test::fixture("admission/tagged.flac"));
  // Stream info follows "fLaC" and its block header; the sample count is the low 36 bits
  // of its bytes 13 to 17.
  flac[8 + 13] = static_cast<char>(flac[8 + 13] | 0x0F);
  for (int i = 14; i < 18; ++i) flac[8 + i] = '\xFF';
  const std::string longFlac = write("long.flac", flac);

  intake.drop({cut, absurd, plausible, longFlac});
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(1).sourceFile, cut);
  EXPECT_EQ(lengthText(1), "00:01");
  EXPECT_EQ(track(2).sourceFile, plausible);
  EXPECT_EQ(lengthText(2), "01:18");
  EXPECT_EQ(skipped,
            (std::vector<SkippedFile>{{absurd, SkipReason::DamagedHeader}, {longFlac, SkipReason::DamagedHeader}}));
  // A cue sheet gets no length from such a header either.
  EXPECT_EQ(intake.lengthOfFile(absurd, ".mpc"), std::nullopt);
  EXPECT_EQ(intake.lengthOfFile(longFlac, ".flac"), std::nullopt);
  EXPECT_EQ(intake.lengthOfFile(cut, ".wav"), 1);
}

// A header the reader understood, followed by a part it could not read: the list refuses
// the file (as damaged, or as too short when the file ends before that part), a cue sheet
// still takes its length.
TEST_F(AdmissionTest, PartialReadsAreRefusedButMeasuredForCueSheets) {
  // A constant-bit-rate MP3 shorter than the block its reader looks at last.
  const std::string mp3 =
      write("short.mp3", test::readFile(test::fixture("mpegaudio/cbr128_joint.mp3")).substr(0, 3000));
  // A FLAC file whose block chain breaks off after a stream info of 2 seconds (44100 Hz,
  // stereo, 16 bits, 88200 samples) that is not the last block.
  const std::string flac =
      write("cut.flac", "fLaC" + std::string("\x00\x00\x00\x22", 4) + std::string(10, '\0') +
                            std::string("\x0A\xC4\x42\xF0\x00\x01\x58\x88", 8) + std::string(16, '\0'));
  intake.drop({mp3, flac});
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(skipped, (std::vector<SkippedFile>{{flac, SkipReason::DamagedHeader}, {mp3, SkipReason::TooShort}}));
  EXPECT_EQ(intake.lengthOfFile(mp3, ".mp3"), 0);  // 0.19 s
  EXPECT_EQ(intake.lengthOfFile(flac, ".flac"), 2);
}

// A pipe under any name Scorch takes in is never opened for reading, which would wait for
// a writer for ever: each is skipped as a file that cannot be read.
TEST_F(AdmissionTest, PipesUnderEveryNameAreSkippedWithoutWaiting) {
  std::vector<std::string> pipes;
  std::vector<SkippedFile> expected;
  for (const FileKind kind :
       {FileKind::Audio, FileKind::M3uPlaylist, FileKind::PlsPlaylist, FileKind::FplPlaylist, FileKind::XspfPlaylist}) {
    for (const std::string_view ext : extensionsOf(kind)) {
      const std::string path = dir.file("pipe" + std::string(ext));
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      pipes.push_back(path);
    }
  }
  intake.drop(pipes);
  EXPECT_EQ(disc.trackCount(), 0);
  ASSERT_EQ(skipped.size(), pipes.size());
  for (const SkippedFile& f : skipped) EXPECT_EQ(f.reason, SkipReason::Unreadable) << f.path;
  EXPECT_EQ(errors.str(), "");
}

TEST_F(AdmissionTest, MissingFilesOfQuietReadersAreSkipped) {
  // These readers report a file they cannot open as not loaded.
  intake.drop({dir.file("a.flac"), dir.file("b.mp3"), dir.file("c.wv"), dir.file("d.m4a"), dir.file("e.mpc"),
               dir.file("f.aac"), dir.file("g.ape"), dir.file("h.shn"), copy("admission/tagged.ogg", "z.ogg")});
  EXPECT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "Ogg Title");
  EXPECT_TRUE(errors.str().empty()) << errors.str();
}

// ---------------------------------------------------------------------------------------
// Shorten: the length of the file Shorten compressed, from its header.

TEST_F(AdmissionTest, ShortenTakesItsLengthFromTheHeaderItKeeps) {
  const std::string plain =
      write("01 - X - Y.shn", test::shortenFile(test::noiseSamples(44100 * 3 + 50, 2, 1), 2, 44100));
  const std::string tagged =
      write("tagged.shn", test::shortenFile(test::noiseSamples(44100 / 2, 1, 2), 1, 44100) +
                              apeTagV2({{"Title", "Shn Title"}, {"Artist", "Shn Artist"}, {"Album", "Shn Album"}}));
  const std::string random = write("random.shn", std::string("\x13\x9a\x00\xff\x42\x17\x88\x01\x5c\xe0", 10));
  intake.drop({plain, tagged, random});
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(1).title, "01 - X - Y");
  EXPECT_EQ(track(1).performer, "");
  EXPECT_EQ(track(1).fileType, ".shn");
  EXPECT_EQ(lengthText(1), "00:03");
  EXPECT_EQ(track(2).title, "Shn Title");
  EXPECT_EQ(track(2).performer, "Shn Artist");
  EXPECT_EQ(lengthText(2), "00:01");  // half a second, rounded up
  EXPECT_EQ(disc.artist(), "Shn Artist");
  EXPECT_EQ(disc.title(), "Shn Album");
  // Ten random bytes are no Shorten file.
  EXPECT_EQ(skipped, (std::vector<SkippedFile>{{random, SkipReason::DamagedHeader}}));
  EXPECT_EQ(intake.lengthOfFile(plain, ".shn"), 3);
}

// ---------------------------------------------------------------------------------------
// MP3 details.

TEST_F(AdmissionTest, Mp3ApeTagWithoutTitleOrArtistUsesTheFileNameSplit) {
  const std::string mp3 = test::readFile(test::fixture("admission/notag.mp3"));
  // Only an album: title and performer from the split, the album still offered.
  intake.drop({write("03 - Split Artist - Split Title.mp3", mp3 + apeTagV2({{"Album", "Only Album"}}))});
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "Split Title");
  EXPECT_EQ(track(1).performer, "Split Artist");
  EXPECT_EQ(disc.artist(), "");
  EXPECT_EQ(disc.title(), "Only Album");
}

TEST_F(AdmissionTest, Mp3Id3v2WithoutTitleAndNoId3v1GivesTheFileName) {
  std::string bytes = test::readFile(test::fixture("admission/id3v2-notitle.mp3"));
  bytes.resize(bytes.size() - 128);  // without its ID3v1 tag
  intake.drop({write("named.mp3", bytes)});
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "named");
  EXPECT_EQ(track(1).performer, "V2 Artist");
  EXPECT_EQ(disc.artist(), "V2 Artist");
  EXPECT_EQ(disc.title(), "V2 Album");
}

TEST_F(AdmissionTest, Mp3ApeTagDecidesOnlyWithATitleOrAnArtist) {
  const std::string v2 = test::readFile(test::fixture("admission/id3v2.mp3"));
  std::string v1 = test::readFile(test::fixture("admission/id3v1.mp3"));
  const std::string v1Tag = v1.substr(v1.size() - 128);
  v1.resize(v1.size() - 128);
  const std::string gain = apeTagV2({{"REPLAYGAIN_TRACK_GAIN", "-6.20 dB"}, {"MP3GAIN_MINMAX", "120,180"}});
  intake.drop({write("own.mp3", v2 + apeTagV2({{"Title", "Ape Title"}})),  // its own title still wins
               write("gain1.mp3", v1 + gain + v1Tag),                      // gain items only: ID3v1
               write("artist.mp3", v2 + apeTagV2({{"Artist", "Ape Artist"}}))});
  ASSERT_EQ(disc.trackCount(), 3);      // in the order of their names
  EXPECT_EQ(track(1).title, "artist");  // the split of the name: the APE tag decided
  EXPECT_EQ(track(1).performer, "Ape Artist");
  EXPECT_EQ(track(2).title, "V1 Title");
  EXPECT_EQ(track(2).performer, "V1 Artist");
  EXPECT_EQ(track(3).title, "Ape Title");
  EXPECT_EQ(track(3).performer, "");
}

TEST_F(AdmissionTest, Id3v1WithoutTitleGivesTheFileName) {
  std::string bytes = test::readFile(test::fixture("admission/id3v1.mp3"));
  bytes.replace(bytes.size() - 125, 30, std::string(30, '\0'));  // the ID3v1 title
  intake.drop({write("untitled.mp3", bytes)});
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "untitled");
  EXPECT_EQ(track(1).performer, "V1 Artist");
}

// The LAME block of notag.mp3 (lame 3.100) with its version text replaced.
std::string withLameVersion(const std::string& version) {
  std::string bytes = test::readFile(test::fixture("admission/notag.mp3"));
  const std::size_t at = bytes.find("LAME3.100");
  if (at == std::string::npos || at > 400) {
    ADD_FAILURE() << "no LAME block in the first frame";
    return bytes;
  }
  std::string five = version;
  five.resize(5, '\0');
  bytes.replace(at + 4, 5, five);
  return bytes;
}

TEST(Admission, Mp3LameNumbersFromVersion390On) {
  const struct {
    const char* version;
    bool stored;
  } cases[] = {
      {"3.89 ", false}, {"3.90.", true}, {"3.90", true},
      {"3.97 ", true},  {"3.99r", true}, {"3.100", false},  // a text comparison: "3.1" sorts before "3.9"
      {"3.8", false},   {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("version '") + c.version + "'");
    Bench b;
    b.intake.drop({b.write("x.mp3", withLameVersion(c.version))});
    ASSERT_EQ(b.disc.trackCount(), 1);
    const Track& e = b.track(1);
    // lame 3.100 wrote delay 576 and padding 1566; the stream's 21 frames of 1152
    // samples (the count of its Info header, which leaves its own frame out) are 24192
    // samples: half a second at 44100 Hz once delay and padding are taken off.
    EXPECT_EQ(e.lame.delay, c.stored ? 576 : 0);
    EXPECT_EQ(e.lame.padding, c.stored ? 1566 : 0);
    EXPECT_EQ(e.lame.streamSamples, c.stored ? 24192 : 0);
  }
}

TEST_F(AdmissionTest, Mp3WithoutLameBlockStoresNoLameNumbers) {
  intake.drop({copy("admission/nolame.mp3", "n.mp3"), copy("admission/notag.mp3", "t.mp3")});
  ASSERT_EQ(disc.trackCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(track(i).lame.delay, 0);
    EXPECT_EQ(track(i).lame.padding, 0);
    EXPECT_EQ(track(i).lame.streamSamples, 0);
  }
}

// ---------------------------------------------------------------------------------------
// FLAC comment scan.

// "fLaC", a STREAMINFO block and a last block holding these comment entries.
FlacCommentScan scanOf(const std::vector<std::string>& entries) {
  const std::string comments = test::vorbisComments("reference libFLAC", entries);
  std::string file = "fLaC" + std::string("\x00\x00\x00\x22", 4) + std::string(34, '\0');
  file += '\x84';
  file += test::bigEndian(static_cast<std::uint32_t>(comments.size()), 3);
  file += comments;
  MemorySource source(file);
  FlacCommentScan scan;
  EXPECT_TRUE(scan.load(source));
  return scan;
}

TEST(FlacCommentScan, MatchesOnlyWholeFieldNamesAndTakesTheFirstValue) {
  const FlacCommentScan scan =
      scanOf({"ALBUMARTIST=Band", "SUBTITLE=Wrong", "TITLE=", "title=First", "TITLE=Second", "ArTiSt=Mixed Case",
              "ARTIST=Later", "ALBUM=Caf\xC3\xA9", "TRACKNUMBER=3/12", "TRACKNUMBER=4"});
  EXPECT_EQ(scan.title, "First");  // the empty entry gives no value
  EXPECT_EQ(scan.artist, "Mixed Case");
  EXPECT_EQ(scan.album, "Café");
  EXPECT_EQ(scan.albumArtist, "Band");
  EXPECT_EQ(scan.trackNumber, 3);
}

TEST(FlacCommentScan, EdgeCases) {
  const auto title = [](const std::vector<std::string>& entries) { return scanOf(entries).title; };
  // A longer name, or the name without "=".
  EXPECT_EQ(title({"TITLES=Value"}), "");
  EXPECT_EQ(title({"TITLE"}), "");
  // Bytes that are not UTF-8 are Windows-1252, as in every other 8-bit text.
  EXPECT_EQ(title({"TITLE=Ok\xC3(rest"}), "Ok\xC3\x83(rest");
  EXPECT_EQ(title({"TITLE=Caf\xE9"}), "Café");
  // A value of blanks only is no value: the next entry gives it.
  EXPECT_EQ(title({"TITLE=  ", "TITLE=Later"}), "Later");
  // A value longer than 250 bytes is kept whole.
  EXPECT_EQ(title({"TITLE=" + std::string(300, 'v')}), std::string(300, 'v'));
  EXPECT_EQ(title({}), "");
}

TEST_F(AdmissionTest, FlacScanWalksTheMetadataBlocks) {
  // STREAMINFO (44100 Hz, stereo, 16 bits, 88200 samples), a 5000-byte padding block, then
  // the comment block: both the reader and the scan see the comments.
  std::string f = "fLaC";
  f += std::string("\x00\x00\x00\x22", 4);
  f += std::string(10, '\0');
  f += std::string("\x0A\xC4\x42\xF0\x00\x01\x58\x88", 8);
  f += std::string(16, '\0');
  f += std::string("\x01\x00\x13\x88", 4) + std::string(5000, '\0');
  std::string comments = entry("v");
  le32(comments, 1);
  comments += entry("TITLE=Far Away");
  f += std::string("\x84\x00", 2);
  f += static_cast<char>(comments.size() >> 8);
  f += static_cast<char>(comments.size() & 0xFF);
  f += comments;
  intake.drop({write("Near.flac", f)});
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "Far Away");
  EXPECT_EQ(lengthText(1), "00:02");
  EXPECT_EQ(intake.readers().flac.vorbisComments.valueOf("TITLE"), "Far Away");
}

// ---------------------------------------------------------------------------------------
// MP4 box scan.

TEST(Mp4Scan, BlockSize) {
  EXPECT_EQ(Mp4File::blockSize(0), 4096u);
  EXPECT_EQ(Mp4File::blockSize(204899), 4096u);
  EXPECT_EQ(Mp4File::blockSize(204900), 4098u);
  EXPECT_EQ(Mp4File::blockSize(25600099), 512000u);
  EXPECT_EQ(Mp4File::blockSize(std::uint64_t{1} << 40), 512000u);
}

Mp4File scanBytes(const std::string& bytes) {
  MemorySource source(bytes);
  Mp4File mp4;
  mp4.load(source);
  return mp4;
}

TEST(Mp4Scan, ItemsAndHeader) {
  const std::string items =
      mp4Item(kNam, "Name") + mp4Item(kArt, "Caf\xC3\xA9") + mp4Item(kAlb, "Album") + mp4Item(kNam, "Second Name");
  const Mp4File s = scanBytes(mp4File(moov(mdhd(44100, 441000), items), 5000));
  EXPECT_EQ(s.timeScale, 44100u);
  EXPECT_EQ(s.duration, 441000u);
  EXPECT_EQ(s.name, "Name");  // the first of two
  EXPECT_EQ(s.artist, "Café");
  EXPECT_EQ(s.album, "Album");
}

TEST(Mp4Scan, ItemWithoutTextIsPassedOver) {
  std::string empty;
  be32(empty, 24);
  empty += kNam + std::string(16, '\0');  // size 24: the header and the data box, no text
  const Mp4File s = scanBytes(mp4File(moov(mdhd(44100, 1), empty + mp4Item(kNam, "Real")), 5000));
  EXPECT_EQ(s.name, "Real");
}

TEST(Mp4Scan, TextIsCutWhereTheFileEnds) {
  // An item claiming more bytes than the file holds, at its very end.
  std::string tail;
  be32(tail, 1000);
  tail += kNam + std::string(16, '\0') + "Cut";
  const Mp4File s = scanBytes(mp4File(moov(mdhd(44100, 1), tail), 5000));
  EXPECT_EQ(s.timeScale, 44100u);
  EXPECT_EQ(s.name, "Cut");
}

TEST(Mp4Scan, HeadBlockWhenTheTailHasNoMediaHeader) {
  // Movie box at the start; a stray item in the tail (inside the audio) is not taken.
  const std::string movie = moov(mdhd(44100, 88200), mp4Item(kNam, "Head"));
  const std::string file = mp4File(movie, 20000, true) + mp4Item(kNam, "Tail") + std::string(100, '\x21');
  const Mp4File s = scanBytes(file);
  EXPECT_EQ(s.timeScale, 44100u);
  EXPECT_EQ(s.duration, 88200u);
  EXPECT_EQ(s.name, "Head");
}

TEST(Mp4Scan, Failures) {
  // Shorter than one block.
  EXPECT_EQ(scanBytes(mp4File(moov(mdhd(44100, 44100), mp4Item(kNam, "x")), 100)).timeScale, 0u);
  // No media header anywhere.
  EXPECT_EQ(scanBytes(std::string(10000, 'm')).timeScale, 0u);
  // A time scale of 0.
  EXPECT_EQ(scanBytes(mp4File(moov(mdhd(0, 44100), ""), 5000)).timeScale, 0u);
  // A media header whose values lie past the end of the file.
  EXPECT_EQ(scanBytes(std::string(5000, '\0') + std::string("mdhd\0\0\0\0", 8)).timeScale, 0u);
  EXPECT_EQ(scanBytes("").timeScale, 0u);
}

TEST(Mp4Scan, Version1MediaHeader) {
  const Mp4File s = scanBytes(mp4File(moov(mdhdVersion1(44100, 441000), ""), 5000));
  EXPECT_EQ(s.timeScale, 44100u);
  EXPECT_EQ(s.duration, 441000u);
}

TEST(Admission, Mp4TimeScaleAndSeconds) {
  const struct {
    std::string bytes;
    bool admitted;
    const char* length;
  } cases[] = {
      {mp4File(moov(mdhd(44100, 441000), ""), 5000), true, "00:10"},
      {mp4File(moov(mdhd(44100, 441000 + 44099), ""), 5000), true, "00:10"},  // truncated
      {mp4File(moov(mdhd(44100, 0xFFFFFFFF), ""), 100000), true, "1623:11"},
      {mp4File(moov(mdhd(44100, 0xFFFFFFFF), ""), 5000), false, ""},  // 27 hours in 5000 bytes
      {mp4File(moov(mdhdVersion1(44100, 441000), ""), 5000), true, "00:10"},
      // Other rates are taken in too: the burn resamples them.
      {mp4File(moov(mdhd(48000, 480000), ""), 5000), true, "00:10"},
      {mp4File(moov(mdhd(44099, 441000), ""), 5000), true, "00:10"},
      {mp4File(moov(mdhd(0, 441000), ""), 5000), false, ""},
      {mp4File(moov(mdhd(44100, 441000), ""), 3000), false, ""},  // shorter than 4096 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Bench b;
    b.intake.drop({b.write("Some Name.m4a", c.bytes)});
    ASSERT_EQ(b.disc.trackCount(), c.admitted ? 1 : 0);
    if (!c.admitted) continue;
    EXPECT_EQ(b.lengthText(1), c.length);
    EXPECT_EQ(b.track(1).title, "Some Name");
    EXPECT_EQ(b.track(1).fileType, ".m4a");
  }
}

TEST_F(AdmissionTest, Mp4ItemsGoToTitlePerformerAndDiscFields) {
  const std::string items = mp4Item(kArt, "Mp4 Band") + mp4Item(kNam, "Mp4 Song") + mp4Item(kAlb, "Mp4 Record");
  intake.drop({write("x.mp4", mp4File(moov(mdhd(44100, 44100 * 3), items), 6000))});
  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).title, "Mp4 Song");
  EXPECT_EQ(track(1).performer, "Mp4 Band");
  EXPECT_EQ(disc.artist(), "Mp4 Band");
  EXPECT_EQ(disc.title(), "Mp4 Record");
  EXPECT_EQ(lengthText(1), "00:03");
}

TEST(Mp4Scan, WalksTheBoxTree) {
  // The media header of the first track that has one; a "mdhd" inside the audio or a
  // free box is not taken; a 64-bit box size; meta without version and flags.
  const std::string noHeader = box("trak", box("mdia", box("hdlr", std::string(24, '\0'))));
  std::string large;
  be32(large, 1);
  large += "trak";
  const std::string mdia = box("mdia", mdhd(44100, 88200));
  be32(large, 0);
  be32(large, static_cast<std::uint32_t>(16 + mdia.size()));
  large += mdia;
  const std::string items = box("ilst", mp4Item(kNam, "Walked"));
  const std::string meta = box("meta", box("hdlr", std::string(25, '\0')) + items);
  const std::string movie = box("moov", box("free", mdhd(48000, 1)) + noHeader + large + box("udta", meta));
  const std::string file = box("ftyp", "M4A ") + box("mdat", mdhd(32000, 1) + std::string(6000, '\x21')) + movie;
  const Mp4File s = scanBytes(file);
  EXPECT_EQ(s.timeScale, 44100u);
  EXPECT_EQ(s.duration, 88200u);
  EXPECT_EQ(s.name, "Walked");
  // A box size that cannot hold its header ends the walk.
  std::string broken = box("ftyp", "M4A ");
  be32(broken, 4);
  broken += "free";
  EXPECT_EQ(scanBytes(broken + box("moov", box("trak", mdia)) + std::string(5000, '\0')).timeScale, 0u);
}

// The scans step over pictures: a file with a 100 KB picture costs a few KB of reads.
TEST(Admission, PicturesAreSteppedOverNotRead) {
  {
    const auto source = FileSource::openOrThrow(test::fixture("admission/picture-first.flac"));
    FlacCommentScan scan;
    ASSERT_TRUE(scan.load(*source));
    EXPECT_EQ(scan.title, "Flac Title");
    EXPECT_LT(source->bytesRead(), 1024u);
  }
  {
    const auto source = FileSource::openOrThrow(test::fixture("admission/cover44.m4a"));
    Mp4File mp4;
    ASSERT_TRUE(mp4.load(*source));
    EXPECT_EQ(mp4.name, "Cover Title");
    EXPECT_LT(source->bytesRead(), 1024u);
  }
  {
    const auto source = FileSource::openOrThrow(test::fixture("admission/picture-first.ogg"));
    OggVorbisFile ogg;
    ASSERT_TRUE(ogg.load(*source));
    EXPECT_EQ(ogg.title, "Ogg Picture Title");
    EXPECT_LT(source->bytesRead(), 8u * 1024u);  // page headers, entry starts and the last-page search
  }
}

// ---------------------------------------------------------------------------------------
// UTF-8 text.

TEST(decodeUtf8Text, Cases) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"Caf\xC3\xA9", "Café"},
      {"Caf\xC3", "Caf"},  // cut off by the end
      {"A\xC3\x28"
       "B",
       "A"},  // following byte out of range
      {"ab\xE2\x82\xAC"
       "c",
       "ab€c"},                                          // three bytes
      {"ab\xE2\x82", "ab"},                              // three bytes, cut off
      {"x\xE2\x82\xC0y", "x"},                           // third byte out of range
      {"\xF0\x9F\x8E\xB5!", "\xF0\x9F\x8E\xB5!"},        // four bytes: U+1F3B5
      {"\xF0\x9F\x8E", ""},                              // four bytes, cut off
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD"},              // past U+10FFFF
      {"\xED\xA0\xBC\xED\xBE\xB5", "\xF0\x9F\x8E\xB5"},  // a surrogate pair in three-byte form
      {"\xED\xA0\xBD"
       "a",
       "\xEF\xBF\xBD"
       "a"},                             // a lone high surrogate
      {"\xED\xBE\xB5", "\xEF\xBF\xBD"},  // a lone low surrogate
      {"\xED\xA0\xBD", "\xEF\xBF\xBD"},  // a high surrogate at the end
      // The lead byte's high bits are not checked: bit 0x20 alone tells two from three.
      {"\xC1\x81", "A"},                 // ((0x01) << 6) | 0x01 = 0x41
      {"\x82\x80", "\xC2\x80"},          // a continuation byte as lead: 0x80
      {"\xF8\x80\x80", "\xE8\x80\x80"},  // ((0xF8 & 0x0F) << 12) = 0x8000
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(decodeUtf8Text(c.in), c.out);
  }
}

}  // namespace
}  // namespace scorch
