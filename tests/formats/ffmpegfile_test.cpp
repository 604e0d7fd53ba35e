// The reader of the formats FFmpeg's libavformat reads, against files made by ffmpeg: the
// layout and length of the first audio stream, held against the samples ffmpeg decodes
// from it (to the sample where the codec is lossless and the container counts samples),
// the tags, and what it refuses.
#include "readers/ffmpegfile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

FfmpegFile readFile(const std::string& path) {
  FfmpegFile file;
  EXPECT_TRUE(file.load(path)) << path;
  return file;
}

FfmpegFile readBytes(const std::string& bytes) {
  MemorySource source(bytes);
  FfmpegFile file;
  file.load(source);
  return file;
}

// Sample frames of the first audio stream as ffmpeg decodes it (at the stream's own rate).
std::uint64_t decodedFrames(const std::string& path, int channels) {
  std::string out, err;
  EXPECT_EQ(test::runSplit({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"}, &out,
                           &err),
            0)
      << err;
  return out.size() / 2 / static_cast<std::uint64_t>(channels);
}

class FfmpegFileTest : public ::testing::Test {
 protected:
  // 3.7 s of two tones at `rate`, stereo (or mono), as a 16-bit WAV made by sox.
  std::string source(int rate, int channels = 2) {
    const std::string path = dir.file("src" + std::to_string(rate) + "-" + std::to_string(channels) + ".wav");
    EXPECT_EQ(test::run({"sox", "-D", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16",
                         path, "synth", "3.7", "sine", "440", "sine", "660", "gain", "-3"}),
              0);
    return path;
  }
  // `name` made by ffmpeg from `input` with the codec arguments and tags given.
  std::string make(const std::string& input, const std::string& name, const std::vector<std::string>& codec,
                   bool tagged = true) {
    const std::string path = dir.file(name);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", input};
    argv.insert(argv.end(), codec.begin(), codec.end());
    if (tagged)
      for (const char* tag :
           {"title=Fm Title", "artist=Fm Artist", "album=Fm Album", "album_artist=Fm Band", "track=3/12", "disc=2/2"}) {
        argv.push_back("-metadata");
        argv.push_back(tag);
      }
    argv.push_back(path);
    std::string out;
    EXPECT_EQ(test::run(argv, &out), 0) << out;
    return path;
  }
  test::ScratchDir dir;
};

TEST_F(FfmpegFileTest, LayoutLengthAndTagsOfEachFormat) {
  const std::string cd = source(44100);
  const std::string dvd = source(48000);
  const struct {
    std::string path;
    const char* format;  // the demuxer's first name
    const char* codec;
    std::uint32_t rate;
    bool lossless;
    bool tags;
  } cases[] = {
      {make(cd, "a.wma", {"-c:a", "wmav2"}), "asf", "wmav2", 44100, false, true},
      {make(cd, "a.tta", {"-c:a", "tta"}), "tta", "tta", 44100, true, true},
      {make(cd, "a.mka", {"-c:a", "flac"}), "matroska", "flac", 44100, false, true},
      {make(dvd, "a.webm", {"-c:a", "libopus"}), "matroska", "opus", 48000, false, true},
      // ALAC, but the packet table ffmpeg writes counts whole packets: not exact.
      {make(cd, "a.caf", {"-c:a", "alac"}), "caf", "alac", 44100, false, true},
      {make(cd, "alac.m4b", {"-c:a", "alac", "-f", "ipod"}), "mov", "alac", 44100, true, true},
      {make(dvd, "a.ac3", {"-c:a", "ac3"}, false), "ac3", "ac3", 48000, false, false},
      {make(dvd, "a.eac3", {"-c:a", "eac3"}, false), "eac3", "eac3", 48000, false, false},
      {make(cd, "a.m4b", {"-c:a", "aac", "-f", "ipod"}), "mov", "aac", 44100, false, true},
      {make(cd, "a.mpa", {"-c:a", "mp2", "-f", "mpeg"}, false), "mpeg", "mp2", 44100, false, false},
      {make(cd, "a.au", {"-c:a", "pcm_s16be"}), "au", "pcm_s16be", 44100, true, false},
      {make(source(32000, 1), "a.spx", {"-c:a", "libspeex"}), "ogg", "speex", 32000, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FfmpegFile f = readFile(c.path);
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.formatName.substr(0, f.formatName.find(',')), c.format);
    EXPECT_EQ(f.codecName, c.codec);
    EXPECT_EQ(f.sampleRate, c.rate);
    const unsigned channels = std::string(c.codec) == "speex" ? 1u : 2u;
    EXPECT_EQ(f.channels, channels);
    EXPECT_EQ(f.lossless, c.lossless);
    const std::uint64_t decoded = decodedFrames(c.path, static_cast<int>(channels));
    if (c.lossless) {
      ASSERT_TRUE(f.samples.has_value());
      EXPECT_EQ(*f.samples, decoded);
      // The sample size, where the container tells it without decoding.
      EXPECT_EQ(f.bitsPerSample, 16u);
    }
    // Lossy: as close as the burn's check of the decoded length asks (a second and a
    // thousandth), and far closer in fact.
    EXPECT_NEAR(f.seconds, static_cast<double>(decoded) / c.rate, 0.1) << f.seconds;
    if (c.tags) {
      EXPECT_EQ(f.title, "Fm Title");
      EXPECT_EQ(f.artist, "Fm Artist");
      EXPECT_EQ(f.album, "Fm Album");
      EXPECT_EQ(f.albumArtist, "Fm Band");
      EXPECT_EQ(f.trackNumber, 3);
      EXPECT_EQ(f.discNumber, 2);
    }
  }
}

// A container without sound, one of a demuxer the reader does not allow and bytes of no
// format are refused; so is every other resource a file names: nothing outside the bytes
// given is ever opened.
TEST_F(FfmpegFileTest, WhatIsNotAudioOfTheAllowedFormatsIsRefused) {
  std::string out;
  const std::string video = dir.file("video.webm");
  ASSERT_EQ(test::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=32x32:d=1", "-c:v",
                       "libvpx", video},
                      &out),
            0)
      << out;
  const FfmpegFile noSound = readFile(video);
  EXPECT_FALSE(noSound.isValid());
  EXPECT_FALSE(noSound.audioStream);
  EXPECT_EQ(noSound.formatName.substr(0, 8), "matroska");

  const std::string surround = make(source(48000, 6), "surround.ac3", {"-c:a", "ac3"}, false);
  EXPECT_EQ(readFile(surround).channels, 6u);

  const std::string cd = source(44100);
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"nothing", ""},
      {"bytes of no format", std::string(5000, 'x')},
      {"a WAV file, which the WAV reader reads", test::readFile(cd)},
      {"a list of other files", "ffconcat version 1.0\nfile '" + cd + "'\n"},
      {"a playlist of addresses", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/a.ts\n"},
      {"a reference to a file", "<smil><body><audio src=\"" + cd + "\"/></body></smil>"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const FfmpegFile f = readBytes(c.bytes);
    EXPECT_FALSE(f.isValid());
    EXPECT_TRUE(f.formatName.empty()) << f.formatName;
  }
}

}  // namespace
}  // namespace scorch
