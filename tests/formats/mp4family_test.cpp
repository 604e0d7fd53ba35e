// MP4 files as today's tools write them, made by ffmpeg: Apple Lossless, fragmented files,
// a video track before the sound track, AAC at 48 kHz and ALAC at 96 kHz. Each is read
// from its sound track for a length held against what ffmpeg decodes from it (to the
// sample for ALAC), and names the decoder that decodes it: faad for plain AAC, ffmpeg for
// the rest, which faad does not decode.
#include <gtest/gtest.h>

#include "readers/formatreaders.h"
#include "readers/formats.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

AudioInfo readMp4File(const std::string& path) {
  ReaderSet readers;
  return readAudioFile(readMp4, readers, path);
}

// Sample frames of the first audio stream as ffmpeg decodes it (at its own rate).
std::uint64_t decodedFrames(const std::string& path) {
  std::string out, err;
  EXPECT_EQ(
      test::runSplit({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "2", "-f", "s16le", "-"},
                     &out, &err),
      0)
      << err;
  return out.size() / 4;
}

class Mp4FamilyTest : public ::testing::Test {
 protected:
  std::string tone(int rate, int bits, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(test::run({"sox",
                         "-D",
                         "-n",
                         "-r",
                         std::to_string(rate),
                         "-c",
                         "2",
                         "-b",
                         std::to_string(bits),
                         "-e",
                         "signed-integer",
                         path,
                         "synth",
                         "4.3",
                         "sine",
                         "440",
                         "sine",
                         "550",
                         "gain",
                         "-4"}),
              0);
    return path;
  }
  std::string make(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir.file(name));
    std::string out;
    EXPECT_EQ(test::run(argv, &out), 0) << out;
    return dir.file(name);
  }
  test::ScratchDir dir;
};

TEST_F(Mp4FamilyTest, EachIsReadFromItsSoundTrackAndNamesItsDecoder) {
  const std::string cd = tone(44100, 16, "cd.wav");
  const std::string hi = tone(96000, 24, "hi.wav");
  const std::string dvd = tone(48000, 16, "dvd.wav");
  const std::vector<std::string> video = {"-f", "lavfi", "-i", "testsrc=s=32x32:d=4.3:r=10"};
  const auto withVideo = [&](const std::string& audio, const std::vector<std::string>& codec) {
    std::vector<std::string> args = video;
    args.insert(args.end(), {"-i", audio, "-map", "0:v", "-map", "1:a", "-c:v", "mpeg4"});
    args.insert(args.end(), codec.begin(), codec.end());
    return args;
  };
  const struct {
    const char* what;
    std::string path;
    std::optional<Decoder> decoder;  // nullopt: the row's own (faad)
    std::uint32_t rate;
    bool lossless;
    std::optional<unsigned> channels;
    unsigned bits;
  } cases[] = {
      {"AAC", make({"-i", cd, "-c:a", "aac"}, "aac.m4a"), std::nullopt, 44100, false, std::nullopt, 0},
      {"AAC at 48 kHz", make({"-i", dvd, "-c:a", "aac"}, "aac48.m4a"), std::nullopt, 48000, false, std::nullopt, 0},
      {"ALAC", make({"-i", cd, "-c:a", "alac"}, "alac.m4a"), Decoder::Alac, 44100, true, 2u, 16},
      {"ALAC at 96 kHz, 24 bits", make({"-i", hi, "-c:a", "alac"}, "alac96.m4a"), Decoder::Alac, 96000, true, 2u, 24},
      {"fragmented AAC, one fragment",
       make({"-i", cd, "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov"}, "frag.m4a"), Decoder::Other, 44100,
       false, std::nullopt, 0},
      {"fragmented AAC, fragments of a second",
       make({"-i", cd, "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov+default_base_moof", "-frag_duration",
             "1000000"},
            "frag-seconds.m4a"),
       Decoder::Other, 44100, false, std::nullopt, 0},
      {"fragmented ALAC", make({"-i", cd, "-c:a", "alac", "-movflags", "frag_keyframe+empty_moov"}, "frag-alac.m4a"),
       Decoder::Alac, 44100, true, 2u, 16},
      {"a video track first", make(withVideo(cd, {"-c:a", "aac"}), "video-first.mp4"), Decoder::Other, 44100, false,
       std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AudioInfo info = readMp4File(c.path);
    ASSERT_EQ(info.outcome, ReadOutcome::Read);
    EXPECT_EQ(info.decoder, c.decoder);
    const AudioProperties& p = info.properties;
    EXPECT_EQ(p.sampleRate, c.rate);
    EXPECT_EQ(p.lossless, c.lossless);
    EXPECT_EQ(p.channels, c.channels);
    EXPECT_EQ(p.bitsPerSample, c.bits);
    ASSERT_TRUE(p.samples.has_value());
    const std::uint64_t decoded = decodedFrames(c.path);
    if (c.lossless)
      EXPECT_EQ(*p.samples, decoded);
    else  // AAC: ffmpeg decodes the encoder's delay too, within a frame or two
      EXPECT_NEAR(static_cast<double>(*p.samples), static_cast<double>(decoded), 2 * 1024.0);
    EXPECT_EQ(p.listSeconds, 4);
  }
}

}  // namespace
}  // namespace scorch
