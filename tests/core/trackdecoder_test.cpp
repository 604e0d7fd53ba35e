// The decoder a track carries: set when the file comes in, from what its reader found (ALAC
// or fragments in an MP4 file) or its format's row, for cue sheet tracks and the files of
// their pieces too; and the files that are not taken in because their decoder program is
// not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

class TrackDecoderTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  TrackDecoderTest() { ::setenv("SCORCH_HOME", home.path().c_str(), 1); }
  ~TrackDecoderTest() override { ::unsetenv("SCORCH_HOME"); }

  std::string ffmpeg(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir.file(name));
    std::string out;
    EXPECT_EQ(test::run(argv, &out), 0) << out;
    return dir.file(name);
  }
  std::string tone(const std::string& name, double seconds) {
    const std::string path = dir.file(name);
    test::makeWavWithSox(path, seconds);
    return path;
  }

  test::ScratchDir home;
  test::ScratchDir dir;
};

TEST_F(TrackDecoderTest, EachTrackCarriesTheDecoderItsFileNeeds) {
  const std::string wav = tone("tone.wav", 1.2);
  const struct {
    std::string path;
    std::optional<Decoder> decoder;
  } cases[] = {
      {wav, std::nullopt},
      {ffmpeg({"-i", wav, "-c:a", "flac"}, "a.flac"), Decoder::Flac},
      {ffmpeg({"-i", wav, "-c:a", "aac"}, "b.m4a"), Decoder::Aac},
      {ffmpeg({"-i", wav, "-c:a", "alac"}, "c.m4a"), Decoder::Alac},
      {ffmpeg({"-i", wav, "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov"}, "d.m4a"), Decoder::Other},
      {ffmpeg({"-i", wav, "-c:a", "wmav2"}, "e.wma"), Decoder::Other},
      {ffmpeg({"-i", wav, "-c:a", "tta"}, "f.tta"), Decoder::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    clear();
    intake.drop({c.path});
    ASSERT_EQ(disc.trackCount(), 1) << skippedFilesMessage(skipped, strings);
    EXPECT_EQ(track(1).decoder, c.decoder);
    EXPECT_EQ(decoderOf(track(1)), c.decoder);
  }
}

// A cue sheet whose first track's pregap is a hidden track in an ALAC file of its own: the
// sheet's tracks and each piece carry their file's decoder (ffmpeg's for the ALAC file, which
// faad, the decoder of its file type, does not decode).
TEST_F(TrackDecoderTest, CueSheetTracksAndTheirPiecesCarryTheirFilesDecoders) {
  const std::string hidden = ffmpeg({"-i", tone("hidden.wav", 3.0), "-c:a", "alac"}, "hidden.m4a");
  const std::string album = ffmpeg({"-i", tone("album.wav", 12.0), "-c:a", "flac"}, "album.flac");
  const std::string sheet = dir.file("hidden.cue");
  test::writeFile(sheet,
                  "FILE \"hidden.m4a\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                  "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:06:00\n");
  intake.drop({sheet});
  ASSERT_EQ(disc.trackCount(), 2) << errors.str() << skippedFilesMessage(skipped, strings);
  EXPECT_EQ(track(1).sourceFile, album);
  EXPECT_EQ(track(1).decoder, Decoder::Flac);
  ASSERT_EQ(track(1).pieces.size(), 2u);
  EXPECT_EQ(track(1).pieces[0].file, hidden);
  EXPECT_EQ(track(1).pieces[0].decoder, Decoder::Alac);
  EXPECT_EQ(decoderOf(track(1), hidden), Decoder::Alac);
  EXPECT_EQ(decoderOf(track(1), album), Decoder::Flac);
  EXPECT_EQ(decoderOf(track(2)), Decoder::Flac);
}

// With the settings' templates: a default template whose program is missing names its
// Debian package (OptimFROG's has none), a template of the user's own names its setting; a
// cue sheet one of whose files cannot be decoded is not taken either.
TEST_F(TrackDecoderTest, FilesWhoseDecoderProgramIsMissingAreNotTakenIn) {
  const std::string wav = tone("tone.wav", 1.0);
  const std::string flac = ffmpeg({"-i", wav, "-c:a", "flac"}, "a.flac");
  const std::string tta = ffmpeg({"-i", wav, "-c:a", "tta"}, "b.tta");
  const std::string ofr = dir.file("c.ofr");
  fs::copy_file(test::fixture("admission/tagged.ofr"), ofr);
  const std::string ape = dir.file("d.ape");
  fs::copy_file(test::fixture("admission/tagged.ape"), ape);
  const std::string sheet = dir.file("frog.cue");
  test::writeFile(sheet, "FILE \"c.ofr\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");

  DecoderTemplates templates = defaultSettings(tempFolder).decoders;
  templates[Decoder::Ape] = "mac %s %d -d";
  intake.setDecoderTemplates(&templates);
  // Only ffmpeg is on the path.
  const std::string bin = home.file("bin");
  fs::create_directory(bin);
  fs::create_symlink("/usr/bin/ffmpeg", bin + "/ffmpeg");
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", bin.c_str(), 1);
  intake.drop({flac, tta, ofr, ape, sheet});
  ::setenv("PATH", path.c_str(), 1);

  ASSERT_EQ(disc.trackCount(), 1);
  EXPECT_EQ(track(1).sourceFile, tta);
  EXPECT_EQ(skippedFilesMessage(skipped, strings),
            "These files were not added:\n" + flac +
                ": its decoder program is not installed (flac, from the Debian package flac)\n" + ofr +
                ": its decoder program is not installed (ofr, which Debian does not package)\n" + ape +
                ": its decoder program is not installed (mac, as Settings, Decoders names it for Monkey's Audio)\n" +
                sheet + ": its decoder program is not installed (" + ofr + ": ofr, which Debian does not package)");
}

}  // namespace
}  // namespace scorch
