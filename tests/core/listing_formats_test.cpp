// The command-line listing, run as the real program on files of every compressed format
// made by real encoders (byte-built only where Debian has no encoder).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/shortenstream.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// The copy gets a name of the test's choosing because the listing falls back on file names where
// tags are missing. copy_file throws when the target exists, so a name can be used once in a
// directory.
std::string copyFixture(const test::ScratchDir& dir, const std::string& fixture, const std::string& name) {
  const std::string path = dir.file(name);
  std::filesystem::copy_file(test::fixture(fixture), path);
  return path;
}

// The listing on standard output; what went to standard error goes to `errors` when given.
std::string listing(const std::vector<std::string>& paths, int status = 0, std::string* errors = nullptr) {
  // The expected exit status is checked here, so a caller states only what differs from 0. A
  // mismatch is an EXPECT failure that prints both streams, and the output is still returned for
  // the caller's own comparison. Without `errors`, what went to standard error is dropped, and a
  // test that leaves it out does not notice messages there.
  std::vector<std::string> argv = {SCORCH_EXE, "--list"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out, err;
  EXPECT_EQ(test::runSplit(argv, &out, &err), status) << out << err;
  if (errors) *errors = err;
  return out;
}

struct Case {
  const char* fixture;  // under tests/fixtures; "" for a Shorten file written by the test
  // The name of the copy, which shows up in the result when tags leave a gap: "01 - Split Artist -
  // Split Title.mp3" is expected with the title "Split Title" from its name, but with the
  // performer "Ape Artist" from the file itself.
  const char* name;
  // The values start at the artist, as the test puts the word "disc" and the first tab in front.
  const char* disc;   // disc<TAB>ARTIST<TAB>TITLE<TAB>LENGTH
  const char* track;  // NN<TAB>LENGTH<TAB>PERFORMER<TAB>TITLE<TAB>TYPE, then the path
};

TEST(ListingFormats, EachFormatAlone) {
  // An untitled file can name its performer and still leave the disc fields empty, as notitle.flac
  // does. Names of the form "Band - Song" are expected to split into performer and title for .aiff
  // and .w64, while the .shn file keeps the whole name as its title and has no performer.
  const Case cases[] = {
      {"admission/tagged.ogg", "tagged.ogg", "Ogg Artist\tOgg Album\t00:01", "01\t00:01\tOgg Artist\tOgg Title\t.ogg"},
      {"admission/notitle.ogg", "notitle.ogg", "\t\t00:00", "01\t00:00\tOgg Artist\tnotitle\t.ogg"},
      {"admission/tagged.flac", "tagged.flac", "Various\tThe Album\t00:01", "01\t00:01\tThe Artist\tCafé Song\t.flac"},
      {"admission/notitle.flac", "notitle.flac", "\t\t00:00", "01\t00:00\tOnly Artist\tnotitle\t.flac"},
      {"admission/tagged.ape", "tagged.ape", "Ape Artist\tApe Album\t00:15", "01\t00:15\tApe Artist\tApe Title\t.ape"},
      {"", "Band - Song.shn", "\t\t00:02", "01\t00:02\t\tBand - Song\t.shn"},
      {"admission/tagged.wv", "tagged.wv", "Wv Artist\tWv Album\t00:01", "01\t00:01\tWv Artist\tWv Title\t.wv"},
      {"admission/tagged.aac", "tagged.aac", "Aac Artist\tAac Album\t00:01", "01\t00:01\tAac Artist\tAac Title\t.aac"},
      {"admission/tagged44.m4a", "tagged44.m4a", "Mp4 Artist\tMp4 Album\t00:00",
       "01\t00:00\tMp4 Artist\tMp4 Title\t.m4a"},
      {"admission/faststart44.mp4", "faststart44.mp4", "Head Artist\t\t00:00",
       "01\t00:00\tHead Artist\tHead Title\t.mp4"},
      {"admission/notitle44.m4a", "notitle44.m4a", "\t\t00:00", "01\t00:00\tMp4 Artist\tnotitle44\t.m4a"},
      {"admission/tagged.mpc", "tagged.mpc", "Mpc Artist\tMpc Album\t00:01", "01\t00:01\tMpc Artist\tMpc Title\t.mpc"},
      {"admission/id3v1.mpc", "id3v1.mpc", "V1 Artist\tV1 Album\t00:01", "01\t00:01\tV1 Artist\tV1 Title\t.mpc"},
      {"admission/id3v2.mp3", "id3v2.mp3", "V2 Artist\tV2 Album\t00:01", "01\t00:01\tV2 Artist\tV2 Title\t.mp3"},
      {"admission/id3v1.mp3", "id3v1.mp3", "V1 Artist\tV1 Album\t00:01", "01\t00:01\tV1 Artist\tV1 Title\t.mp3"},
      {"admission/id3v2-notitle.mp3", "id3v2-notitle.mp3", "V2 Artist\tV2 Album\t00:01",
       "01\t00:01\tV2 Artist\tV1 Title\t.mp3"},
      {"admission/ape.mp3", "01 - Split Artist - Split Title.mp3", "Ape Artist\tApe Album\t00:01",
       "01\t00:01\tApe Artist\tSplit Title\t.mp3"},
      {"admission/notag.mp3", "notag.mp3", "\t\t00:01", "01\t00:01\t\tnotag\t.mp3"},
      {"mpegaudio/layer2_48k_192.mp2", "layer2.mp2", "\t\t00:01", "01\t00:01\t\tlayer2\t.mp2"},
      {"opus/opusenc-tagged.opus", "tagged.opus", "Opus Band\tOpus Album\t00:01",
       "01\t00:01\tOpus Artist\tOpus Title\t.opus"},
      {"opus/ffmpeg.opus", "ffmpeg.opus", "Ffmpeg Artist\t\t00:01", "01\t00:01\tFfmpeg Artist\tFfmpeg Title\t.opus"},
      {"opus/opus-in.ogg", "opus.ogg", "Opus Band\tOpus Album\t00:01", "01\t00:01\tOpus Artist\tOpus Title\t.ogg"},
      {"oggflac/flac-tagged.oga", "flac.oga", "Ogg Flac Artist\tOgg Flac Album\t00:01",
       "01\t00:01\tOgg Flac Artist\tOgg Flac Title\t.oga"},
      {"oggflac/ffmpeg.oga", "ffmpeg.ogg", "\t\t00:01", "01\t00:01\t\tFfmpeg Flac\t.ogg"},
      {"aiff/ffmpeg-sowt-id3.aifc", "id3.aifc", "Aiff Artist\tAiff Album\t00:00",
       "01\t00:00\tAiff Artist\tAiff Title\t.aifc"},
      {"aiff/ffmpeg-chunks.aif", "chunks.aif", "Chunk Author\t\t00:00", "01\t00:00\tChunk Author\tChunk Title\t.aif"},
      {"aiff/sox.aiff", "Band - Song.aiff", "Band\t\t00:00", "01\t00:00\tBand\tSong\t.aiff"},
      {"aiff/ffmpeg-ulaw.aifc", "ulaw.aifc", "\t\t00:00", "01\t00:00\t\tulaw\t.aifc"},
      {"wave64/sox.w64", "Band - Song.w64", "Band\t\t00:00", "01\t00:00\tBand\tSong\t.w64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so that no file of an earlier case is there.
    test::ScratchDir dir;
    std::string path;
    // This tests for an empty string, not a null pointer; a null fixture would crash here.
    if (*c.fixture == '\0') {
      path = dir.file(c.name);
      // 88100 samples at 44100 Hz last 1.998 seconds and are expected as 00:02, so a length cut
      // down to whole seconds would fail this case.
      test::writeFile(path, test::shortenFile(test::noiseSamples(44100 * 2 - 100, 2, 1), 2, 44100));
    } else {
      path = copyFixture(dir, c.fixture, c.name);
    }
    // The whole output is compared, so an extra line or a missing line end fails too.
    EXPECT_EQ(listing({path}), std::string("disc\t") + c.disc + "\n" + c.track + "\t" + path + "\n");
  }
}

// OptimFROG has no decoder in Debian: its file is read, but not taken in, and the message
// names the program; ten random bytes are no Shorten file.
TEST(ListingFormats, RefusedFilesGiveAnEmptyList) {
  test::ScratchDir dir;
  // The digits in the names keep the files in this order when sorted, and the messages below are
  // expected in the same order.
  const std::vector<std::string> paths = {copyFixture(dir, "admission/surround51.flac", "0.flac"),
                                          copyFixture(dir, "admission/tagged.ofr", "1.ofr"), dir.file("2.shn")};
  // The length is given because the bytes include a zero: without it the string would end after
  // the first two.
  test::writeFile(paths[2], std::string("\x13\x9a\x00\xff\x42\x17\x88\x01\x5c\xe0", 10));
  // Nothing was taken in: exit status 2, and each file named with its reason.
  std::string errors;
  // The disc line is printed even for an empty list, with empty fields and a length of zero.
  EXPECT_EQ(listing(paths, 2, &errors), "disc\t\t\t00:00\n");
  EXPECT_EQ(errors, "These files were not added:\n" + paths[0] + ": more than two channels\n" + paths[1] +
                        ": its decoder program is not installed (ofr, which Debian does not package)\n" + paths[2] +
                        ": damaged header\n");
}

// RF64 and BW64 are read like WAV; what no reader or decoder here takes says so.
TEST(ListingFormats, Rf64IsReadAndUnknownCompressionSaysSo) {
  test::ScratchDir dir;
  const std::string rf64 = dir.file("Band - Wide.wav");
  std::string out;
  // The "always" makes ffmpeg write the RF64 form, which a file this short would not need.
  ASSERT_EQ(test::run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2.5",
                       "-ac", "2", "-rf64", "always", rf64},
                      &out),
            0)
      << out;
  const std::string bw64 = dir.file("bw64.wav");
  // Only the four-letter form name at the start changes, so both files must show the same length.
  test::writeFile(bw64, "BW64" + test::readFile(rf64).substr(4));
  // AIFF-C compressed as QDesign Music 2: its sample count is not known here.
  std::string qdm2 = test::readFile(test::fixture("aiff/ffmpeg-ulaw.aifc"));
  // Both names have four letters, so the sizes and offsets stored in the file still hold. If the
  // fixture had no "ulaw", replace would throw on the position find returns.
  qdm2.replace(qdm2.find("ulaw"), 4, "QDM2");
  const std::string compressed = dir.file("qdm2.aifc");
  test::writeFile(compressed, qdm2);
  std::string errors;
  // One refused file among accepted ones leaves the exit status at 0. Each 2.5-second track shows
  // as 00:03, and the disc's 00:06 is the sum of those rounded lengths; the exact sum would be
  // 00:05.
  EXPECT_EQ(listing({rf64, bw64, compressed}, 0, &errors),
            "disc\tBand\t\t00:06\n01\t00:03\tBand\tWide\t.wav\t" + rf64 + "\n02\t00:03\t\tbw64\t.wav\t" + bw64 + "\n");
  EXPECT_EQ(errors, "These files were not added:\n" + compressed + ": compressed in a form that is not read\n");
}

TEST(ListingFormats, OneDropOfEveryFormat) {
  test::ScratchDir dir;
  // Named so that the sort puts them in this order; refused files in between take no number.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"admission/notitle.flac", "01 first.flac"},  // no TITLE: leaves the disc fields alone
      {"admission/tagged.ogg", "02 vorbis.ogg"},    // fills Artist and Title
      {"admission/mono.mp3", "03 mono.mp3"},        // mono: taken in like stereo
      {"admission/tagged.flac", "04 flac.flac"},   {"admission/tagged.ape", "05 monkey.ape"},
      {"admission/tagged.ofr", "06 frog.ofr"},     {"admission/tagged.wv", "07 pack.wv"},   // ofr: no decoder
      {"admission/tagged48.m4a", "08 at48k.m4a"},  {"admission/tagged.aac", "09 raw.aac"},  // 48 kHz: taken in
      {"admission/tagged44.m4a", "10 mp4.m4a"},    {"admission/tagged.mpc", "11 muse.mpc"},
      {"admission/id3v2.mp3", "12 layer3.mp3"},
  };
  std::vector<std::string> paths;
  // The paths go in back to front, so the expected order can only come from the program's own
  // sorting.
  for (auto it = files.rbegin(); it != files.rend(); ++it) paths.push_back(copyFixture(dir, it->first, it->second));
  const std::string shn = dir.file("13 short.shn");
  test::writeFile(shn, test::shortenFile(test::noiseSamples(44100 * 3, 2, 9), 2, 44100));
  paths.push_back(shn);

  // The refused .ofr file does not change the exit status, and its message is not checked here.
  std::istringstream out(listing(paths));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // Thirteen files give twelve tracks: "06 frog.ofr" is refused, so "07 pack.wv" becomes track 06
  // and the later ones move up likewise. The disc fields come from the second file, and the albums
  // of later files do not replace them. The shown track lengths add up to the disc's 25 seconds.
  const std::vector<std::string> expected = {
      "disc\tOgg Artist\tOgg Album\t00:25",
      "01\t00:00\tOnly Artist\t01 first\t.flac\t" + dir.file("01 first.flac"),
      "02\t00:01\tOgg Artist\tOgg Title\t.ogg\t" + dir.file("02 vorbis.ogg"),
      "03\t00:01\t\t03 mono\t.mp3\t" + dir.file("03 mono.mp3"),
      "04\t00:01\tThe Artist\tCafé Song\t.flac\t" + dir.file("04 flac.flac"),
      "05\t00:15\tApe Artist\tApe Title\t.ape\t" + dir.file("05 monkey.ape"),
      "06\t00:01\tWv Artist\tWv Title\t.wv\t" + dir.file("07 pack.wv"),
      "07\t00:00\t\tMp4 Title\t.m4a\t" + dir.file("08 at48k.m4a"),
      "08\t00:01\tAac Artist\tAac Title\t.aac\t" + dir.file("09 raw.aac"),
      "09\t00:00\tMp4 Artist\tMp4 Title\t.m4a\t" + dir.file("10 mp4.m4a"),
      "10\t00:01\tMpc Artist\tMpc Title\t.mpc\t" + dir.file("11 muse.mpc"),
      "11\t00:01\tV2 Artist\tV2 Title\t.mp3\t" + dir.file("12 layer3.mp3"),
      "12\t00:03\t\t13 short\t.shn\t" + shn,
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace scorch
