// Lengths of files as today's tools write them, read through each format's row and held
// against what ffmpeg decodes: MP3 without a VBR header whose bit rate changes (lame -t),
// constant bit rate with an Info header, ID3v2 tags one behind the other, WAV written to a
// pipe, WAV of mu-law, A-law and ADPCM samples, FLAC behind an ID3v2 tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/formats.h"
#include "readers/lametag.h"
#include "readers/readerset.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

AudioInfo readPath(AudioFormat format, const std::string& path) {
  ReaderSet readers;
  return readAudioFile(audioFormatRow(format).read, readers, path);
}

void tool(const std::vector<std::string>& argv) {
  std::string out;
  ASSERT_EQ(test::run(argv, &out), 0) << argv.front() << ": " << out;
}

// Runs a Python snippet with mutagen; `sys.argv[1:]` are the paths.
void mutagen(const std::string& script, const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", "import sys\n" + script};
  argv.insert(argv.end(), paths.begin(), paths.end());
  tool(argv);
}

// Sample frames ffmpeg decodes from a file (at the file's own rate).
std::uint64_t ffmpegFrames(const std::string& path) {
  std::string out, err;
  // A last ADPCM block cut short makes ffmpeg complain (and exit 0).
  EXPECT_EQ(
      test::runSplit({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"}, &out, &err), 0)
      << err;
  return out.size() / 2;
}

class TrueLengthsTest : public ::testing::Test {
 protected:
  // A tone whose pitch sweeps, so that a VBR encoder changes its bit rate along the way.
  std::string sweep(double seconds, int channels = 2) {
    const std::string wav = dir.file("sweep" + std::to_string(channels) + ".wav");
    tool({"sox", "-n", "-r", "44100", "-c", std::to_string(channels), "-b", "16", wav, "synth", std::to_string(seconds),
          "sine", "200-6000", "vol", "0.5"});
    return wav;
  }
  test::ScratchDir dir;
};

TEST_F(TrueLengthsTest, Mp3WithoutVbrHeaderCountsItsFrames) {
  // lame -t writes neither a Xing nor a LAME frame: nothing tells the frame count, and the
  // first frame's bit rate is not the average. ffmpeg decodes every frame (no delay or
  // padding is known to take off).
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int channels;
  };
  const Case cases[] = {
      {"v2.mp3", {"-V", "2"}, 2},
      {"v7-mono.mp3", {"-V", "7", "-m", "m"}, 1},
      {"abr.mp3", {"--abr", "100"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = dir.file(c.name);
    std::vector<std::string> argv = {"lame", "--silent", "-t"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(sweep(12.0, c.channels));
    argv.push_back(mp3);
    tool(argv);
    const AudioInfo info = readPath(AudioFormat::Mpeg, mp3);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_FALSE(info.partial);
    EXPECT_EQ(info.properties.samples, ffmpegFrames(mp3));
    EXPECT_EQ(info.properties.listSeconds, 12);
  }
}

TEST_F(TrueLengthsTest, ConstantBitRateWithoutHeaderStaysWorkedOutFromItsSize) {
  // lame -t at a constant bit rate: every frame has the first one's bit rate, so no frame
  // is walked, and the length from the file size is within a frame of the decoded one.
  const std::string mp3 = dir.file("cbr-t.mp3");
  tool({"lame", "--silent", "-t", "-b", "128", sweep(12.0), mp3});
  const AudioInfo info = readPath(AudioFormat::Mpeg, mp3);
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  EXPECT_EQ(info.properties.samples, std::nullopt);
  EXPECT_NEAR(info.properties.seconds * 44100, static_cast<double>(ffmpegFrames(mp3)), 1152.0);
}

TEST_F(TrueLengthsTest, Mp3InfoHeaderCountsTheFrames) {
  // lame's constant bit rate files carry an "Info" header, laid out as a Xing header; its
  // frame count less the LAME delay and padding is what ffmpeg decodes.
  for (const char* rate : {"128", "320"}) {
    SCOPED_TRACE(rate);
    const std::string mp3 = dir.file(std::string("cbr") + rate + ".mp3");
    tool({"lame", "--silent", "-b", rate, sweep(7.5), mp3});
    const AudioInfo info = readPath(AudioFormat::Mpeg, mp3);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    ASSERT_TRUE(info.properties.samples.has_value());
    const LameTag lame(mp3);
    EXPECT_EQ(*info.properties.samples - lame.encoderDelay() - lame.encoderPadding(), ffmpegFrames(mp3));
  }
}

TEST_F(TrueLengthsTest, Mp3CutShortOfItsXingHeaderCountsTheFramesThere) {
  // A download that broke off: the Xing header counts the whole stream, the file holds
  // half of it. The list refuses it; its length is that of the frames there.
  const std::string whole = dir.file("whole.mp3");
  tool({"lame", "--silent", "-V2", sweep(10.0), whole});
  const std::string bytes = test::readFile(whole);
  const std::string cut = dir.file("cut.mp3");
  test::writeFile(cut, bytes.substr(0, bytes.size() / 2));
  const AudioInfo info = readPath(AudioFormat::Mpeg, cut);
  ASSERT_EQ(info.outcome, ReadOutcome::Read);
  EXPECT_TRUE(info.partial);
  ASSERT_TRUE(info.properties.samples.has_value());
  // ffmpeg decodes the frames there, less the encoder delay it takes off at the start.
  const LameTag lame(cut);
  EXPECT_NEAR(static_cast<double>(*info.properties.samples - lame.encoderDelay()),
              static_cast<double>(ffmpegFrames(cut)), 1152.0);
  EXPECT_LT(info.properties.seconds, 6.0);
}

TEST_F(TrueLengthsTest, SecondId3v2TagBehindTheFirst) {
  // A tagger that put a new tag in front of an old one: two tags, the old one with a
  // picture larger than the frame search looks through.
  const std::string wav = sweep(6.0);
  for (const char* options : {"-V2", "-b128"}) {
    SCOPED_TRACE(options);
    const std::string one = dir.file(std::string("one") + options + ".mp3");
    tool({"lame", "--silent", options, wav, one});
    const std::string tag = dir.file("new-tag.id3");
    test::writeFile(tag, "");
    mutagen(
        "from mutagen.id3 import ID3, TIT2, APIC\n"
        "old = ID3()\n"
        "old.add(TIT2(encoding=3, text='Old Title'))\n"
        "old.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=bytes(range(256)) * 40))\n"
        "old.save(sys.argv[1])\n"
        "new = ID3()\n"
        "new.add(TIT2(encoding=3, text='New Title'))\n"
        "new.save(sys.argv[2])\n",
        {one, tag});
    const std::string two = dir.file(std::string("two") + options + ".mp3");
    test::writeFile(two, test::readFile(tag) + test::readFile(one));

    const AudioInfo single = readPath(AudioFormat::Mpeg, one);
    const AudioInfo both = readPath(AudioFormat::Mpeg, two);
    ASSERT_EQ(both.outcome, ReadOutcome::Read);
    ASSERT_TRUE(single.properties.samples.has_value());
    EXPECT_EQ(both.properties.samples, single.properties.samples);
    EXPECT_DOUBLE_EQ(both.properties.seconds, single.properties.seconds);
    // The LAME block lies in the first frame, behind both tags.
    const LameTag lameOne(one), lameTwo(two);
    EXPECT_EQ(lameTwo.encoderVersion(), "3.100");
    EXPECT_EQ(lameTwo.encoderDelay(), lameOne.encoderDelay());
    EXPECT_EQ(lameTwo.encoderPadding(), lameOne.encoderPadding());
    // The first tag names the track.
    ASSERT_TRUE(both.tags.id3v2.has_value());
    EXPECT_EQ(both.tags.id3v2->title, "New Title");
    // ffmpeg decodes the same audio from both.
    EXPECT_EQ(ffmpegFrames(two), ffmpegFrames(one));
  }
}

TEST_F(TrueLengthsTest, WavWrittenToAPipeCountsWhatIsThere) {
  // ffmpeg writing to a pipe cannot go back to fill in the sizes: RIFF and data sizes stay
  // 0xFFFFFFFF, and a LIST chunk stands between the fmt and the data chunk.
  const std::string source = sweep(9.5);
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"pipe.wav", {}},
      {"pipe-mono.wav", {"-ac", "1"}},
      {"pipe-24.wav", {"-c:a", "pcm_s24le"}},
      {"pipe-48k.wav", {"-ar", "48000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = dir.file(c.name);
    std::string command = "ffmpeg -nostdin -v error -i '" + source + "'";
    for (const std::string& o : c.options) command += " " + o;
    command += " -f wav - > '" + wav + "'";
    tool({"sh", "-c", command});
    const std::string bytes = test::readFile(wav);
    ASSERT_EQ(bytes.substr(4, 4), "\xFF\xFF\xFF\xFF");
    const AudioInfo info = readPath(AudioFormat::Wav, wav);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.properties.samples, ffmpegFrames(wav));
    EXPECT_EQ(info.properties.listSeconds, 10);  // 9.5 s, a half rounded up
    EXPECT_EQ(info.decoder, std::nullopt);
  }
}

TEST_F(TrueLengthsTest, WavOfCompressedSamplesNeedsADecoderAndCountsItsSamples) {
  // mu-law, A-law, IMA and MS ADPCM and GSM from sox, and from ffmpeg: the length to the
  // sample as ffmpeg decodes them (ADPCM: whole blocks, which may be more than the fact
  // chunk counts), and ffmpeg as their decoder.
  const std::string source = sweep(4.3);
  struct Case {
    const char* name;
    std::vector<std::string> command;  // the output path is added
  };
  const Case cases[] = {
      {"ulaw.wav", {"sox", source, "-e", "u-law"}},
      {"alaw.wav", {"sox", source, "-e", "a-law"}},
      {"ima.wav", {"sox", source, "-e", "ima-adpcm"}},
      {"ima-mono.wav", {"sox", source, "-c", "1", "-e", "ima-adpcm"}},
      {"ms.wav", {"sox", source, "-e", "ms-adpcm"}},
      {"gsm.wav", {"sox", source, "-r", "8000", "-c", "1", "-e", "gsm-full-rate"}},
      {"ff-ulaw.wav", {"ffmpeg", "-nostdin", "-v", "error", "-i", source, "-c:a", "pcm_mulaw"}},
      {"ff-ima.wav", {"ffmpeg", "-nostdin", "-v", "error", "-i", source, "-c:a", "adpcm_ima_wav"}},
      {"ff-ms.wav", {"ffmpeg", "-nostdin", "-v", "error", "-i", source, "-c:a", "adpcm_ms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = c.command;
    argv.push_back(dir.file(c.name));
    tool(argv);
    const AudioInfo info = readPath(AudioFormat::Wav, dir.file(c.name));
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.properties.samples, ffmpegFrames(dir.file(c.name)));
    EXPECT_EQ(info.properties.listSeconds, 4);
    EXPECT_EQ(info.decoder, Decoder::Other);
  }
  // A last ADPCM block cut short decodes to what its bytes hold.
  for (const char* name : {"ima.wav", "ima-mono.wav", "ms.wav", "ff-ms.wav"}) {
    SCOPED_TRACE(name);
    const std::string bytes = test::readFile(dir.file(name));
    for (const std::size_t cut : {100u, 333u, 1000u}) {
      const std::string shorter = dir.file("cut.wav");
      test::writeFile(shorter, bytes.substr(0, bytes.size() - cut));
      EXPECT_EQ(readPath(AudioFormat::Wav, shorter).properties.samples, ffmpegFrames(shorter)) << cut;
    }
  }
  // Integer and floating-point samples are converted without a decoder.
  const std::string floats = dir.file("float.wav");
  tool({"sox", source, "-e", "floating-point", "-b", "32", floats});
  EXPECT_EQ(readPath(AudioFormat::Wav, floats).decoder, std::nullopt);
}

TEST_F(TrueLengthsTest, FlacWithAnId3v2TagInFront) {
  // A tagger that knows only ID3v2 (mutagen's ID3 class writes one in front of any file):
  // flac and ffmpeg step over it, and so does the reader. The samples are STREAMINFO's,
  // to the sample what ffmpeg decodes.
  const std::string wav = dir.file("odd.wav");
  tool({"sox", "-r", "44100", "-c", "2", "-b", "16", "-n", wav, "synth", "123457s", "sine", "440"});
  for (const bool titled : {true, false}) {
    SCOPED_TRACE(titled);
    const std::string flac = dir.file(titled ? "titled.flac" : "untitled.flac");
    std::vector<std::string> argv = {"flac", "--totally-silent", wav, "-o", flac};
    if (titled) argv.insert(argv.begin() + 1, {"-T", "TITLE=Comment Title"});
    tool(argv);
    mutagen(
        "from mutagen.id3 import ID3, TIT2, TPE1\n"
        "t = ID3()\n"
        "t.add(TIT2(encoding=3, text='Id3 Title'))\n"
        "t.add(TPE1(encoding=3, text='Id3 Artist'))\n"
        "t.save(sys.argv[1])\n",
        {flac});
    ASSERT_EQ(test::readFile(flac).substr(0, 3), "ID3");
    const AudioInfo info = readPath(AudioFormat::Flac, flac);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.properties.samples, 123457u);
    EXPECT_EQ(info.properties.samples, ffmpegFrames(flac));
    // The comments name the track; without a title the ID3v2 tag does.
    const TrackNames names = chooseTrackNames(audioFormatRow(AudioFormat::Flac).tagOrder, info.tags, flac);
    EXPECT_EQ(names.title, titled ? "Comment Title" : "Id3 Title");
    // flac decodes it.
    std::string out;
    EXPECT_EQ(test::run({"flac", "-d", "-f", "--totally-silent", flac, "-o", dir.file("decoded.wav")}, &out), 0) << out;
  }
}

}  // namespace
}  // namespace scorch
