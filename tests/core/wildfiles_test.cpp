// Files as other programs write them in the wild: lengths, titles and the reasons files are
// refused, driven through the intake. Fixtures in tests/fixtures/wild (made by make.sh
// there with sox, wavpack, flac and ffmpeg); WAV, Ogg and RF64 files are made here by sox,
// oggenc and ffmpeg; Musepack stream versions 4 and 5 are byte-built, as no Debian encoder
// writes them (mpcenc writes version 8 only).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/intake.h"
#include "readers/mp4file.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"
#include "texts/model/stringtable.h"

namespace scorch {
namespace {

class WildFilesTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  WildFilesTest() { tempFolder = dir.path() + "/"; }

  std::string copy(const std::string& fixture, const std::string& name) {
    return test::copyFixture(fixture, dir.file(name));
  }
  std::string write(const std::string& name, const std::string& bytes) {
    return test::writtenFile(dir.file(name), bytes);
  }
  // A WAV file made by sox: `seconds` of a tone at 44100 Hz, with the plain 16-byte format
  // chunk (sox's "wavpcm"; its "wav" writes the extensible format for more than 16 bits).
  std::string soxWav(const std::string& name, int channels, int bits, double seconds) {
    const std::string path = dir.file(name);
    std::string out;
    const int rc =
        test::run({"sox", "-D", "-n", "-r", "44100", "-c", std::to_string(channels), "-b", std::to_string(bits), "-t",
                   "wavpcm", path, "synth", std::to_string(seconds), "sine", "440", "vol", "0.1"},
                  &out);
    EXPECT_EQ(rc, 0) << out;
    return path;
  }

  test::ScratchDir dir;
};

// A Musepack stream of version 4 or 5 (an 8-byte header: bit rate, flags, stream version
// and maximum band in the first word, the frame count in the second), as the list detects
// it, followed by filler "audio". Byte 10, which version 7 uses for its rate, is set to
// the code of 32000 Hz: these versions do not have it.
std::string oldMusepack(int version, std::uint32_t frames) {
  // Maximum band 31 and the version above it: bits 6-10 and 11-20 of the first word.
  const std::uint32_t word0 = (std::uint32_t{static_cast<std::uint32_t>(version)} << 11) | (31u << 6) | 1u;
  std::string s;
  test::le32(s, word0);
  test::le32(s, version == 4 ? frames << 16 : frames);
  s += std::string(2, '\0');
  s += '\x03';  // byte 10
  s += std::string(2000, '\x5A');
  return s;
}

struct Admitted {
  std::string fixture;  // under tests/fixtures, or a path made by the test
  std::string name;     // dropped under this name
  std::string title;
  std::string performer;
  std::string length;
};

// Each file is admitted with these names and this length.
TEST_F(WildFilesTest, LengthsAndTitles) {
  const std::vector<Admitted> cases = {
      // WAV: the data size over the block align and the rate, whatever the sample size.
      {soxWav("eight.wav", 2, 8, 2.0), "8-bit.wav", "8-bit", "", "00:02"},
      {soxWav("twentyfour.wav", 2, 24, 10.0), "24-bit.wav", "24-bit", "", "00:10"},
      {soxWav("twentyfour-short.wav", 2, 24, 2.0), "24-bit short.wav", "24-bit short", "", "00:02"},
      {soxWav("sixteen.wav", 2, 16, 3.0), "16-bit.wav", "16-bit", "", "00:03"},
      // An APE tag without a title: the file name names the track, the tag's artist performs.
      {test::fixture("wild/07 - Name Artist - Name Title.wv"), "07 - Name Artist - Name Title.wv",
       "07 - Name Artist - Name Title", "Year Artist", "00:01"},
      {test::fixture("wild/gain-only.wv"), "gain-only.wv", "gain-only", "", "00:01"},
      {test::fixture("wild/year-only.mpc"), "year-only.mpc", "year-only", "", "00:01"},
      // WavPack written to a pipe: the length from its last block.
      {test::fixture("wild/pipe.wv"), "pipe.wv", "pipe", "", "00:03"},
      // MP4 whose first track is a video: the sound track's media header (2.5 s, truncated).
      {test::fixture("wild/video-first.mp4"), "video-first.mp4", "Video First", "", "00:02"},
      // HE-AAC whose media header says 22050 Hz decodes at 44100 Hz.
      {test::fixture("wild/he-aac.m4a"), "he-aac.m4a", "He Aac", "", "00:02"},
      // AAC-LC at 22050 Hz: taken in, the burn resamples it like any other format.
      {test::fixture("wild/lc22050.m4a"), "lc22050.m4a", "Lc 22", "", "00:02"},
  };
  for (const Admitted& c : cases) {
    SCOPED_TRACE(c.name);
    test::IntakeHarness h;
    const std::string path = dir.file("drop/" + c.name);
    std::filesystem::create_directories(dir.file("drop"));
    std::filesystem::copy_file(c.fixture, path, std::filesystem::copy_options::overwrite_existing);
    h.intake.drop({path});
    EXPECT_TRUE(h.skipped.empty()) << (h.skipped.empty() ? "" : skippedFilesMessage(h.skipped, h.strings));
    if (h.disc.trackCount() != 1) {
      ADD_FAILURE() << "not admitted";
      continue;
    }
    EXPECT_EQ(h.track(1).title, c.title);
    EXPECT_EQ(h.track(1).performer, c.performer);
    EXPECT_EQ(h.lengthText(1), c.length);
    EXPECT_EQ(h.disc.artist(), "");  // a tag without a title offers nothing to the disc
    EXPECT_EQ(h.errors.str(), "");
  }
}

// Refused files say why, in words that are true of them.
TEST_F(WildFilesTest, RefusalReasons) {
  std::string out;
  // RF64 is read; one holding µ-law is not.
  const std::string rf64 = dir.file("rf64.wav");
  ASSERT_EQ(test::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0.5",
                       "-c:a", "pcm_mulaw", "-rf64", "always", rf64},
                      &out),
            0)
      << out;
  const std::string shortOgg = dir.file("short.ogg");
  ASSERT_EQ(test::run({"oggenc", "-Q", "-o", shortOgg, soxWav("short-source.wav", 2, 16, 0.05)}, &out), 0) << out;
  const std::string wav = test::readFile(soxWav("whole.wav", 2, 16, 0.5));
  const std::string mp3 = test::readFile(test::fixture("admission/nolame.mp3"));
  // The decoder refuses the FLAC file too.
  ASSERT_NE(test::run({"flac", "-s", "-t", test::fixture("wild/streaminfo36.flac")}, &out), 0);

  const struct {
    std::string path;
    SkipReason reason;
  } cases[] = {
      {soxWav("six.wav", 6, 16, 0.2), SkipReason::NotStereo},
      {rf64, SkipReason::UnknownCompression},
      {write("cut.wav", wav.substr(0, 30)), SkipReason::TooShort},
      {write("header-only.flac", "fLaC"), SkipReason::TooShort},
      {write("empty.mpc", ""), SkipReason::TooShort},
      {write("empty.m4a", ""), SkipReason::TooShort},
      // An MP3 frame, but less of the file than the reader reads at its end.
      {write("cut.mp3", mp3.substr(0, 2000)), SkipReason::TooShort},
      // Ogg Vorbis of 0.05 s: its headers are fine.
      {shortOgg, SkipReason::TooShort},
      {copy("wild/dsd.wv", "dsd.wv"), SkipReason::DsdAudio},
      {copy("wild/streaminfo36.flac", "streaminfo36.flac"), SkipReason::DamagedHeader},
      // AAC-LC at 22050 Hz decodes at 22050 Hz.
      {write("junk.wv", std::string(300, 'x')), SkipReason::DamagedHeader},
      // Musepack before stream version 7, which Debian's mpcdec does not decode: refused
      // at once, not when the burn reaches it.
      {write("sv4.mpc", oldMusepack(4, 1010)), SkipReason::OldMusepack},
      {write("sv5.mpc", oldMusepack(5, 1010)), SkipReason::OldMusepack},
      {write("sv6.mpc", oldMusepack(6, 1010)), SkipReason::OldMusepack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    test::IntakeHarness h;
    h.intake.drop({c.path});
    EXPECT_EQ(h.disc.trackCount(), 0);
    EXPECT_EQ(h.skipped, (std::vector<SkippedFile>{{c.path, c.reason}}));
  }
}

// An MP4 file whose only track is a video has no audio track to read.
TEST_F(WildFilesTest, Mp4WithoutSoundTrack) {
  const std::string video = dir.file("video.mp4");
  std::string out;
  ASSERT_EQ(test::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=64x64:d=2", "-c:v", "mpeg4",
                       "-b:v", "200k", video},
                      &out),
            0)
      << out;
  ASSERT_GE(std::filesystem::file_size(video), 4096u);
  intake.drop({video});
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(skipped, (std::vector<SkippedFile>{{video, SkipReason::NoAudioTrack}}));
}

// MP4 boxes for the sample description test.
std::string box(const std::string& type, const std::string& payload) {
  std::string b;
  test::be32(b, static_cast<std::uint32_t>(8 + payload.size()));
  return b + type + payload;
}

// A track: its handler type, a version 0 media header and, when `config` is given, an
// "mp4a" sample description at `entryRate` whose esds holds that AudioSpecificConfig.
std::string trak(const std::string& handler, std::uint32_t timeScale, std::uint32_t duration,
                 const std::string& config = {}, std::uint32_t entryRate = 0) {
  std::string hdlr(8, '\0');
  hdlr += handler + std::string(12, '\0') + "name" + '\0';
  std::string mdhd(12, '\0');
  test::be32(mdhd, timeScale);
  test::be32(mdhd, duration);
  mdhd += std::string(4, '\0');
  std::string media = box("hdlr", hdlr) + box("mdhd", mdhd);
  if (!config.empty()) {
    // Elementary stream descriptor: ES_ID, flags; decoder configuration: AAC, audio
    // stream, buffer and bit rates; then the decoder specific info.
    const std::string specific = std::string("\x05") + static_cast<char>(config.size()) + config;
    const std::string decoder =
        std::string("\x04") + static_cast<char>(13 + specific.size()) + "\x40\x15" + std::string(11, '\0') + specific;
    const std::string es = std::string("\x03") + static_cast<char>(3 + decoder.size()) + std::string(3, '\0') + decoder;
    std::string entry(6, '\0');
    entry += std::string("\0\x01", 2) + std::string(8, '\0');        // data reference; sound version 0
    entry += std::string("\0\x02\0\x10", 4) + std::string(4, '\0');  // 2 channels, 16 bits
    test::be32(entry, entryRate << 16);
    entry += box("esds", std::string(4, '\0') + es);
    std::string stsd(4, '\0');
    test::be32(stsd, 1);
    media += box("minf", box("stbl", box("stsd", stsd + box("mp4a", entry))));
  }
  return box("trak", box("mdia", media));
}

std::string mp4WithTracks(const std::string& tracks) {
  return box("ftyp", "M4A \0\0\0\0") + box("moov", tracks) + box("mdat", std::string(5000, '\x21'));
}

Mp4File loadedMp4(const std::string& bytes) {
  Mp4File mp4;
  MemorySource source(bytes);
  mp4.load(source);
  return mp4;
}

// The sound track is read whatever comes before it, and its sample description tells the
// rate it decodes at: an HE-AAC configuration (object type 5, core 22050 Hz, SBR 44100 Hz;
// or AAC-LC with the SBR sync extension) the SBR rate, plain AAC-LC its own rate.
TEST(WildFilesMp4, SoundTrackAndDecodedRate) {
  const std::string heAac("\x2B\x92\x08\x00", 4);        // type 5, 22050 Hz, stereo, SBR 44100 Hz, core type 2
  const std::string lcSync("\x13\x90\x56\xE5\xA0", 5);   // type 2, 22050 Hz, stereo, sync 0x2B7, SBR flag, 44100 Hz
  const std::string lcNoSbr("\x13\x90\x56\xE5\x00", 5);  // the same with the SBR flag clear
  const std::string lc("\x13\x90", 2);                   // type 2, 22050 Hz, stereo
  const struct {
    const char* what;
    std::string tracks;
    std::uint32_t timeScale;
    std::uint32_t outputRate;
  } cases[] = {
      {"video first", trak("vide", 600, 1200) + trak("soun", 44100, 88200, std::string("\x12\x10", 2), 44100), 44100,
       44100},
      {"HE-AAC", trak("vide", 600, 1200) + trak("soun", 22050, 44100, heAac, 22050), 22050, 44100},
      {"HE-AAC by sync extension", trak("soun", 22050, 44100, lcSync, 22050), 22050, 44100},
      {"SBR flag clear", trak("soun", 22050, 44100, lcNoSbr, 22050), 22050, 22050},
      {"AAC-LC", trak("soun", 22050, 44100, lc, 22050), 22050, 22050},
      {"no sample description", trak("soun", 48000, 96000), 48000, 0},
  };
  for (const auto& c : cases) {
    const Mp4File mp4 = loadedMp4(mp4WithTracks(c.tracks));
    EXPECT_TRUE(mp4.isValid()) << c.what;
    EXPECT_EQ(mp4.timeScale, c.timeScale) << c.what;
    EXPECT_EQ(mp4.outputRate, c.outputRate) << c.what;
    EXPECT_DOUBLE_EQ(mp4.lengthSeconds(), 2.0) << c.what;
    EXPECT_FALSE(mp4.noSoundTrack) << c.what;
  }
  const Mp4File video = loadedMp4(mp4WithTracks(trak("vide", 600, 1200) + trak("text", 1000, 2000)));
  EXPECT_FALSE(video.isValid());
  EXPECT_TRUE(video.noSoundTrack);
}

// The new reasons read as the user's language has them.
TEST(WildFilesTexts, ReasonsInEnglishAndGerman) {
  const std::vector<SkippedFile> files = {
      {"/a.wv", SkipReason::DsdAudio},       {"/b.wav", SkipReason::UnknownCompression},
      {"/c.flac", SkipReason::TooShort},     {"/d.mp4", SkipReason::NoAudioTrack},
      {"/e.pls", SkipReason::EmptyPlaylist}, {"/f.wav", SkipReason::NotStereo}};
  StringTable english;
  EXPECT_EQ(skippedFilesMessage(files, english),
            "These files were not added:\n/a.wv: DSD audio\n/b.wav: compressed in a form that is not read\n/c.flac: "
            "too short to hold "
            "audio\n/d.mp4: no audio track\n/e.pls: lists no files\n/f.wav: more than two channels");
  StringTable german;
  ASSERT_TRUE(german.loadLanguageFile(std::string(SCORCH_SOURCE_DIR) + "/Language", "German"));
  const std::string message = skippedFilesMessage(files, german);
  for (const char* text :
       {"/a.wv: DSD-Audio", "/b.wav: in einer Form komprimiert, die nicht gelesen wird",
        "/c.flac: zu kurz, um Audio zu enthalten", "/d.mp4: keine Tonspur", "/e.pls: nennt keine Dateien"})
    EXPECT_NE(message.find(text), std::string::npos) << text << "\n" << message;
}

}  // namespace
}  // namespace scorch
