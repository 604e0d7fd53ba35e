// Tags as taggers write them, read through each format's row: the album artist and the
// track and disc numbers of every tag format, from files encoded by the real encoders and
// tagged by the encoders' own options or by mutagen (python3-mutagen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extras/model/flacsetcue.h"
#include "readers/flacfile.h"
#include "readers/formats.h"
#include "readers/readerset.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

AudioInfo readPath(AudioFormat format, const std::string& path) {
  ReaderSet readers;
  return readAudioFile(audioFormatRow(format).read, readers, path);
}

// Runs a Python snippet with mutagen; `sys.argv[1:]` are the paths.
void mutagen(const std::string& script, const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", "import sys\n" + script};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out;
  ASSERT_EQ(test::run(argv, &out), 0) << out;
}
void mutagen(const std::string& script, const std::string& path) { mutagen(script, std::vector<std::string>{path}); }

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

// The title of a track of a format, as the list names it.
std::string listTitle(AudioFormat format, const std::string& path) {
  const AudioInfo info = readPath(format, path);
  EXPECT_EQ(info.outcome, ReadOutcome::Read) << path;
  return chooseTrackNames(audioFormatRow(format).tagOrder, info.tags, path).title;
}

TEST_F(TagFieldsTest, UnsynchronisedId3v2Tags) {
  // mutagen writes the tag; its own unsynchronisation turns every FF before E0 or more, or
  // before 00, into FF 00 (a UTF-16 byte-order mark FF FE among them). Version 2.3 does it
  // to the tag as a whole, version 2.4 to each frame (the header flag says all are).
  const std::string wav = tone();
  for (const char* version : {"3", "4"}) {
    SCOPED_TRACE(std::string("ID3v2.") + version);
    const std::string mp3 = dir.file(std::string("unsync") + version + ".mp3");
    tool({"lame", "--silent", "-t", "-b", "128", wav, mp3});
    const std::string plain = dir.file("tag.id3");
    test::writeFile(plain, "");
    mutagen(
        std::string("from mutagen.id3 import ID3, TIT2, TPE1, TALB\n"
                    "from mutagen.id3._util import unsynch, BitPaddedInt\n"
                    "t = ID3()\n"
                    "t.add(TIT2(encoding=1, text='Unsynch\u00ff Title'))\n"
                    "t.add(TPE1(encoding=1, text='\u00ff Artist'))\n"
                    "t.add(TALB(encoding=0, text='Album'))\n"
                    "t.save(sys.argv[1], v2_version=") +
            version +
            ", padding=lambda info: 0)\n"
            "raw = open(sys.argv[1], 'rb').read()\n"
            "body = raw[10:]\n"
            "if raw[3] == 3:\n"
            "    body = unsynch.encode(body)\n"
            "else:\n"
            "    frames, pos = b'', 0\n"
            "    while pos + 10 <= len(body):\n"
            "        size = BitPaddedInt(body[pos + 4:pos + 8])\n"
            "        data = unsynch.encode(body[pos + 10:pos + 10 + size])\n"
            "        frames += body[pos:pos + 4] + BitPaddedInt.to_str(len(data), width=4) + body[pos + 8:pos + 10] + "
            "data\n"
            "        pos += 10 + size\n"
            "    body = frames\n"
            "head = raw[:5] + bytes([raw[5] | 0x80]) + BitPaddedInt.to_str(len(body), width=4)\n"
            "audio = open(sys.argv[2], 'rb').read()\n"
            "open(sys.argv[2], 'wb').write(head + body + audio)\n"
            "t = ID3(sys.argv[2])\n"
            "assert t.f_unsynch and str(t['TIT2']) == 'Unsynch\u00ff Title', t\n",
        {plain, mp3});
    const AudioInfo info = readPath(AudioFormat::Mpeg, mp3);
    ASSERT_TRUE(info.tags.id3v2.has_value());
    EXPECT_EQ(info.tags.id3v2->title, "Unsynch\u00ff Title");
    EXPECT_EQ(info.tags.id3v2->artist, "\u00ff Artist");
    EXPECT_EQ(info.tags.id3v2->album, "Album");
    // The audio after the tag is found as before.
    EXPECT_NEAR(info.properties.seconds, 1.0, 0.1);
  }
}

TEST_F(TagFieldsTest, TheFirstOfSeveralValuesNamesTheTrack) {
  const std::string wav = tone();
  // FLAC and Ogg Vorbis: two TITLE comments.
  const std::string flac = dir.file("two.flac");
  tool({"flac", "--totally-silent", wav, "-o", flac});
  tool({"metaflac", "--set-tag=TITLE=First", "--set-tag=TITLE=Second", flac});
  EXPECT_EQ(listTitle(AudioFormat::Flac, flac), "First");
  const std::string ogg = dir.file("two.ogg");
  tool({"oggenc", "-Q", wav, "-o", ogg});
  tool({"vorbiscomment", "-w", "-t", "TITLE=First", "-t", "TITLE=Second", ogg});
  EXPECT_EQ(listTitle(AudioFormat::OggVorbis, ogg), "First");
  // ID3v2.4: values separated by zero bytes, in UTF-8 and in UTF-16.
  for (const char* encoding : {"3", "1"}) {
    const std::string mp3 = dir.file(std::string("two") + encoding + ".mp3");
    tool({"lame", "--silent", wav, mp3});
    mutagen(std::string("from mutagen.id3 import ID3, TIT2, TPE1\n"
                        "t = ID3()\n"
                        "t.add(TIT2(encoding=") +
                encoding +
                ", text=['First', 'Second']))\n"
                "t.add(TPE1(encoding=" +
                encoding +
                ", text=['One', 'Two']))\n"
                "t.save(sys.argv[1], v2_version=4)\n",
            mp3);
    EXPECT_EQ(listTitle(AudioFormat::Mpeg, mp3), "First") << encoding;
    EXPECT_EQ(readPath(AudioFormat::Mpeg, mp3).tags.id3v2->artist, "One") << encoding;
  }
  // APE: values separated by zero bytes in one item.
  const std::string wv = dir.file("two.wv");
  tool({"wavpack", "-q", wav, "-o", wv});
  mutagen(
      "from mutagen.apev2 import APEv2\n"
      "t = APEv2()\n"
      "t['Title'] = ['First', 'Second']\n"
      "t.save(sys.argv[1])\n",
      wv);
  EXPECT_EQ(listTitle(AudioFormat::WavPack, wv), "First");
  // MP4: two data boxes in one item.
  const std::string m4a = dir.file("two.m4a");
  tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "aac", m4a});
  mutagen(
      "from mutagen.mp4 import MP4\n"
      "f = MP4(sys.argv[1])\n"
      "f['\\xa9nam'] = ['First', 'Second']\n"
      "f.save()\n",
      m4a);
  EXPECT_EQ(listTitle(AudioFormat::Mp4, m4a), "First");
}

TEST_F(TagFieldsTest, ApeTagOnRawAac) {
  // foobar2000 and Mp3tag put APEv2 tags on .aac files; mutagen writes them the same way,
  // here with a cover picture that is no audio.
  const std::string wav = tone();
  const std::string aac = dir.file("tagged.aac");
  tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "aac", "-b:a", "128k", "-f", "adts", aac});
  const double untagged = readPath(AudioFormat::Aac, aac).properties.seconds;
  mutagen(
      "from mutagen.apev2 import APEv2, APEValue, BINARY\n"
      "t = APEv2()\n"
      "t['Title'] = 'Ape Title'\n"
      "t['Artist'] = 'Ape Artist'\n"
      "t['Album Artist'] = 'Ape Band'\n"
      "t['Track'] = '6/10'\n"
      "t['Cover Art (Front)'] = APEValue(b'cover.jpg\\x00' + bytes(50000), BINARY)\n"
      "t.save(sys.argv[1])\n",
      aac);
  const AudioInfo info = readPath(AudioFormat::Aac, aac);
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  expectNumbers(info.tags.ape, {"Ape Band", 6, 0});
  const TrackNames names = chooseTrackNames(audioFormatRow(AudioFormat::Aac).tagOrder, info.tags, aac);
  EXPECT_EQ(names.title, "Ape Title");
  EXPECT_EQ(names.performer, "Ape Artist");
  EXPECT_EQ(names.discArtist, "Ape Band");
  EXPECT_DOUBLE_EQ(info.properties.seconds, untagged);
}

TEST_F(TagFieldsTest, TheAlbumArtistIsTheDiscsArtist) {
  const std::string wav = tone();
  const std::string flac = dir.file("guest.flac");
  tool({"flac", "--totally-silent", "-T", "TITLE=Duet", "-T", "ARTIST=Guest feat. Band", "-T", "ALBUMARTIST=Band", "-T",
        "ALBUM=Album", wav, "-o", flac});
  const TrackNames names =
      chooseTrackNames(audioFormatRow(AudioFormat::Flac).tagOrder, readPath(AudioFormat::Flac, flac).tags, flac);
  EXPECT_EQ(names.performer, "Guest feat. Band");
  EXPECT_EQ(names.discArtist, "Band");
  EXPECT_EQ(names.discTitle, "Album");
}

// metaflac and vorbiscomment write UTF-8 only: the byte an old tagger would have written
// is put in place of each "~" afterwards (the Ogg page checksum is not looked at).
void latin1(const std::string& path) {
  std::string bytes = test::readFile(path);
  for (const char* value : {"=Caf~", "=Alb~"}) {
    const std::size_t at = bytes.find(value);
    if (at != std::string::npos) bytes[at + 4] = '\xE9';
  }
  test::writeFile(path, bytes);
}

TEST_F(TagFieldsTest, OneReadingOfVorbisCommentsForTheListAndTheCueSheetTool) {
  // An old tagger wrote a Latin-1 byte where UTF-8 belongs ("Caf" and 0xE9): the list, the
  // FLAC reader's comment block and the cue sheet from a FLAC set all read "Café", and all
  // take the first TITLE and long values whole.
  const std::string wav = tone();
  const std::string flac = dir.file("latin1.flac");
  tool({"flac", "--totally-silent", wav, "-o", flac});
  const std::string longArtist(400, 'a');
  tool({"metaflac", "--set-tag=TITLE=Caf~", "--set-tag=TITLE=Second", "--set-tag=ARTIST=" + longArtist,
        "--set-tag=ALBUM=Alb~", flac});
  latin1(flac);
  const AudioInfo info = readPath(AudioFormat::Flac, flac);
  ASSERT_TRUE(info.tags.comments.has_value());
  EXPECT_EQ(info.tags.comments->title, "Café");
  EXPECT_EQ(info.tags.comments->artist, longArtist);
  FlacFile reader;
  ASSERT_TRUE(reader.load(flac));
  EXPECT_EQ(reader.vorbisComments.valueOf("Title"), "Café");
  const FlacSetCueSheet sheet = makeFlacSetCueSheet({flac});
  const std::vector<std::string> expected = {"  TRACK 01 AUDIO", "    TITLE \"Café\"",
                                             "    PERFORMER \"" + longArtist + "\"", "    INDEX 01 00:00:00"};
  ASSERT_EQ(sheet.lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(sheet.lines.begin() + 3, sheet.lines.end()), expected);
  EXPECT_EQ(sheet.album, "Albé");

  const std::string ogg = dir.file("latin1.ogg");
  tool({"oggenc", "-Q", wav, "-o", ogg});
  tool({"vorbiscomment", "-w", "-t", "TITLE=Caf~", "-t", "ARTIST=" + longArtist, ogg});
  latin1(ogg);
  const AudioInfo oggInfo = readPath(AudioFormat::OggVorbis, ogg);
  ASSERT_TRUE(oggInfo.tags.comments.has_value());
  EXPECT_EQ(oggInfo.tags.comments->title, "Café");
  EXPECT_EQ(oggInfo.tags.comments->artist, longArtist);
}

}  // namespace
}  // namespace scorch
