/*
 * Tests the conversion of PCM audio files to CD audio (44.1 kHz, 16-bit, stereo WAV) and the
 * header parsing it relies on. Sources are made with sox, flac and ffmpeg or assembled byte by
 * byte, then pass through inspectWav and convertToCdAudio. The output is read back by a separate
 * fixed-offset reader and measured as sound, so the parser under test does not vouch for its own
 * output. Files live in a scratch folder for each test, while most header tests build a byte
 * string and parse it from memory.
 */
#include "burn/model/cdaudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/bytebuilders.h"
#include "tests/support/messagetext.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;
using test::le16;
using test::le32;
using test::readFile;
using test::run;
using test::ScratchDir;
using test::writeFile;

// A converted file read back: the canonical header's fields and the samples.
struct CdWav {
  // Everything starts empty or zero, so a file too short to hold a header shows up as failed
  // expectations on these fields.
  std::string riff, wave, fmt, data;
  std::uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
  std::uint16_t tag = 0, channels = 0, align = 0, bits = 0;
  std::vector<std::int16_t> left, right;
};

// Reads at fixed offsets and does not walk the chunks. It therefore suits only files with the
// plain 44-byte header; a file with another chunk before the audio would be misread.
CdWav readCdWav(const std::string& path) {
  const std::string bytes = readFile(path);
  CdWav w;
  if (bytes.size() < 44) return w;
  const Bytes b(bytes.data(), bytes.size());
  w.riff = b.text(0, 4);
  w.riffSize = b.le32(4);
  w.wave = b.text(8, 4);
  w.fmt = b.text(12, 4);
  w.fmtSize = b.le32(16);
  w.tag = b.le16(20);
  w.channels = b.le16(22);
  w.rate = b.le32(24);
  w.byteRate = b.le32(28);
  w.align = b.le16(32);
  w.bits = b.le16(34);
  w.data = b.text(36, 4);
  w.dataSize = b.le32(40);
  // One stereo frame is 4 bytes, left at i and right at i + 2. A trailing partial frame is dropped
  // and dataSize is not consulted, so tests that care about the exact length compare the file size
  // as well.
  for (std::size_t i = 44; i + 4 <= bytes.size(); i += 4) {
    w.left.push_back(static_cast<std::int16_t>(b.le16(i)));
    w.right.push_back(static_cast<std::int16_t>(b.le16(i + 2)));
  }
  return w;
}

// Frequency from the upward zero crossings of the middle second, level as RMS relative to
// full scale; the edges (filter run-in and run-out) are left out.
struct Tone {
  // Stays 0 when the window has fewer than two upward crossings.
  double hertz = 0;
  double rms = 0;
};

// Looks at the samples from index from up to, but not including, from + count. A window reaching
// past the end gives zeros, so an output that is too short fails the comparison with the expected
// tone.
Tone measure(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count) {
  Tone t;
  if (from + count > s.size() || count < 2) return t;
  double sum = 0;
  int crossings = 0;
  double first = -1, last = -1;
  for (std::size_t i = from; i < from + count; ++i) {
    sum += double(s[i]) * s[i];
    // Counting only rising crossings gives one per period. The condition i > from keeps the
    // previous sample inside the window, and the two sign tests keep the divisor below at 1 or
    // more. Samples of -100 and 300, for example, put the crossing 100 / 400 = 0.25 of a sample
    // after the first.
    if (i > from && s[i - 1] < 0 && s[i] >= 0) {
      // Place the crossing between the two samples.
      const double at = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      // No crossing can have a negative position, so -1 marks that none has been found yet.
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  // Dividing by 32768 makes the level relative to full scale: a sine of amplitude 0.501 gives
  // 0.501 / sqrt(2) = 0.354.
  t.rms = std::sqrt(sum / double(count)) / 32768.0;
  // N crossings enclose N - 1 periods. For 1 kHz, 1000 crossings span 999 periods or 44055.9
  // samples, and 999 * 44100 / 44055.9 gives 1000 Hz.
  if (crossings > 1) t.hertz = (crossings - 1) * 44100.0 / (last - first);
  return t;
}

// Length in frames, since sox counts the samples of one channel. std::stoull stops at the line
// end, and throws if sox printed something that does not start with a number.
std::uint64_t soxSamples(const std::string& path) {
  std::string out;
  EXPECT_EQ(run({"sox", "--i", "-s", path}, &out), 0) << out;
  return std::stoull(out);
}

// Asks sox for a single header property and strips the line end, so the answer can be compared
// with a plain string such as "44100".
std::string soxInfo(const std::string& path, const char* option) {
  std::string out;
  EXPECT_EQ(run({"sox", "--i", option, path}, &out), 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Looks for ".tmp-" in the names directly inside the folder; subfolders are not searched. Tests
// call it after a conversion to check that no working file was left behind.
bool noTempFilesIn(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return false;
  return true;
}

// Left channel a 1 kHz tone and right channel a 500 Hz tone (or one 1 kHz channel), both
// at -6 dB (amplitude 0.501, RMS 0.354), made by sox.
void makeTones(const std::string& path, const std::vector<std::string>& format, int channels, double seconds) {
  // The -D option turns off sox's own dither, so the only noise in the converted file comes from
  // the conversion. The -n stands in for an input file, as synth generates the signal.
  std::vector<std::string> argv = {"sox", "-D", "-n"};
  // sox applies format options to the file named after them, so they have to come before the
  // output path.
  argv.insert(argv.end(), format.begin(), format.end());
  argv.insert(argv.end(), {"-c", std::to_string(channels), path, "synth", std::to_string(seconds), "sine", "1000"});
  // A second type and frequency pair gives the right channel its own tone. With 1000 Hz on the
  // left and 500 Hz on the right, swapped or mixed channels become visible.
  if (channels == 2) argv.push_back("sine"), argv.push_back("500");
  argv.insert(argv.end(), {"gain", "-6"});
  std::string out;
  // A failed ASSERT returns from this helper only; the calling test carries on and fails at its
  // next use of the file.
  ASSERT_EQ(run(argv, &out), 0) << out;
}

// One row of the parameterized test: how to make the source, then what the parser and the
// converter must report about it.
struct SourceCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> soxFormat;  // sox output options
  int channels;
  std::uint32_t rate;
  // How the file reaches the converter after sox made it: "" as made, "flac" through a
  // 24-bit FLAC and `flac -d` (extensible header), "pipe" written by ffmpeg to a pipe as
  // 32-bit integers (placeholder sizes, extensible header); copied by sox into "aiff",
  // "aifc" or "w64" (the file's own layout); by ffmpeg into "rf64" (extensible from 24
  // bits on) or AIFF-C "sowt" (16-bit little-endian).
  const char* via;
  // From here on the fields are expected results: encoding, bits and extensible are checked
  // against inspectWav, resampled and dithered against the conversion result.
  SampleEncoding encoding;
  std::uint16_t bits;
  bool extensible;
  bool resampled;
  bool dithered;
};

// Needs no members of its own; it carries the parameter and ties the test body to the list of
// cases below.
class ConvertSource : public ::testing::TestWithParam<SourceCase> {};

// Makes the tones, optionally repackages them into another container, checks what the header
// parser says, converts, and then checks length, header and sound of the result. Each stage that
// later ones depend on uses ASSERT, so a broken source does not cause a trail of misleading
// failures.
TEST_P(ConvertSource, GivesCdAudioOfExactLengthKeepingTheTones) {
  const SourceCase& c = GetParam();
  ScratchDir dir;
  const std::string made = dir.file("made.wav");
  std::string source = made;
  // Three seconds leave a full second on either side of the middle one that is measured at the
  // end.
  makeTones(made, c.soxFormat, c.channels, 3.0);
  std::string out;
  if (std::string(c.via) == "flac") {
    source = dir.file("decoded.wav");
    // Encoding and decoding goes through a second file, and only the decoded WAV becomes the
    // source.
    ASSERT_EQ(run({"flac", "-s", "-f", "-o", dir.file("x.flac"), made}, &out), 0) << out;
    ASSERT_EQ(run({"flac", "-s", "-d", "-f", "-o", source, dir.file("x.flac")}, &out), 0) << out;
  } else if (std::string(c.via) == "pipe") {
    source = dir.file("piped.wav");
    // Writing to a pipe keeps ffmpeg from seeking back to fill in the sizes. The word sh after the
    // script is its $0, which makes the two paths $1 and $2, so they need no escaping inside the
    // script text.
    ASSERT_EQ(
        run({"sh", "-c", "ffmpeg -v error -i \"$1\" -c:a pcm_s32le -f wav pipe:1 > \"$2\"", "sh", made, source}, &out),
        0)
        << out;
  } else if (const std::string via = c.via; via == "aiff" || via == "aifc" || via == "w64") {
    // sox chooses the output format from the extension, so the via string doubles as the file's
    // extension.
    source = dir.file("copied." + via);
    ASSERT_EQ(run({"sox", made, source}, &out), 0) << out;
  } else if (via == "rf64") {
    source = dir.file("rf64.wav");
    // The codec follows the case's bit depth, because the depth of the source is checked
    // afterwards.
    ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", made, "-c:a", c.bits == 16 ? "pcm_s16le" : "pcm_s24le",
                   "-rf64", "always", source},
                  &out),
              0)
        << out;
  } else if (via == "sowt") {
    source = dir.file("sowt.aifc");
    // Plain AIFF stores 16-bit samples big-endian, so asking for the little-endian codec makes
    // ffmpeg write the AIFF-C variant.
    ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", made, "-c:a", "pcm_s16le", "-f", "aiff", source}, &out),
              0)
        << out;
  }
  // Counted in the file sox made rather than in the repackaged one, whose header may hold
  // placeholder sizes. This makes it a reference independent of the parser under test.
  const std::uint64_t inputFrames = soxSamples(made);

  const PcmFormat f = inspectWav(source);
  ASSERT_TRUE(f.valid) << f.problem;
  EXPECT_EQ(f.encoding, c.encoding);
  EXPECT_EQ(f.bitsPerSample, c.bits);
  EXPECT_EQ(f.extensible, c.extensible);
  EXPECT_EQ(f.channels, c.channels);
  EXPECT_EQ(f.sampleRate, c.rate);
  EXPECT_EQ(f.frameCount, inputFrames);
  // Of all the cases, only the piped file has a header that cannot tell the length.
  EXPECT_EQ(f.sizeFromFile, std::string(c.via) == "pipe");
  EXPECT_TRUE(f.isConvertible());
  // If a source already counted as CD audio, the default mode would skip the conversion and the
  // rest of the test would have nothing to look at.
  EXPECT_FALSE(f.isCdAudio());

  const std::string target = dir.file("cd.wav");
  std::uint64_t lastDone = 0, lastTotal = 0;
  int calls = 0;
  // Progress must rise strictly from call to call and is counted in source frames, not output
  // frames. Returning true lets the conversion continue.
  const ConversionResult r = convertToCdAudio(source, target, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_GT(done, lastDone);
    lastDone = done;
    lastTotal = total;
    ++calls;
    return true;
  });
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.resampled, c.resampled);
  EXPECT_EQ(r.dithered, c.dithered);
  // The tones peak at about half of full scale, so neither the filter nor the dither has reason to
  // reach the limits.
  EXPECT_EQ(r.clippedSamples, 0u);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(lastDone, inputFrames);
  EXPECT_EQ(lastTotal, inputFrames);

  // Adding half the rate before the division rounds to the nearest frame. For 3 seconds at 96000
  // Hz, (288000 * 44100 + 48000) / 96000 = 132300.
  const std::uint64_t expected = (inputFrames * 44100 + c.rate / 2) / c.rate;
  EXPECT_EQ(r.framesWritten, expected);
  const CdWav w = readCdWav(target);
  EXPECT_EQ(w.riff, "RIFF");
  EXPECT_EQ(w.wave, "WAVE");
  EXPECT_EQ(w.fmt, "fmt ");
  EXPECT_EQ(w.fmtSize, 16u);
  EXPECT_EQ(w.tag, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44100u);
  EXPECT_EQ(w.byteRate, 176400u);
  EXPECT_EQ(w.align, 4);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.data, "data");
  // Four bytes a frame: 132300 frames make 529200 bytes.
  EXPECT_EQ(w.dataSize, expected * 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the audio plus 44 - 8 = 36.
  EXPECT_EQ(w.riffSize, expected * 4 + 36);
  EXPECT_EQ(w.left.size(), expected);
  // The exact file size rules out trailing chunks or stray bytes, which the header fields alone
  // would not reveal.
  EXPECT_EQ(fs::file_size(target), 44 + expected * 4);

  // sox reads it back as CD audio of the same length.
  EXPECT_EQ(soxInfo(target, "-r"), "44100");
  EXPECT_EQ(soxInfo(target, "-c"), "2");
  EXPECT_EQ(soxInfo(target, "-b"), "16");
  EXPECT_EQ(soxSamples(target), expected);
  // The parser must accept the converter's output as finished, otherwise the same file would be
  // converted again.
  EXPECT_TRUE(inspectWav(target).isCdAudio());

  // The middle second keeps each channel's tone and level (-6 dB: RMS 0.354).
  const Tone left = measure(w.left, 44100, 44100);
  const Tone right = measure(w.right, 44100, 44100);
  EXPECT_NEAR(left.hertz, 1000.0, 0.5);
  // A mono source has to appear on both sides, so its 1000 Hz tone is expected on the right as
  // well.
  EXPECT_NEAR(right.hertz, c.channels == 2 ? 500.0 : 1000.0, 0.5);
  // Compared in decibels: a tolerance of 0.1 dB allows a level error of roughly 1.2 percent.
  EXPECT_NEAR(20 * std::log10(left.rms / 0.35431), 0.0, 0.1);
  EXPECT_NEAR(20 * std::log10(right.rms / 0.35431), 0.0, 0.1);
  if (c.channels == 1) {
    // Equality down to the sample although dither was added, so both sides of a mono source must
    // carry the same noise. Stereo sources are expected to differ in this respect.
    EXPECT_EQ(w.left, w.right);
  }
  EXPECT_TRUE(noTempFilesIn(dir.path()));
}

// The last values in each row are bits, extensible, resampled and dithered. Resampled is true
// exactly where the rate is not 44100. Every row expects dither, since each source is either
// resampled or holds samples that 16 bits cannot represent exactly.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertSource,
    ::testing::Values(
        SourceCase{
            "Rate96kInt24", {"-r", "96000", "-b", "24"}, 2, 96000, "", SampleEncoding::Integer, 24, true, true, true},
        SourceCase{
            "Rate48kInt16", {"-r", "48000", "-b", "16"}, 2, 48000, "", SampleEncoding::Integer, 16, false, true, true},
        SourceCase{
            "Rate44kInt24", {"-r", "44100", "-b", "24"}, 2, 44100, "", SampleEncoding::Integer, 24, true, false, true},
        SourceCase{"Rate44kFloat32",
                   {"-r", "44100", "-b", "32", "-e", "floating-point"},
                   2,
                   44100,
                   "",
                   SampleEncoding::Float,
                   32,
                   false,
                   false,
                   true},
        SourceCase{"Rate88kFloat64",
                   {"-r", "88200", "-b", "64", "-e", "floating-point"},
                   2,
                   88200,
                   "",
                   SampleEncoding::Float,
                   64,
                   false,
                   true,
                   true},
        SourceCase{"Rate22kUnsigned8Mono",
                   {"-r", "22050", "-b", "8", "-e", "unsigned-integer"},
                   1,
                   22050,
                   "",
                   SampleEncoding::Integer,
                   8,
                   false,
                   true,
                   true},
        SourceCase{"Rate96kFlacDecoded",
                   {"-r", "96000", "-b", "24"},
                   2,
                   96000,
                   "flac",
                   SampleEncoding::Integer,
                   24,
                   true,
                   true,
                   true},
        SourceCase{"Rate48kStreamedInt32",
                   {"-r", "48000", "-b", "24"},
                   2,
                   48000,
                   "pipe",
                   SampleEncoding::Integer,
                   32,
                   true,
                   true,
                   true},
        SourceCase{"Aiff96kInt24",
                   {"-r", "96000", "-b", "24"},
                   2,
                   96000,
                   "aiff",
                   SampleEncoding::Integer,
                   24,
                   false,
                   true,
                   true},
        SourceCase{"Aiff22kSigned8Mono",
                   {"-r", "22050", "-b", "8"},
                   1,
                   22050,
                   "aiff",
                   SampleEncoding::Integer,
                   8,
                   false,
                   true,
                   true},
        SourceCase{"Aifc44kFloat32",
                   {"-r", "44100", "-b", "32", "-e", "floating-point"},
                   2,
                   44100,
                   "aifc",
                   SampleEncoding::Float,
                   32,
                   false,
                   false,
                   true},
        SourceCase{"AifcSowt48kInt16",
                   {"-r", "48000", "-b", "16"},
                   2,
                   48000,
                   "sowt",
                   SampleEncoding::Integer,
                   16,
                   false,
                   true,
                   true},
        SourceCase{"Wave64At48kInt16",
                   {"-r", "48000", "-b", "16"},
                   2,
                   48000,
                   "w64",
                   SampleEncoding::Integer,
                   16,
                   false,
                   true,
                   true},
        SourceCase{"Rf64At96kInt24",
                   {"-r", "96000", "-b", "24"},
                   2,
                   96000,
                   "rf64",
                   SampleEncoding::Integer,
                   24,
                   true,
                   true,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// CD audio in another container (AIFF, AIFF-C big- and little-endian, Wave64, RF64 and
// BW64) is not what the disc writer reads: it is converted, and its samples come out as
// they went in.
TEST(CdAudio, CdAudioInOtherContainersIsCopiedSampleForSample) {
  ScratchDir dir;
  const std::string made = dir.file("made.wav");
  std::string out;
  // White noise hardly repeats, so a shift, a channel swap or a wrong byte order cannot go
  // unnoticed as it might with silence or a steady tone.
  ASSERT_EQ(
      run({"sox", "-D", "-n", "-r", "44100", "-b", "16", "-c", "2", made, "synth", "0.5", "whitenoise", "vol", "0.5"},
          &out),
      0)
      << out;
  const std::string samples = readFile(made).substr(44);
  // Half a second is 22050 frames of 4 bytes. This also confirms that the audio began right after
  // a 44-byte header.
  ASSERT_EQ(samples.size(), 22050u * 4);
  const std::string rf64 = dir.file("rf64.wav");
  ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", made, "-rf64", "always", rf64}, &out), 0) << out;
  const std::string bw64 = dir.file("bw64.wav");
  // BW64 shares the layout of RF64 and differs in the leading id, so replacing the first four
  // bytes is enough to get one.
  writeFile(bw64, "BW64" + readFile(rf64).substr(4));
  const std::string sowt = dir.file("sowt.aifc");
  ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", made, "-c:a", "pcm_s16le", "-f", "aiff", sowt}, &out), 0)
      << out;
  std::vector<std::pair<std::string, PcmContainer>> sources = {
      {rf64, PcmContainer::Rf64}, {bw64, PcmContainer::Rf64}, {sowt, PcmContainer::Aiff}};
  for (const char* ext : {"aiff", "aifc", "w64"}) {
    const std::string path = dir.file(std::string("sox.") + ext);
    ASSERT_EQ(run({"sox", made, path}, &out), 0) << out;
    // The comparison goes through std::string because comparing two const char pointers would
    // compare addresses, not text.
    sources.emplace_back(path, ext == std::string("w64") ? PcmContainer::Wave64 : PcmContainer::Aiff);
  }
  for (const auto& [source, container] : sources) {
    SCOPED_TRACE(source);
    const PcmFormat f = inspectWav(source);
    ASSERT_TRUE(f.valid) << f.problem;
    EXPECT_EQ(f.container, container);
    EXPECT_EQ(f.frameCount, 22050u);
    EXPECT_FALSE(f.sizeFromFile);
    EXPECT_FALSE(f.isCdAudio());
    // Each source writes to the same path, so every round after the first also replaces an
    // existing file.
    const std::string target = dir.file("cd.wav");
    const ConversionResult r = convertToCdAudio(source, target);
    ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
    EXPECT_FALSE(r.resampled);
    EXPECT_FALSE(r.dithered);
    EXPECT_EQ(r.framesWritten, 22050u);
    EXPECT_TRUE(inspectWav(target).isCdAudio());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two 88200-byte strings.
    EXPECT_TRUE(readFile(target).substr(44) == samples);
  }
}

TEST(InspectWav, AiffAndWave64Layouts) {
  // 8-bit AIFF samples are signed: -128 becomes the lowest 16-bit value, 127 the highest.
  const auto chunk = [](const std::string& id, const std::string& body) {
    // The size field counts the body alone. An odd body is followed by a pad byte that the size
    // leaves out, and a reader that forgets it would look for the next chunk one byte too early.
    std::string c = id + test::bigEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
    return body.size() % 2 ? c + '\0' : c;
  };
  // The explicit length is needed because the string constructor would otherwise stop at the first
  // zero byte.
  const std::string rate44100("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
  const auto aiff = [&](const std::string& type, const std::string& comm, const std::string& samples) {
    // The eight zero bytes are the offset and block size fields that precede the samples in an
    // SSND chunk.
    const std::string chunks = chunk("COMM", comm) + chunk("SSND", std::string(8, '\0') + samples);
    // The FORM size includes the four bytes of the type that follows it, hence the added 4.
    return "FORM" + test::bigEndian(static_cast<std::uint32_t>(4 + chunks.size()), 4) + type + chunks;
  };
  ScratchDir dir;
  writeFile(dir.file("8bit.aiff"),
            aiff("AIFF", test::bigEndian(1, 2) + test::bigEndian(2, 4) + test::bigEndian(8, 2) + rate44100,
                 std::string("\x80\x7F", 2)));
  const ConversionResult r = convertToCdAudio(dir.file("8bit.aiff"), dir.file("8bit.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_TRUE(r.source.signedBytes);
  const CdWav w = readCdWav(dir.file("8bit.wav"));
  // Widening multiplies by 256: -128 * 256 = -32768 and 127 * 256 = 32512, so the largest byte
  // stops short of 32767.
  EXPECT_EQ(w.left, (std::vector<std::int16_t>{-32768, 32512}));
  EXPECT_EQ(w.right, w.left);

  // Compressed AIFF-C kinds are for ffmpeg, not for the conversion; sizes the header
  // claims beyond the file count what is there.
  const std::string ulaw = aiff("AIFC",
                                test::bigEndian(2, 2) + test::bigEndian(10, 4) + test::bigEndian(16, 2) + rate44100 +
                                    "ulaw" + std::string(2, '\0'),
                                std::string(20, '\0'));
  writeFile(dir.file("ulaw.aifc"), ulaw);
  const ConversionResult compressed = convertToCdAudio(dir.file("ulaw.aifc"), dir.file("ulaw.wav"));
  EXPECT_EQ(compressed.outcome, ConversionResult::Outcome::Failed);
  // The message has to quote the four-letter compression id from the file, so the user can tell
  // which kind was refused.
  EXPECT_NE(test::english(compressed.error).find("unsupported sample format (AIFF-C compression \"ulaw\", 16 bits)"),
            std::string::npos)
      << test::english(compressed.error);
  const std::string cutBytes =
      aiff("AIFF", test::bigEndian(2, 2) + test::bigEndian(1000, 4) + test::bigEndian(16, 2) + rate44100,
           std::string(40, '\0'));
  MemorySource cutSource(cutBytes);
  const PcmFormat cut = inspectWav(cutSource);
  ASSERT_TRUE(cut.valid);
  // The header claims 1000 frames, but 40 bytes at 4 bytes a frame hold only 10.
  EXPECT_EQ(cut.frameCount, 10u);
  EXPECT_TRUE(cut.sizeFromFile);

  // What is missing is named with the container's name.
  const struct {
    // The first entry keeps only the 12-byte FORM head and adds a sound chunk, leaving out the
    // format. The second has a format but no sound chunk. The third is a real Wave64 file cut off
    // after 40 bytes.
    std::string bytes;
    const char* phrase;
  } bad[] = {
      {aiff("AIFF", "", "").substr(0, 12) + chunk("SSND", std::string(12, '\0')),
       "the AIFF file is damaged (its format chunk is missing or cut short)"},
      {"FORM" + test::bigEndian(30, 4) + "AIFF" +
           chunk("COMM", test::bigEndian(2, 2) + test::bigEndian(10, 4) + test::bigEndian(16, 2) + rate44100),
       "the AIFF file holds no audio data"},
      {readFile(test::fixture("wave64/sox.w64")).substr(0, 40), "the Wave64 file is damaged"},
  };
  for (const auto& c : bad) {
    // The name has no extension, so the container named in the error can only come from the file's
    // contents.
    writeFile(dir.file("bad"), c.bytes);
    const ConversionResult failed = convertToCdAudio(dir.file("bad"), dir.file("bad.wav"));
    EXPECT_EQ(failed.outcome, ConversionResult::Outcome::Failed) << c.phrase;
    EXPECT_NE(test::english(failed.error).find(c.phrase), std::string::npos) << test::english(failed.error);
  }
}

TEST(CdAudio, ToneStartsAtTheSameTimeAfterResampling) {
  // Half a second of silence, then the tone: the resampler's delay must not shift it.
  ScratchDir dir;
  const std::string source = dir.file("late.wav");
  std::string out;
  ASSERT_EQ(run({"sox", "-D", "-n", "-r", "96000", "-b", "24", "-c", "2", source, "synth", "1", "sine", "1000", "pad",
                 "0.5", "0"},
                &out),
            0)
      << out;
  const ConversionResult r = convertToCdAudio(source, dir.file("cd.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  const CdWav w = readCdWav(dir.file("cd.wav"));
  // If the tone never appears, onset ends at the sample count of about 66150 and the upper limit
  // below fails.
  std::size_t onset = 0;
  while (onset < w.left.size() && std::abs(w.left[onset]) < 3000) ++onset;
  // The first tone sample above 3000 is within the first quarter period of the 1 kHz sine.
  EXPECT_GE(onset, 22050u);
  // A quarter period of 1 kHz lasts 44100 / 1000 / 4 = 11.025 samples. A full-scale sine passes
  // 3000 within its first sample, so the rest of the margin is for filter effects; a delay beyond
  // that would fail.
  EXPECT_LE(onset, 22050u + 11);
}

// In the default mode a source that is already CD audio counts as success, yet no target is
// written. A caller that sees this outcome must go on using the source file.
TEST(CdAudio, CdAudioSourceNeedsNoConversion) {
  ScratchDir dir;
  const std::string source = dir.file("cd.wav");
  test::makeWavWithSox(source, 1.0);
  // Kept to show that the source is left untouched.
  const std::string before = readFile(source);

  const PcmFormat f = inspectWav(source);
  EXPECT_TRUE(f.isCdAudio());
  EXPECT_EQ(f.frameCount, 44100u);
  EXPECT_EQ(f.dataOffset, 44u);

  const ConversionResult r = convertToCdAudio(source, dir.file("out.wav"));
  EXPECT_EQ(r.outcome, ConversionResult::Outcome::AlreadyCdAudio);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(fs::exists(dir.file("out.wav")));
  EXPECT_EQ(readFile(source), before);
}

TEST(CdAudio, SixteenBitSourcesAtTheCdRateAreCopiedByteForByte) {
  // Written anyway: the samples come through untouched, no dither added.
  ScratchDir dir;
  const std::string source = dir.file("cd.wav");
  test::makeWavWithSox(source, 1.0);
  // The empty braces pass no progress callback. The Always mode forces a written copy where the
  // default mode would report AlreadyCdAudio.
  const ConversionResult r = convertToCdAudio(source, dir.file("out.wav"), {}, ConversionMode::Always);
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_FALSE(r.dithered);
  EXPECT_EQ(readFile(dir.file("out.wav")), readFile(source));
  // Byte for byte: chunks beside the audio come along, the header stays as it was.
  const std::string tagged = dir.file("tagged.wav");
  std::string bytes = readFile(source);
  const std::string list = std::string("LIST\x04\0\0\0INFO", 12);
  // Offset 12 lies just after the RIFF head and the WAVE id, so the extra chunk lands before the
  // format chunk and moves the audio from offset 44 to 56.
  bytes.insert(12, list);
  // The inserted 12 bytes make the old RIFF size stale, so it is computed again, from 176436 to
  // 176448, and stored lowest byte first.
  const std::uint32_t riffSize = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
  writeFile(tagged, bytes);
  ASSERT_TRUE(inspectWav(tagged).isCdAudio());
  const ConversionResult t = convertToCdAudio(tagged, dir.file("tagged-copy.wav"), {}, ConversionMode::Always);
  ASSERT_EQ(t.outcome, ConversionResult::Outcome::Converted) << t.error;
  EXPECT_EQ(t.framesWritten, inspectWav(tagged).frameCount);
  EXPECT_EQ(readFile(dir.file("tagged-copy.wav")), bytes);

  // 8-bit samples become 16-bit ones exactly: (byte - 128) * 256.
  std::string eight = test::wavHeader(2, 44100, 8, 6);
  // Left and right alternate: the left channel gets 0x00, 0xFF and 0x7F, the right 0x80, 0x81 and
  // 0x40. For example, 0xFF gives (255 - 128) * 256 = 32512 and 0x40 gives (64 - 128) * 256 =
  // -16384.
  eight += std::string("\x00\x80\xFF\x81\x7F\x40", 6);
  writeFile(dir.file("eight.wav"), eight);
  const ConversionResult e = convertToCdAudio(dir.file("eight.wav"), dir.file("eight-cd.wav"));
  ASSERT_EQ(e.outcome, ConversionResult::Outcome::Converted) << e.error;
  // Nothing is rounded away when 8 bits widen to 16 at the same rate, so there is no rounding
  // error for dither to mask.
  EXPECT_FALSE(e.dithered);
  const CdWav w = readCdWav(dir.file("eight-cd.wav"));
  EXPECT_EQ(w.left, (std::vector<std::int16_t>{-32768, 32512, -256}));
  EXPECT_EQ(w.right, (std::vector<std::int16_t>{0, 256, -16384}));
}

// ffmpeg decodes into 32-bit samples whatever the source holds (the decoders' template): a
// 16-bit source comes out exactly as it went in, only a source of more bits is dithered.
TEST(CdAudio, WideSamplesHoldingSixteenBitsAreKeptExactly) {
  ScratchDir dir;
  const std::string cd = dir.file("cd.wav");
  ASSERT_EQ(
      run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", cd, "synth", "1.5", "sine", "440", "sine", "523"}),
      0);
  const std::string deep = dir.file("deep.wav");
  ASSERT_EQ(run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "24", "-e", "signed-integer", deep, "synth", "1.5",
                 "sine", "440", "gain", "-6"}),
            0);
  // The flag says whether the source fits into 16 bits, and so whether its samples must survive
  // unchanged.
  for (const auto& [source, exact] : {std::pair{cd, true}, std::pair{deep, false}}) {
    SCOPED_TRACE(source);
    const std::string wide = source + ".s32.wav";
    ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", source, "-map", "0:a:0", "-c:a", "pcm_s32le", "-rf64",
                   "auto", "-f", "wav", "-y", wide}),
              0);
    const PcmFormat f = inspectWav(wide);
    ASSERT_TRUE(f.valid) << f.problem;
    EXPECT_EQ(f.bitsPerSample, 32);
    EXPECT_EQ(f.validBits, 32);  // ffmpeg does not say that 16 of them are used
    const ConversionResult r = convertToCdAudio(wide, dir.file("out.wav"));
    ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
    // Both wide files declare 32 valid bits, so the header cannot separate them. The decision has
    // to rest on the samples: those from the 16-bit source have zeros in their low 16 bits.
    EXPECT_EQ(r.dithered, !exact);
    const CdWav out = readCdWav(dir.file("out.wav"));
    if (exact) {
      const CdWav in = readCdWav(cd);
      EXPECT_EQ(out.left, in.left);
      EXPECT_EQ(out.right, in.right);
    } else {
      EXPECT_EQ(out.left.size(), 66150u);
    }
  }
}

TEST(CdAudio, ToneBelowOneSixteenBitStepSurvivesThroughDither) {
  // A 1 kHz tone of 0.4 steps of 16 bits: rounding alone would give silence; with TPDF
  // dither it stays in the output at its level, under noise of about 1/sqrt(6) step RMS.
  ScratchDir dir;
  const std::string source = dir.file("quiet.wav");
  std::string out;
  // std::to_string keeps six decimals, so 0.4 / 32768 becomes 0.000012 and the tone really has
  // 0.393 steps. That is still about 100 steps of the 24-bit source and within the tolerance of
  // the amplitude check.
  ASSERT_EQ(run({"sox", "-D", "-n", "-r", "44100", "-b", "24", "-c", "2", source, "synth", "2", "sine", "1000", "vol",
                 std::to_string(0.4 / 32768)},
                &out),
            0)
      << out;
  const ConversionResult r = convertToCdAudio(source, dir.file("cd.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_TRUE(r.dithered);
  const CdWav w = readCdWav(dir.file("cd.wav"));
  ASSERT_EQ(w.left.size(), 88200u);
  // Correlating with both sine and cosine at 1000 Hz finds the tone whatever its phase. The 88200
  // samples cover 2000 whole periods, so no partial period skews the sums.
  double inPhase = 0, quadrature = 0, power = 0;
  for (std::size_t i = 0; i < w.left.size(); ++i) {
    const double angle = 2 * M_PI * 1000.0 * double(i) / 44100.0;
    inPhase += w.left[i] * std::sin(angle);
    quadrature += w.left[i] * std::cos(angle);
    power += double(w.left[i]) * w.left[i];
  }
  const double n = double(w.left.size());
  // A tone of amplitude A sums to A * n / 2 against a matching sine, so multiplying by 2 / n gives
  // A back.
  const double amplitude = 2 * std::hypot(inPhase, quadrature) / n;
  EXPECT_NEAR(amplitude, 0.4, 0.03);
  // The tone contributes A * A / 2 to the mean square, about 0.08 here; what is left is the noise.
  const double noise = std::sqrt(power / n - amplitude * amplitude / 2);
  // Triangular dither has a variance of 1/6 step squared and rounding adds 1/12. Together that is
  // 0.25, or an RMS of 0.5 steps.
  EXPECT_NEAR(noise, std::sqrt(1.0 / 6 + 1.0 / 12), 0.05);  // dither plus rounding
  EXPECT_NE(w.left, w.right);                               // each channel has its own noise
}

TEST(CdAudio, FullScaleFloatIsLimitedNotWrapped) {
  ScratchDir dir;
  // The last argument is the format code, 3 for floating point. The 24 data bytes are three stereo
  // frames of 4-byte floats.
  std::string bytes = test::wavHeader(2, 44100, 32, 24, 3);
  // Interleaved, these are the frames (2, -2), (1, -1) and (0.5, not a number).
  for (const float v : {2.0f, -2.0f, 1.0f, -1.0f, 0.5f, std::nanf("")}) {
    char raw[4];
    std::memcpy(raw, &v, 4);
    bytes.append(raw, 4);
  }
  writeFile(dir.file("loud.wav"), bytes);
  const ConversionResult r = convertToCdAudio(dir.file("loud.wav"), dir.file("cd.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  const CdWav w = readCdWav(dir.file("cd.wav"));
  ASSERT_EQ(w.left.size(), 3u);
  // Plain truncation to 16 bits would turn 2.0, that is 65536, into 0 rather than the highest
  // value.
  EXPECT_EQ(w.left[0], 32767);
  EXPECT_EQ(w.right[0], -32768);
  // One step of slack below the top, as dither may lower the value before it is rounded.
  EXPECT_GE(w.left[1], 32766);
  EXPECT_EQ(w.right[1], -32768);
  EXPECT_NEAR(w.left[2], 16384, 1);
  EXPECT_NEAR(w.right[2], 0, 1);  // not a number becomes silence
  // 2.0, -2.0 and 1.0 (which scales to 32768, one above the top) lie outside the range. -1.0 is
  // exactly the lowest value, so the count is only bounded from below.
  EXPECT_GE(r.clippedSamples, 3u);
}

TEST(CdAudio, ConvertsInPlace) {
  ScratchDir dir;
  const std::string path = dir.file("07_Song.wav");
  makeTones(path, {"-r", "48000", "-b", "24"}, 2, 1.0);
  // Source and target are the same path, so the result may replace the file only after all of the
  // source has been read. Opening the target for writing at the start would destroy the input.
  const ConversionResult r = convertToCdAudio(path, path);
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_TRUE(inspectWav(path).isCdAudio());
  EXPECT_EQ(inspectWav(path).frameCount, 44100u);
  EXPECT_TRUE(noTempFilesIn(dir.path()));
}

TEST(CdAudio, CancellingLeavesTheTargetAsItWas) {
  ScratchDir dir;
  const std::string source = dir.file("long.wav");
  makeTones(source, {"-r", "96000", "-b", "24"}, 2, 2.0);
  // Existing content makes a difference visible between a target left alone and one that was
  // truncated or deleted.
  writeFile(dir.file("cd.wav"), "old");
  int calls = 0;
  const ConversionResult r =
      convertToCdAudio(source, dir.file("cd.wav"), [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
  // The callback returns true on its first call and false on its second, which must end the
  // conversion with Cancelled rather than Failed.
  EXPECT_EQ(r.outcome, ConversionResult::Outcome::Cancelled);
  EXPECT_FALSE(r.ok());
  // Exactly two calls: the conversion may not ask again once it has been told to stop.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(readFile(dir.file("cd.wav")), "old");
  EXPECT_TRUE(noTempFilesIn(dir.path()));
}

TEST(CdAudio, TheDiscWriterAcceptsTheConvertedFile) {
  ScratchDir dir;
  const std::string source = dir.file("hi.wav");
  // A CD plays 75 blocks a second, so 4.5 seconds are 337.5 blocks. The last one is only partly
  // filled and the length is reported as 338, which is 4 seconds and 38 blocks.
  makeTones(source, {"-r", "96000", "-b", "24"}, 2, 4.5);
  const ConversionResult r = convertToCdAudio(source, dir.file("cd.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  writeFile(dir.file("disc.toc"), "CD_DA\nTRACK AUDIO\nAUDIOFILE \"" + dir.file("cd.wav") + "\" 0\n");
  std::string out;
  EXPECT_EQ(run({"cdrdao", "toc-info", dir.file("disc.toc")}, &out), 0) << out;
  EXPECT_NE(out.find("1 tracks, length 00:04:38, 338 blocks"), std::string::npos) << out;  // 337.5 blocks
  // Warnings fail the test too, even when cdrdao exits with 0.
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// --- reading the header ---------------------------------------------------------------

using test::chunk;

// Builds the 16-byte body of a format chunk. An align of 0 means it is derived from the other
// values; passing one explicitly allows compressed formats and block sizes that contradict the
// sample size.
std::string fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint16_t align = 0) {
  std::string b;
  le16(b, tag);
  le16(b, channels);
  le32(b, rate);
  // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame.
  if (align == 0) align = static_cast<std::uint16_t>(channels * bits / 8);
  le32(b, rate * align);
  le16(b, align);
  le16(b, bits);
  return b;
}

std::string riff(const std::string& chunks, const char* magic = "RIFF") {
  std::string r = magic;
  // The RIFF size covers the WAVE id and the chunks, but not the first 8 bytes.
  le32(r, static_cast<std::uint32_t>(chunks.size() + 4));
  return r + "WAVE" + chunks;
}

// Parses straight from memory, so header layouts can be tried without writing files.
PcmFormat inspect(const std::string& bytes) {
  MemorySource src(bytes);
  return inspectWav(src);
}

TEST(InspectWav, WalksOddChunksAndFindsDataBeforeFmt) {
  // A LIST chunk of odd length (with its pad byte) between fmt and data.
  const std::string audio(400, '\x01');
  PcmFormat f =
      inspect(riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("LIST", "INFOabc") + chunk("data", audio)));
  ASSERT_TRUE(f.valid) << f.problem;
  // 12 bytes of RIFF head, 8 + 16 of format chunk, 8 + 7 of LIST plus its pad byte, and the 8-byte
  // head of the data chunk: 60 in all. Skipping without the pad byte would miss the data chunk.
  EXPECT_EQ(f.dataOffset, 12u + 24 + 16 + 8);
  EXPECT_EQ(f.frameCount, 100u);
  EXPECT_TRUE(f.isCdAudio());

  // data first, fmt after it, something trailing.
  f = inspect(riff(chunk("data", audio) + chunk("fmt ", fmtBody(1, 2, 48000, 16)) + chunk("id3 ", "xyz")));
  ASSERT_TRUE(f.valid) << f.problem;
  // The 12-byte RIFF head and the 8-byte chunk head come before the audio. The parser has to
  // remember this place and read on, since the format follows later.
  EXPECT_EQ(f.dataOffset, 20u);
  EXPECT_EQ(f.sampleRate, 48000u);
  EXPECT_EQ(f.frameCount, 100u);
  EXPECT_FALSE(f.sizeFromFile);
}

TEST(InspectWav, SizesFromTheFileWhenTheHeaderCannotTell) {
  const std::string audio(401, '\x01');  // a stray byte that is not a whole frame
  struct Case {
    // The size stored in the data chunk. Sizes of 0, the 32-bit maximum and 4000 do not match the
    // 401 bytes present, so the length comes from the file; 400 and 398 are taken from the header.
    std::uint32_t field;
    std::uint64_t frames;
    bool fromFile;
  } cases[] = {{0, 100, true}, {0xFFFFFFFFu, 100, true}, {4000, 100, true}, {400, 100, false}, {398, 99, false}};
  for (const Case& c : cases) {
    // Only the id of the data chunk goes through riff, so the RIFF size ends there and does not
    // cover the audio appended afterwards. Parsing must succeed all the same.
    std::string bytes = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + "data");
    le32(bytes, c.field);
    bytes += audio;
    const PcmFormat f = inspect(bytes);
    ASSERT_TRUE(f.valid) << c.field;
    EXPECT_EQ(f.frameCount, c.frames) << c.field;
    // Only whole frames count: a size of 398 gives 99 frames and 396 bytes, and the 401 bytes
    // present give 100 frames and 400 bytes.
    EXPECT_EQ(f.dataSize, c.frames * 4) << c.field;
    EXPECT_EQ(f.sizeFromFile, c.fromFile) << c.field;
    // The format alone does not make a file CD audio. When the length had to be taken from the
    // file, it still needs a conversion that writes a proper header.
    EXPECT_EQ(f.isCdAudio(), !c.fromFile) << c.field;
  }
}

TEST(InspectWav, ReadsRf64FromFfmpeg) {
  ScratchDir dir;
  const std::string made = dir.file("made.wav");
  makeTones(made, {"-r", "48000", "-b", "16"}, 2, 1.0);
  std::string out;
  ASSERT_EQ(
      run({"ffmpeg", "-v", "error", "-i", made, "-c:a", "pcm_f32le", "-rf64", "always", dir.file("rf.wav")}, &out), 0)
      << out;
  const PcmFormat f = inspectWav(dir.file("rf.wav"));
  ASSERT_TRUE(f.valid) << f.problem;
  EXPECT_TRUE(f.rf64);
  EXPECT_EQ(f.encoding, SampleEncoding::Float);
  EXPECT_EQ(f.frameCount, 48000u);
  // RF64 keeps its 64-bit sizes in a chunk of their own and puts placeholders in the 32-bit
  // fields. False here means the real sizes were found there instead of being estimated.
  EXPECT_FALSE(f.sizeFromFile);
  const ConversionResult r = convertToCdAudio(dir.file("rf.wav"), dir.file("cd.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_EQ(r.framesWritten, 44100u);
}

TEST(InspectWav, ExtensibleFieldsAndUnclearLayouts) {
  // 24 significant bits in 32-bit samples, extensible.
  std::string ext = fmtBody(0xFFFE, 2, 96000, 32);
  // The extension that follows the 16 basic bytes: its length of 22, the valid bits, the speaker
  // mask for front left and right, and the sub-format, whose first two bytes are the format code.
  le16(ext, 22);
  le16(ext, 24);
  le32(ext, 3);
  le16(ext, 1);
  ext += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  PcmFormat f = inspect(riff(chunk("fmt ", ext) + chunk("data", std::string(80, '\0'))));
  ASSERT_TRUE(f.valid);
  EXPECT_TRUE(f.extensible);
  EXPECT_EQ(f.encoding, SampleEncoding::Integer);
  EXPECT_EQ(f.bitsPerSample, 32);
  EXPECT_EQ(f.validBits, 24);
  // 32-bit stereo takes 8 bytes a frame, so 80 bytes hold 10. The frame size follows the 32 stored
  // bits, not the 24 valid ones.
  EXPECT_EQ(f.frameCount, 10u);

  // The same with a sub-format that is not PCM or float; extensible 16-bit CD layout
  // (which the disc writer refuses); a block align that does not fit the samples.
  std::string odd = ext;
  // Changes the last byte of the sub-format while the format code at its start still says PCM, so
  // the parser must compare the whole identifier.
  odd[odd.size() - 1] = 'X';
  EXPECT_EQ(inspect(riff(chunk("fmt ", odd) + chunk("data", std::string(80, '\0')))).encoding, SampleEncoding::Unknown);
  std::string cdExt = fmtBody(0xFFFE, 2, 44100, 16);
  cdExt += ext.substr(16);
  f = inspect(riff(chunk("fmt ", cdExt) + chunk("data", std::string(80, '\0'))));
  EXPECT_TRUE(f.isConvertible());
  EXPECT_FALSE(f.isCdAudio());
  // An align of 8 contradicts the 4 bytes that two 16-bit channels need. The layout is then
  // unclear, and the encoding is reported as unknown instead of picking one of the two.
  EXPECT_EQ(inspect(riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, 8)) + chunk("data", std::string(80, '\0')))).encoding,
            SampleEncoding::Unknown);
}

TEST(CdAudio, BadSourcesGiveAnErrorNamingTheFile) {
  ScratchDir dir;
  // The header promises 6000 bytes, or 1000 frames of 6 bytes, while only 600 bytes or 100 frames
  // follow.
  std::string cut = test::wavHeader(2, 96000, 24, 6000);  // header promises more than there is
  cut += std::string(600, '\x10');
  std::string noData = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)));
  std::string adpcm = riff(chunk("fmt ", fmtBody(2, 2, 44100, 4, 2048)) + chunk("data", std::string(4096, '\0')));
  std::string sixChannels = riff(chunk("fmt ", fmtBody(1, 6, 44100, 16)) + chunk("data", std::string(1200, '\0')));
  std::string shortFmt = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16).substr(0, 10)) + chunk("data", "abcd"));
  std::string empty = riff(chunk("fmt ", fmtBody(1, 2, 48000, 16)) + chunk("data", ""));
  std::string zeroRate = riff(chunk("fmt ", fmtBody(1, 2, 0, 16)) + chunk("data", std::string(40, '\0')));
  const std::string nothing;
  std::string garbage;
  // A fixed formula instead of random numbers gives the same bytes on every run.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  std::string hugeChunk = riff("");
  hugeChunk += "JUNK";
  // A chunk size close to the 32-bit limit with nothing behind it: the walk through the chunks
  // must end at the end of the file.
  le32(hugeChunk, 0xFFFFFFF0u);

  struct Case {
    const char* name;
    // A pointer, so that a missing file and an empty one are separate cases. The strings it points
    // to must outlive the table.
    const std::string* bytes;  // nullptr: no file at all
    const char* phrase;
  } cases[] = {
      {"missing.wav", nullptr, "No such file or directory"},
      {"empty.wav", &nothing, "not a WAV file"},
      {"garbage.wav", &garbage, "not a WAV file"},
      {"nodata.wav", &noData, "without audio data"},
      {"adpcm.wav", &adpcm, "unsupported sample format (format code 2, 4 bits)"},
      {"six.wav", &sixChannels, "6 channels"},
      {"shortfmt.wav", &shortFmt, "format chunk is cut short"},
      {"silent.wav", &empty, "holds no audio"},
      {"zerorate.wav", &zeroRate, "sample rate of 0"},
      {"junk.wav", &hugeChunk, "no format chunk"},
  };
  for (const Case& c : cases) {
    const std::string source = dir.file(c.name);
    if (c.bytes) writeFile(source, *c.bytes);
    const ConversionResult r = convertToCdAudio(source, dir.file("out.wav"));
    EXPECT_EQ(r.outcome, ConversionResult::Outcome::Failed) << c.name;
    const std::string error = test::english(r.error);
    EXPECT_NE(error.find("\"" + source + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.phrase), std::string::npos) << error;
    // A failure may not leave a target behind. The cases can share one target name because none of
    // them is allowed to create it.
    EXPECT_FALSE(fs::exists(dir.file("out.wav"))) << c.name;
  }

  // A file that stops short of its data size is converted as far as it goes.
  writeFile(dir.file("cut.wav"), cut);
  const ConversionResult r = convertToCdAudio(dir.file("cut.wav"), dir.file("out.wav"));
  ASSERT_EQ(r.outcome, ConversionResult::Outcome::Converted) << r.error;
  EXPECT_TRUE(r.source.sizeFromFile);
  EXPECT_EQ(r.source.frameCount, 100u);
  EXPECT_EQ(r.framesWritten, 46u);  // 100 * 44100 / 96000 = 45.9
  EXPECT_TRUE(noTempFilesIn(dir.path()));
}

TEST(CdAudio, UnwritableTargetIsReported) {
  ScratchDir dir;
  const std::string source = dir.file("in.wav");
  makeTones(source, {"-r", "48000", "-b", "16"}, 2, 0.2);
  const std::string target = dir.file("no-such-folder/out.wav");
  const ConversionResult r = convertToCdAudio(source, target);
  EXPECT_EQ(r.outcome, ConversionResult::Outcome::Failed);
  // The whole message is compared: it must name the target the caller asked for, along with the
  // system's reason.
  EXPECT_EQ(test::english(r.error), "Cannot write file \"" + target + "\". No such file or directory");
}

TEST(CdAudio, FrameCountRoundsToTheNearestFrame) {
  EXPECT_EQ(cdFrameCount(96000, 96000), 44100u);
  // Half the rate is added before dividing: (44100 + 48000) / 96000 stays below 1 and gives 0,
  // while two frames give (88200 + 48000) / 96000, which is 1.
  EXPECT_EQ(cdFrameCount(1, 96000), 0u);      // 0.459
  EXPECT_EQ(cdFrameCount(2, 96000), 1u);      // 0.919
  EXPECT_EQ(cdFrameCount(160, 48000), 147u);  // exactly 147
  EXPECT_EQ(cdFrameCount(12345, 44100), 12345u);
  EXPECT_EQ(cdFrameCount(std::uint64_t{1} << 40, 192000), 252544077005u);  // 2^40 * 0.2296875 = ...04.8, no overflow
  // A rate of 0 gives 0 frames instead of a division by zero.
  EXPECT_EQ(cdFrameCount(100, 0), 0u);
}

}  // namespace
}  // namespace scorch
