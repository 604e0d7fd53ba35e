// What the burn expects each decoded file to hold, read from the source's header: exact for
// the lossless formats (the decoded length must match to the sample), an estimate for the
// lossy ones.
#include "burn/core/sourcelength.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

TEST(SourceLength, NewFormatsInCdSamples) {
  test::ScratchDir dir;
  std::string out;
  const std::string rf64 = dir.file("rf64.wav");
  ASSERT_EQ(test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", test::fixture("wave64/sox-96k24.w64"), "-rf64",
                       "always", rf64},
                      &out),
            0)
      << out;
  const struct {
    std::string path;
    const char* type;
    std::uint64_t cdSamples;
    bool exact;
  } cases[] = {
      {test::fixture("aiff/sox.aiff"), ".aiff", 2205, true},
      {test::fixture("aiff/sox-mono24.aif"), ".aif", 1764, true},  // 1920 at 48 kHz
      {test::fixture("aiff/ffmpeg-ulaw.aifc"), ".aifc", 2205, true},
      {test::fixture("wave64/sox-96k24.w64"), ".w64", 882, true},  // 1920 at 96 kHz
      {rf64, ".wav", 882, true},
      {test::fixture("oggflac/flac-tagged.oga"), ".oga", 22050, true},
      {test::fixture("oggflac/flac-hires.ogg"), ".ogg", 11025, true},  // 24000 at 96 kHz
      // Opus: 24000 samples at 48 kHz; lossy, so held to an estimate.
      {test::fixture("opus/ffmpeg.opus"), ".opus", 22050, false},
      {test::fixture("opus/opus-in.ogg"), ".ogg", 22050, false},
      {test::fixture("admission/tagged.ogg"), ".ogg", 22050, false},
  };
  for (const auto& c : cases) {
    const SourceLength length = sourceLength(c.path, c.type);
    ASSERT_TRUE(length.cdSamples) << c.path;
    EXPECT_EQ(*length.cdSamples, c.cdSamples) << c.path;
    EXPECT_EQ(length.exact, c.exact) << c.path;
  }
  // What the decoder writes before the conversion: Opus at 48 kHz in 16 bits, FLAC in Ogg
  // at its own sample size; AIFF and Wave64 need no decoder.
  const std::optional<DecoderOutput> opus = decoderOutput(test::fixture("opus/ffmpeg.opus"), ".opus");
  ASSERT_TRUE(opus);
  EXPECT_EQ(opus->bytes, 44u + 24000u * 2 * 2);
  EXPECT_FALSE(opus->cdAudio);
  const std::optional<DecoderOutput> hires = decoderOutput(test::fixture("oggflac/flac-hires.ogg"), ".ogg");
  ASSERT_TRUE(hires);
  EXPECT_EQ(hires->bytes, 44u + 24000u * 2 * 3);
}

}  // namespace
}  // namespace scorch
