// The one reader interface: every format's row reads through it, agrees on what a file
// that cannot be opened or understood gives, reports the properties the real tools report,
// and names tracks by the tag order of its row.
#include "readers/audioreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <sys/stat.h>

#include "readers/formats.h"
#include "readers/readerset.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

const char* nameOf(AudioFormat format) {
  switch (format) {
    case AudioFormat::Aac: return "Aac";
    case AudioFormat::Mp4: return "Mp4";
    case AudioFormat::Flac: return "Flac";
    case AudioFormat::MonkeysAudio: return "MonkeysAudio";
    case AudioFormat::Mpeg: return "Mpeg";
    case AudioFormat::Musepack: return "Musepack";
    case AudioFormat::OggVorbis: return "OggVorbis";
    case AudioFormat::OptimFrog: return "OptimFrog";
    case AudioFormat::Shorten: return "Shorten";
    case AudioFormat::Wav: return "Wav";
    case AudioFormat::WavPack: return "WavPack";
    case AudioFormat::Opus: return "Opus";
    case AudioFormat::Aiff: return "Aiff";
    case AudioFormat::Wave64: return "Wave64";
    case AudioFormat::Other: return "Other";
  }
  return "?";
}

AudioInfo readBytes(AudioFormat format, const std::string& bytes) {
  ReaderSet readers;
  MemorySource source(bytes);
  return audioFormatRow(format).read(readers, source);
}

AudioInfo readPath(AudioFormat format, const std::string& path) {
  ReaderSet readers;
  return readAudioFile(audioFormatRow(format).read, readers, path);
}

// --- the table ----------------------------------------------------------------------------

TEST(AudioFormats, EveryExtensionLeadsToItsFormatsRow) {
  std::set<AudioFormat> formats;
  for (const AudioFormatRow& row : audioFormatRows()) {
    SCOPED_TRACE(nameOf(row.format));
    EXPECT_TRUE(formats.insert(row.format).second) << "one row per format";
    EXPECT_EQ(&audioFormatRow(row.format), &row);
    EXPECT_NE(row.read, nullptr);
    EXPECT_FALSE(row.tagOrder.empty());
    for (std::string_view ext : row.extensions) {
      if (ext.empty()) continue;
      const FileType& type = fileTypeOf(ext);
      EXPECT_EQ(type.kind, FileKind::Audio) << ext;
      EXPECT_EQ(type.format, row.format) << ext;
      EXPECT_EQ(type.decoder, row.decoder) << ext;
      EXPECT_EQ(type.lengthForCueSheets, row.lengthForCueSheets) << ext;
    }
  }
  EXPECT_EQ(formats.size(), 15u);
  // The order the file dialog lists them in: the own readers' first, then what FFmpeg reads.
  EXPECT_EQ(extensionsOf(FileKind::Audio),
            (std::vector<std::string_view>{
                ".aac", ".mp4", ".m4a", ".flac", ".ape",  ".mac", ".apl", ".mp3",  ".mp2", ".mp1",  ".mpc",   ".mp+",
                ".mpp", ".ogg", ".oga", ".ofr",  ".shn",  ".wav", ".wv",  ".opus", ".aif", ".aiff", ".aifc",  ".w64",
                ".wma", ".tta", ".mka", ".webm", ".weba", ".caf", ".ac3", ".eac3", ".ec3", ".dts",  ".dtshd", ".m4b",
                ".mpa", ".m2a", ".amr", ".au",   ".snd",  ".tak", ".spx", ".ra",   ".oma", ".aa3",  ".mlp",   ".thd"}));
  EXPECT_EQ(fileTypeOf(".wma").decoder, Decoder::Other);
  EXPECT_EQ(fileTypeOf(".shn").decoder, Decoder::Shn);
  EXPECT_EQ(extensionsOf(FileKind::M3uPlaylist), (std::vector<std::string_view>{".m3u", ".m3u8"}));
  EXPECT_EQ(fileTypeOf(".MP3").kind, FileKind::Unknown);  // the caller lower-cases
  EXPECT_EQ(fileTypeOf("").kind, FileKind::Unknown);
}

TEST(AudioFormats, DecoderKeysAreSpelledOnce) {
  std::set<std::string_view> keys;
  for (const Decoder decoder : kDecoders) {
    const std::string_view key = decoderKey(decoder);
    EXPECT_TRUE(keys.insert(key).second) << key;
  }
  EXPECT_EQ(keys, (std::set<std::string_view>{"Aac", "Ape", "Flac", "Mp3", "Mpc", "Ofr", "Ogg", "Shn", "Wv", "Opus",
                                              "Alac", "Other"}));
  EXPECT_EQ(fileTypeOf(".wav").decoder, std::nullopt);
  EXPECT_EQ(fileTypeOf(".m4a").decoder, Decoder::Aac);
}

TEST(AudioFormats, LengthsTheFileCannotHold) {
  EXPECT_TRUE(lengthFitsFile(AudioFormat::Flac, 1000.0, 1000));
  EXPECT_FALSE(lengthFitsFile(AudioFormat::Flac, 1000.5, 1000));
  EXPECT_TRUE(lengthFitsFile(AudioFormat::MonkeysAudio, 4000.0, 1000));
  EXPECT_FALSE(lengthFitsFile(AudioFormat::OptimFrog, 4000.5, 1000));
  // Shorten's header is judged like the others; readers that measure against the file
  // themselves are not.
  EXPECT_FALSE(lengthFitsFile(AudioFormat::Shorten, 1000.5, 1000));
  EXPECT_FALSE(lengthFitsFile(AudioFormat::Other, 1000.5, 1000));
  for (const AudioFormat format : {AudioFormat::Wav, AudioFormat::Mpeg})
    EXPECT_TRUE(lengthFitsFile(format, 1e12, 1)) << nameOf(format);
}

// --- one outcome per kind of file ---------------------------------------------------------

TEST(AudioReader, EveryFormatAgreesOnFilesThatCannotBeOpened) {
  test::ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  for (const AudioFormatRow& row : audioFormatRows()) {
    SCOPED_TRACE(nameOf(row.format));
    for (const std::string& path : {dir.file("missing"), dir.path(), dir.file("pipe"), std::string("a\0b", 3)}) {
      AudioInfo info;
      EXPECT_NO_THROW(info = readPath(row.format, path)) << path;
      EXPECT_EQ(info.outcome, ReadOutcome::CannotOpen) << path;
      EXPECT_FALSE(info.partial);
      EXPECT_EQ(info.properties.listSeconds, 0);
    }
  }
}

TEST(AudioReader, BytesOfNoFormatAreNotUnderstood) {
  for (const AudioFormatRow& row : audioFormatRows()) {
    SCOPED_TRACE(nameOf(row.format));
    for (const std::string& bytes : {std::string(), std::string(5000, 'x'), std::string(300, '\0')}) {
      const AudioInfo info = readBytes(row.format, bytes);
      EXPECT_EQ(info.outcome, ReadOutcome::NotUnderstood);
      EXPECT_FALSE(info.partial);
    }
  }
}

// A header understood, and a later part of the file missing: read, but partial.
TEST(AudioReader, PartialReads) {
  // A constant-bit-rate MP3 cut to 3000 bytes: its Info header counts 40 frames, the file
  // holds the Info frame and 6 whole frames of 417 bytes after it.
  const std::string mp3 = test::readFile(test::fixture("mpegaudio/cbr128_joint.mp3")).substr(0, 3000);
  const AudioInfo short3 = readBytes(AudioFormat::Mpeg, mp3);
  EXPECT_EQ(short3.outcome, ReadOutcome::Read);
  EXPECT_TRUE(short3.partial);
  EXPECT_DOUBLE_EQ(short3.properties.seconds, 6 * 1152 / 44100.0);
  EXPECT_EQ(short3.properties.samples, 6u * 1152u);
  // FLAC: STREAMINFO, then a block chain that breaks off where the file ends.
  std::string flac = test::readFile(test::fixture("admission/tagged.flac")).substr(0, 42);
  flac[4] = static_cast<char>(flac[4] & 0x7F);  // STREAMINFO is not the last block
  const AudioInfo cut = readBytes(AudioFormat::Flac, flac);
  EXPECT_EQ(cut.outcome, ReadOutcome::Read);
  EXPECT_TRUE(cut.partial);
  EXPECT_EQ(cut.properties.samples, 22050u);
  // Whole files are not partial.
  EXPECT_FALSE(readPath(AudioFormat::Flac, test::fixture("admission/tagged.flac")).partial);
  EXPECT_FALSE(readPath(AudioFormat::Mpeg, test::fixture("mpegaudio/cbr128_joint.mp3")).partial);
}

// --- properties as the real tools see them -------------------------------------------------

struct Probed {
  unsigned channels = 0;
  std::uint32_t rate = 0;
  std::optional<std::uint64_t> samples;  // when ffprobe counts in samples
};

Probed probe(const std::string& path) {
  std::string out;
  EXPECT_EQ(test::run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                       "stream=channels,sample_rate,time_base,duration_ts", "-of", "default=noprint_wrappers=1", path},
                      &out),
            0)
      << out;
  std::map<std::string, std::string> values;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (const std::size_t eq = line.find('='); eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  Probed p;
  p.channels = static_cast<unsigned>(std::stoul(values["channels"]));
  p.rate = static_cast<std::uint32_t>(std::stoul(values["sample_rate"]));
  if (values["time_base"] == "1/" + values["sample_rate"] && values["duration_ts"] != "N/A")
    p.samples = std::stoull(values["duration_ts"]);
  return p;
}

TEST(AudioReader, PropertiesAgreeWithFfprobe) {
  const struct {
    const char* fixture;
    AudioFormat format;
    bool exactSamples;  // the format's header holds them
    unsigned bits;      // 0: the format does not say
  } cases[] = {
      {"admission/tagged.flac", AudioFormat::Flac, true, 16},
      {"admission/surround51.flac", AudioFormat::Flac, true, 16},
      {"admission/tagged.ogg", AudioFormat::OggVorbis, true, 0},
      {"oggvorbis/mono.ogg", AudioFormat::OggVorbis, true, 0},
      {"admission/tagged.ape", AudioFormat::MonkeysAudio, true, 16},
      {"admission/tagged.wv", AudioFormat::WavPack, true, 16},
      {"wavpackfile/mono.wv", AudioFormat::WavPack, true, 16},
      {"admission/tagged.mpc", AudioFormat::Musepack, false, 0},
      {"admission/tagged.aac", AudioFormat::Aac, false, 0},
      {"aacfile/mono.aac", AudioFormat::Aac, false, 0},
      {"admission/ape.mp3", AudioFormat::Mpeg, false, 0},
      {"admission/mono.mp3", AudioFormat::Mpeg, false, 0},
      {"mpegaudio/layer2_48k_192.mp2", AudioFormat::Mpeg, false, 0},
      {"mpegaudio/mpeg2_22k_mono_cbr32.mp3", AudioFormat::Mpeg, false, 0},
      // ffprobe counts Opus samples with the pre-skip, which does not play.
      {"opus/opusenc-tagged.opus", AudioFormat::Opus, false, 0},
      {"opus/opusenc-mono.opus", AudioFormat::Opus, false, 0},
      {"opus/ffmpeg.opus", AudioFormat::Opus, false, 0},
      {"opus/opus-in.ogg", AudioFormat::OggVorbis, false, 0},
      {"oggflac/flac-tagged.oga", AudioFormat::OggVorbis, true, 16},
      {"oggflac/flac-hires.ogg", AudioFormat::OggVorbis, true, 24},
      {"oggflac/ffmpeg.oga", AudioFormat::OggVorbis, true, 16},
      {"aiff/sox.aiff", AudioFormat::Aiff, true, 16},
      {"aiff/sox-mono24.aif", AudioFormat::Aiff, true, 24},
      {"aiff/sox-float.aifc", AudioFormat::Aiff, true, 32},
      {"aiff/ffmpeg-sowt-id3.aifc", AudioFormat::Aiff, true, 16},
      {"aiff/ffmpeg-ulaw.aifc", AudioFormat::Aiff, true, 0},
      {"wave64/sox.w64", AudioFormat::Wave64, true, 16},
      {"wave64/sox-96k24.w64", AudioFormat::Wave64, true, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = test::fixture(c.fixture);
    const AudioInfo info = readPath(c.format, path);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    const Probed p = probe(path);
    EXPECT_EQ(info.properties.channels, p.channels);
    EXPECT_EQ(info.properties.sampleRate, p.rate);
    EXPECT_EQ(info.properties.bitsPerSample, c.bits);
    EXPECT_EQ(info.properties.listSeconds, roundedSeconds(info.properties.seconds));
    if (c.exactSamples) {
      ASSERT_TRUE(p.samples.has_value());
      EXPECT_EQ(info.properties.samples, p.samples);
    }
  }
}

// Opus and FLAC in Ogg: the samples are what ffmpeg decodes (for Opus the last granule
// position less the pre-skip, at 48 kHz).
TEST(AudioReader, OggFilesTellTheirCodecAndTheDecoderItNeeds) {
  const struct {
    const char* fixture;
    AudioFormat format;
    std::optional<Decoder> decoder;
    std::uint32_t rate;
    const char* title;
    const char* artist;
  } cases[] = {
      {"admission/tagged.ogg", AudioFormat::OggVorbis, std::nullopt, 44100, "Ogg Title", "Ogg Artist"},
      {"opus/opus-in.ogg", AudioFormat::OggVorbis, Decoder::Opus, 48000, "Opus Title", "Opus Artist"},
      {"oggflac/flac-tagged.oga", AudioFormat::OggVorbis, Decoder::Flac, 44100, "Ogg Flac Title", "Ogg Flac Artist"},
      {"oggflac/ffmpeg.oga", AudioFormat::OggVorbis, Decoder::Flac, 44100, "Ffmpeg Flac", ""},
      {"opus/opusenc-tagged.opus", AudioFormat::Opus, std::nullopt, 48000, "Opus Title", "Opus Artist"},
      {"opus/opusenc-mono.opus", AudioFormat::Opus, std::nullopt, 48000, "", "Only Performer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = test::fixture(c.fixture);
    const AudioInfo info = readPath(c.format, path);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.decoder, c.decoder);
    EXPECT_EQ(info.properties.sampleRate, c.rate);
    ASSERT_TRUE(info.properties.samples);
    // (ffmpeg's Vorbis decoder drops the first 128 samples oggenc's files play.)
    if (c.format != AudioFormat::OggVorbis || c.decoder) {
      EXPECT_EQ(static_cast<std::int64_t>(*info.properties.samples), test::ffmpegFrames(path));
    }
    EXPECT_EQ(info.properties.listSeconds, roundedSeconds(info.properties.seconds));
    ASSERT_TRUE(info.tags.comments);
    EXPECT_EQ(info.tags.comments->title, c.title);
    EXPECT_EQ(info.tags.comments->artist, c.artist);
  }
  // The comment block's other fields the list takes.
  const AudioInfo opus = readPath(AudioFormat::Opus, test::fixture("opus/opusenc-tagged.opus"));
  ASSERT_TRUE(opus.tags.comments);
  EXPECT_EQ(opus.tags.comments->album, "Opus Album");
  EXPECT_EQ(opus.tags.comments->albumArtist, "Opus Band");
  EXPECT_EQ(opus.tags.comments->trackNumber, 4);
  EXPECT_EQ(opus.tags.comments->discNumber, 2);
  // An .opus file holds Opus only.
  EXPECT_EQ(readPath(AudioFormat::Opus, test::fixture("admission/tagged.ogg")).outcome, ReadOutcome::NotUnderstood);
}

TEST(AudioReader, AiffWave64AndRf64) {
  test::ScratchDir dir;
  std::string out;
  // RF64 as ffmpeg writes it (a ds64 chunk, 0xFFFFFFFF in the data size), and as BW64.
  const std::string rf64 = dir.file("rf64.wav");
  ASSERT_EQ(test::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=0.75", "-ac", "2", "-c:a", "pcm_s24le", "-rf64",
                       "always", rf64},
                      &out),
            0)
      << out;
  std::string bytes = test::readFile(rf64);
  ASSERT_EQ(bytes.substr(0, 4), "RF64");
  const std::string bw64 = dir.file("bw64.wav");
  test::writeFile(bw64, "BW64" + bytes.substr(4));
  for (const std::string& path : {rf64, bw64}) {
    SCOPED_TRACE(path);
    const AudioInfo info = readPath(AudioFormat::Wav, path);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.properties.channels, 2u);
    EXPECT_EQ(info.properties.sampleRate, 48000u);
    EXPECT_EQ(info.properties.bitsPerSample, 24u);
    EXPECT_EQ(info.properties.samples, 36000u);
    EXPECT_EQ(info.properties.listSeconds, 1);
    EXPECT_EQ(info.decoder, std::nullopt);
  }
  EXPECT_EQ(test::ffmpegFrames(rf64), 36000);
  // RF64 holding µ-law: refused with that reason.
  const std::string mulaw = dir.file("mulaw.wav");
  ASSERT_EQ(
      test::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", rf64, "-c:a", "pcm_mulaw", "-rf64", "always", mulaw},
                &out),
      0)
      << out;
  const AudioInfo refused = readPath(AudioFormat::Wav, mulaw);
  EXPECT_EQ(refused.outcome, ReadOutcome::NotUnderstood);
  EXPECT_EQ(refused.unusable, Unusable::UnknownCompression);

  // AIFF: the ID3 chunk's names, then NAME and AUTH; compressed kinds need ffmpeg.
  const AudioInfo sowt = readPath(AudioFormat::Aiff, test::fixture("aiff/ffmpeg-sowt-id3.aifc"));
  ASSERT_EQ(sowt.outcome, ReadOutcome::Read);
  EXPECT_EQ(sowt.decoder, std::nullopt);
  ASSERT_TRUE(sowt.tags.id3v2);
  EXPECT_EQ(sowt.tags.id3v2->artist, "Aiff Artist");
  const TrackNames sowtNames =
      chooseTrackNames(audioFormatRow(AudioFormat::Aiff).tagOrder, sowt.tags, "/a/ffmpeg-sowt-id3.aifc");
  EXPECT_EQ(sowtNames.title, "Aiff Title");
  EXPECT_EQ(sowtNames.performer, "Aiff Artist");
  EXPECT_EQ(sowtNames.discTitle, "Aiff Album");
  const AudioInfo chunks = readPath(AudioFormat::Aiff, test::fixture("aiff/ffmpeg-chunks.aif"));
  const TrackNames chunkNames = chooseTrackNames(audioFormatRow(AudioFormat::Aiff).tagOrder, chunks.tags, "/a/x.aif");
  EXPECT_EQ(chunkNames.title, "Chunk Title");
  EXPECT_EQ(chunkNames.performer, "Chunk Author");
  // Without those, the split file name, as for WAV.
  const AudioInfo plain = readPath(AudioFormat::Aiff, test::fixture("aiff/sox.aiff"));
  const TrackNames plainNames =
      chooseTrackNames(audioFormatRow(AudioFormat::Aiff).tagOrder, plain.tags, "/a/A - B.aiff");
  EXPECT_EQ(plainNames.title, "B");
  EXPECT_EQ(plainNames.performer, "A");
  for (const char* compressed : {"aiff/ffmpeg-ulaw.aifc", "aiff/ffmpeg-ima4.aifc"}) {
    const AudioInfo info = readPath(AudioFormat::Aiff, test::fixture(compressed));
    EXPECT_EQ(info.outcome, ReadOutcome::Read) << compressed;
    EXPECT_EQ(info.decoder, Decoder::Other) << compressed;
  }
  // Wave64: frames of the data chunk.
  const AudioInfo w64 = readPath(AudioFormat::Wave64, test::fixture("wave64/sox-float.w64"));
  ASSERT_EQ(w64.outcome, ReadOutcome::Read);
  EXPECT_EQ(w64.properties.samples, 2205u);
  EXPECT_EQ(w64.properties.bitsPerSample, 32u);
}

TEST(AudioReader, WavSamplesAndLengthInFramesOfTheBlockAlign) {
  test::ScratchDir dir;
  const std::string mono = dir.file("mono.wav");
  test::makeWavWithSox(mono, 1.0, 1);
  const AudioInfo info = readPath(AudioFormat::Wav, mono);
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  EXPECT_EQ(info.properties.channels, 1u);
  EXPECT_EQ(info.properties.samples, 44100u);
  EXPECT_DOUBLE_EQ(info.properties.seconds, 1.0);  // data size / block align / rate
  EXPECT_EQ(info.properties.listSeconds, 1);
  EXPECT_EQ(probe(mono).samples, 44100u);
}

TEST(AudioReader, Mp4TimeScaleAndTruncatedSeconds) {
  const AudioInfo info = readPath(AudioFormat::Mp4, test::fixture("admission/tagged44.m4a"));
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  EXPECT_EQ(info.properties.sampleRate, 44100u);
  EXPECT_EQ(info.properties.channels, std::nullopt);  // the box walk does not look
  EXPECT_GT(info.properties.seconds, 0.9);
  EXPECT_EQ(info.properties.listSeconds, 0);  // truncated, not rounded
  ASSERT_TRUE(info.tags.comments);
  EXPECT_EQ(info.tags.comments->title, "Mp4 Title");
  EXPECT_EQ(readPath(AudioFormat::Mp4, test::fixture("admission/tagged48.m4a")).properties.sampleRate, 48000u);
}

TEST(AudioReader, TagsAndTrim) {
  const AudioInfo mp3 = readPath(AudioFormat::Mpeg, test::fixture("admission/id3v2-notitle.mp3"));
  ASSERT_TRUE(mp3.tags.id3v2 && mp3.tags.id3v1);
  EXPECT_FALSE(mp3.tags.ape);
  EXPECT_EQ(mp3.tags.id3v2->title, "");
  EXPECT_EQ(mp3.tags.id3v2->artist, "V2 Artist");
  EXPECT_EQ(mp3.tags.id3v1->title, "V1 Title");
  // lame 3.100 sorts below "3.90" as text: no trim.
  EXPECT_FALSE(mp3.tags.trim);
  const AudioInfo ape = readPath(AudioFormat::MonkeysAudio, test::fixture("admission/tagged.ape"));
  ASSERT_TRUE(ape.tags.ape);
  EXPECT_EQ(ape.tags.ape->album, "Ape Album");
  const AudioInfo flac = readPath(AudioFormat::Flac, test::fixture("admission/tagged.flac"));
  ASSERT_TRUE(flac.tags.comments);
  EXPECT_EQ(flac.tags.comments->title, "Café Song");
  // A file that is not a Shorten stream is not read as one.
  const AudioInfo shn = readBytes(AudioFormat::Shorten, std::string(200, '\x05'));
  EXPECT_EQ(shn.outcome, ReadOutcome::NotUnderstood);
  EXPECT_EQ(shn.properties.listSeconds, 0);
}

// --- which tag names a track -----------------------------------------------------------------

TEST(TrackNaming, TagOrderOfEachFormat) {
  const TagFields v2{"V2 Title", "V2 Artist", "V2 Album"};
  const TagFields v1{"V1 Title", "V1 Artist", "V1 Album"};
  const struct {
    const char* what;
    AudioFormat format;
    AudioTags tags;
    const char* path;
    TrackNames expected;
  } cases[] = {
      {"MP3: an APE tag with an artist decides; the split name fills the title",
       AudioFormat::Mpeg,
       {.ape = TagFields{"", "Ape Artist", "Ape Album"}, .id3v2 = v2},
       "/m/03 - Split Artist - Split Title.mp3",
       {"Split Title", "Ape Artist", "Ape Artist", "Ape Album"}},
      {"MP3: an APE tag naming nothing gives way to ID3v1",
       AudioFormat::Mpeg,
       {.ape = TagFields{"", "", "Gain Album"}, .id3v1 = v1},
       "/m/x.mp3",
       {"V1 Title", "V1 Artist", "V1 Artist", "V1 Album"}},
      {"MP3: an APE tag naming nothing, alone, still decides",
       AudioFormat::Mpeg,
       {.ape = TagFields{"", "", ""}},
       "/m/A - B.mp3",
       {"B", "A", "", ""}},
      {"MP3: ID3v2 without a title takes ID3v1's",
       AudioFormat::Mpeg,
       {.id3v2 = TagFields{"", "V2 Artist", "V2 Album"}, .id3v1 = v1},
       "/m/x.mp3",
       {"V1 Title", "V2 Artist", "V2 Artist", "V2 Album"}},
      {"MP3: no title anywhere: the file name",
       AudioFormat::Mpeg,
       {.id3v2 = TagFields{"", "V2 Artist", ""}, .id3v1 = TagFields{"", "", ""}},
       "/m/Some Name.mp3",
       {"Some Name", "V2 Artist", "V2 Artist", ""}},
      {"MP3: no tags", AudioFormat::Mpeg, {}, "/m/A - B.mp3", {"A - B", "", "", ""}},
      {"Ogg: a comment block with a title",
       AudioFormat::OggVorbis,
       {.comments = TagFields{"T", "A", "L"}},
       "/o/x.ogg",
       {"T", "A", "A", "L"}},
      {"Ogg: without a title the name, the artist still performs",
       AudioFormat::OggVorbis,
       {.comments = TagFields{"", "A", "L"}},
       "/o/x.ogg",
       {"x", "A", "", ""}},
      {"Monkey's Audio: without a title the name, the APE artist still performs",
       AudioFormat::MonkeysAudio,
       {.ape = TagFields{"", "A", "L"}},
       "/a/x.ape",
       {"x", "A", "", ""}},
      {"WavPack: an APE tag of gain items only gives way to the name",
       AudioFormat::WavPack,
       {.ape = TagFields{"", "", ""}},
       "/a/07 - Band - Song.wv",
       {"07 - Band - Song", "", "", ""}},
      {"Musepack: an untitled APE tag gives way to a titled ID3v1 tag",
       AudioFormat::Musepack,
       {.ape = TagFields{"", "A", "L"}, .id3v1 = TagFields{"T1", "A1", "L1"}},
       "/a/x.mpc",
       {"T1", "A1", "A1", "L1"}},
      {"Monkey's Audio: no tag, the whole name",
       AudioFormat::MonkeysAudio,
       {},
       "/a/07 - Band - Song.ape",
       {"07 - Band - Song", "", "", ""}},
      {"Musepack: the APE tag before ID3v1",
       AudioFormat::Musepack,
       {.ape = TagFields{"Ape T", "", ""}, .id3v1 = v1},
       "/c/x.mpc",
       {"Ape T", "", "", ""}},
      {"Musepack: ID3v1 without an APE tag",
       AudioFormat::Musepack,
       {.id3v1 = v1},
       "/c/x.mpc",
       {"V1 Title", "V1 Artist", "V1 Artist", "V1 Album"}},
      {"AAC: an empty ID3v2 tag decides", AudioFormat::Aac, {.id3v2 = TagFields{}}, "/c/x.aac", {"", "", "", ""}},
      {"WAV: the split name", AudioFormat::Wav, {}, "/w/07 - Band - Song.wav", {"Song", "Band", "Band", ""}},
      {"WAV: a name without separators", AudioFormat::Wav, {}, "/w/Song.wav", {"Song", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TrackNames names = chooseTrackNames(audioFormatRow(c.format).tagOrder, c.tags, c.path);
    EXPECT_EQ(names.title, c.expected.title);
    EXPECT_EQ(names.performer, c.expected.performer);
    EXPECT_EQ(names.discArtist, c.expected.discArtist);
    EXPECT_EQ(names.discTitle, c.expected.discTitle);
  }
}

TEST(AudioReader, RoundedSeconds) {
  EXPECT_EQ(roundedSeconds(0.0), 0);
  EXPECT_EQ(roundedSeconds(0.5), 1);
  EXPECT_EQ(roundedSeconds(2.49), 2);
  EXPECT_EQ(roundedSeconds(-3.0), 0);
  EXPECT_EQ(roundedSeconds(std::nan("")), 0);
  EXPECT_EQ(roundedSeconds(1e300), 2147483647);
}

}  // namespace
}  // namespace scorch
