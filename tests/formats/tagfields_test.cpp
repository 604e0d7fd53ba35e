// Tags as taggers write them, read through each format's row: the album artist and the
// track and disc numbers of every tag format, from files encoded by the real encoders and
// tagged by the encoders' own options or by mutagen (python3-mutagen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/formats.h"
#include "readers/readerset.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

AudioInfo readPath(AudioFormat format, const std::string& path) {
  ReaderSet readers;
  return readAudioFile(audioFormatRow(format).read, readers, path);
}

// Runs a Python snippet with mutagen; `sys.argv[1]` is the path.
void mutagen(const std::string& script, const std::string& path) {
  std::string out;
  ASSERT_EQ(test::run({"/usr/bin/python3", "-c", "import sys\n" + script, path}, &out), 0) << out;
}

void tool(const std::vector<std::string>& argv) {
  std::string out;
  ASSERT_EQ(test::run(argv, &out), 0) << argv.front() << ": " << out;
}

class TagFieldsTest : public ::testing::Test {
 protected:
  // One second of a tone, the source of every encoder.
  std::string tone() {
    const std::string wav = dir.file("tone.wav");
    test::makeWavWithSox(wav, 1.0);
    return wav;
  }
  test::ScratchDir dir;
};

struct Numbers {
  std::string albumArtist;
  int track;
  int disc;
};

void expectNumbers(const std::optional<TagFields>& tag, const Numbers& expected) {
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(tag->albumArtist, expected.albumArtist);
  EXPECT_EQ(tag->trackNumber, expected.track);
  EXPECT_EQ(tag->discNumber, expected.disc);
}

TEST_F(TagFieldsTest, Id3TagsGiveAlbumArtistTrackAndDisc) {
  const std::string wav = tone();
  for (const char* version : {"3", "4"}) {
    SCOPED_TRACE(std::string("ID3v2.") + version);
    const std::string mp3 = dir.file(std::string("v2") + version + ".mp3");
    tool({"lame", "--silent", wav, mp3});
    mutagen(std::string("from mutagen.id3 import ID3, TIT2, TPE1, TPE2, TRCK, TPOS\n"
                        "t = ID3()\n"
                        "t.add(TIT2(encoding=3, text='Song'))\n"
                        "t.add(TPE1(encoding=3, text='Singer'))\n"
                        "t.add(TPE2(encoding=1, text='Various Artists'))\n"
                        "t.add(TRCK(encoding=0, text='3/12'))\n"
                        "t.add(TPOS(encoding=0, text='2/2'))\n"
                        "t.save(sys.argv[1], v1=2, v2_version=") +
                version + ")\n",
            mp3);
    const AudioInfo info = readPath(AudioFormat::Mpeg, mp3);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    expectNumbers(info.tags.id3v2, {"Various Artists", 3, 2});
    // ID3v1.1 keeps the track number in the comment's last byte.
    expectNumbers(info.tags.id3v1, {"", 3, 0});
  }
}

TEST_F(TagFieldsTest, VorbisCommentsGiveAlbumArtistTrackAndDisc) {
  const std::string wav = tone();
  const std::string ogg = dir.file("tagged.ogg");
  tool({"oggenc", "-Q", "-t", "Song", "-a", "Singer", "-N", "3/12", "-c", "DISCNUMBER=2/2", "-c",
        "ALBUMARTIST=Various Artists", wav, "-o", ogg});
  expectNumbers(readPath(AudioFormat::OggVorbis, ogg).tags.comments, {"Various Artists", 3, 2});

  // "ALBUM ARTIST", as some taggers spell it, when there is no ALBUMARTIST.
  const std::string spaced = dir.file("spaced.ogg");
  tool({"oggenc", "-Q", "-t", "Song", "-c", "TRACKNUMBER=7", "-c", "ALBUM ARTIST=Spaced", wav, "-o", spaced});
  expectNumbers(readPath(AudioFormat::OggVorbis, spaced).tags.comments, {"Spaced", 7, 0});

  const std::string flac = dir.file("tagged.flac");
  tool({"flac", "--totally-silent", "-T", "TITLE=Song", "-T", "TRACKNUMBER=3/12", "-T", "DISCNUMBER=2", "-T",
        "ALBUMARTIST=Various Artists", wav, "-o", flac});
  expectNumbers(readPath(AudioFormat::Flac, flac).tags.comments, {"Various Artists", 3, 2});
  const std::string flacSpaced = dir.file("spaced.flac");
  tool({"flac", "--totally-silent", "-T", "TITLE=Song", "-T", "ALBUM ARTIST=Spaced", "-T", "TRACKNUMBER=04", wav, "-o",
        flacSpaced});
  expectNumbers(readPath(AudioFormat::Flac, flacSpaced).tags.comments, {"Spaced", 4, 0});
}

TEST_F(TagFieldsTest, ApeTagsGiveAlbumArtistTrackAndDisc) {
  const std::string wav = tone();
  const std::string wv = dir.file("tagged.wv");
  tool({"wavpack", "-q", "-w", "Title=Song", "-w", "Track=3/12", "-w", "Disc=2/2", "-w", "Album Artist=Various Artists",
        wav, "-o", wv});
  expectNumbers(readPath(AudioFormat::WavPack, wv).tags.ape, {"Various Artists", 3, 2});

  // The same tag written by mutagen, "AlbumArtist" spelled as one word.
  const std::string mp3 = dir.file("ape.mp3");
  tool({"lame", "--silent", wav, mp3});
  mutagen(
      "from mutagen.apev2 import APEv2\n"
      "t = APEv2()\n"
      "t['Title'] = 'Song'\n"
      "t['AlbumArtist'] = 'One Word'\n"
      "t['Track'] = '9'\n"
      "t.save(sys.argv[1])\n",
      mp3);
  expectNumbers(readPath(AudioFormat::Mpeg, mp3).tags.ape, {"One Word", 9, 0});
}

TEST_F(TagFieldsTest, Mp4ItemsGiveAlbumArtistTrackAndDisc) {
  const std::string wav = tone();
  const std::string m4a = dir.file("tagged.m4a");
  tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "aac", "-b:a", "96k", m4a});
  mutagen(
      "from mutagen.mp4 import MP4\n"
      "f = MP4(sys.argv[1])\n"
      "f['\\xa9nam'] = 'Song'\n"
      "f['aART'] = 'Various Artists'\n"
      "f['trkn'] = [(3, 12)]\n"
      "f['disk'] = [(2, 2)]\n"
      "f.save()\n",
      m4a);
  expectNumbers(readPath(AudioFormat::Mp4, m4a).tags.comments, {"Various Artists", 3, 2});
}

TEST_F(TagFieldsTest, WavChunksNameTheTrack) {
  const std::string wav = tone();
  // ffmpeg writes the metadata into a LIST INFO chunk before the data chunk.
  const std::string info = dir.file("07 - Name Artist - Name Title.wav");
  tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-metadata", "title=Info Title", "-metadata",
        "artist=Info Artist", "-metadata", "album=Info Album", "-metadata", "track=5", info});
  const AudioInfo fromInfo = readPath(AudioFormat::Wav, info);
  ASSERT_TRUE(fromInfo.tags.comments.has_value());
  EXPECT_EQ(fromInfo.tags.comments->trackNumber, 5);
  EXPECT_FALSE(fromInfo.tags.id3v2.has_value());
  const TrackNames infoNames = chooseTrackNames(audioFormatRow(AudioFormat::Wav).tagOrder, fromInfo.tags, info);
  EXPECT_EQ(infoNames.title, "Info Title");
  EXPECT_EQ(infoNames.performer, "Info Artist");
  EXPECT_EQ(infoNames.discArtist, "Info Artist");
  EXPECT_EQ(infoNames.discTitle, "Info Album");

  // mutagen adds an "id3 " chunk after the data chunk; it names the track before INFO.
  const std::string both = dir.file("both.wav");
  test::writeFile(both, test::readFile(info));
  mutagen(
      "from mutagen.wave import WAVE\n"
      "from mutagen.id3 import TIT2, TPE1, TPE2, TRCK\n"
      "f = WAVE(sys.argv[1])\n"
      "f.add_tags()\n"
      "f.tags.add(TIT2(encoding=1, text='Id3 Titl\u00e9'))\n"
      "f.tags.add(TPE1(encoding=3, text='Id3 Artist'))\n"
      "f.tags.add(TPE2(encoding=3, text='Id3 Band'))\n"
      "f.tags.add(TRCK(encoding=0, text='2/9'))\n"
      "f.save()\n",
      both);
  const AudioInfo fromBoth = readPath(AudioFormat::Wav, both);
  ASSERT_EQ(fromBoth.outcome, ReadOutcome::Read);
  ASSERT_TRUE(fromBoth.tags.id3v2.has_value());
  expectNumbers(fromBoth.tags.id3v2, {"Id3 Band", 2, 0});
  const TrackNames bothNames = chooseTrackNames(audioFormatRow(AudioFormat::Wav).tagOrder, fromBoth.tags, both);
  EXPECT_EQ(bothNames.title, "Id3 Titl\u00e9");
  EXPECT_EQ(bothNames.performer, "Id3 Artist");
  // The length is the data chunk's, whatever chunks follow it.
  EXPECT_EQ(fromBoth.properties.samples, fromInfo.properties.samples);
  EXPECT_EQ(fromBoth.properties.samples, 44100u);

  // Without tags the file name names it, as before.
  const std::string plain = dir.file("07 - Band - Song.wav");
  test::writeFile(plain, test::readFile(wav));
  const AudioInfo untagged = readPath(AudioFormat::Wav, plain);
  const TrackNames names = chooseTrackNames(audioFormatRow(AudioFormat::Wav).tagOrder, untagged.tags, plain);
  EXPECT_EQ(names.title, "Song");
  EXPECT_EQ(names.performer, "Band");
  EXPECT_EQ(names.discArtist, "Band");
}

}  // namespace
}  // namespace scorch
