#include "readers/wavetags.h"

#include <gtest/gtest.h>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;

std::string chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  le32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

std::string riff(const std::string& chunks) {
  std::string out = "RIFF";
  le32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
}

std::string fmt() { return chunk("fmt ", test::wavHeader(2, 44100, 16, 0).substr(20, 16)); }

WaveTags read(const std::string& bytes) {
  MemorySource source(bytes);
  return readWaveTags(source);
}

TEST(WaveTags, InfoChunkTextsFirstOfEachKind) {
  const std::string info = chunk("LIST", "INFO" + chunk("INAM", std::string("First\0", 6)) +
                                             chunk("IART", "Caf\xE9") +  // Windows-1252, odd size
                                             chunk("INAM", std::string("Second\0", 7)) + chunk("IPRD", "  Album  ") +
                                             chunk("ITRK", "4/10") + chunk("IPRT", "7"));
  const WaveTags tags = read(riff(fmt() + info + chunk("data", std::string(16, '\0'))));
  ASSERT_TRUE(tags.info.has_value());
  EXPECT_EQ(tags.info->title, "First");
  EXPECT_EQ(tags.info->artist, "Café");
  EXPECT_EQ(tags.info->album, "Album");
  EXPECT_EQ(tags.info->trackNumber, 4);
  EXPECT_FALSE(tags.id3v2.tagPresent);
}

TEST(WaveTags, ChunksAfterTheDataAndTheirLimits) {
  // An ID3v2.3 tag in an "id3 " chunk after the data; a LIST chunk of another type is not
  // INFO.
  std::string frame = "TIT2";
  frame += std::string("\0\0\0\x05\0\0", 6) + std::string("\0Song", 5);
  std::string tag = "ID3\x03";
  tag += std::string("\0\0\0\0\0", 5) + static_cast<char>(frame.size());
  tag += frame;
  const std::string file =
      riff(fmt() + chunk("data", std::string(16, '\0')) + chunk("LIST", "adtlxxxx") + chunk("id3 ", tag));
  WaveTags tags = read(file);
  EXPECT_FALSE(tags.info.has_value());
  ASSERT_TRUE(tags.id3v2.tagPresent);
  EXPECT_EQ(tags.id3v2.title, "Song");

  // A tag whose size passes its chunk is not read past the chunk.
  std::string big = tag;
  big[8] = 0x7F;
  tags = read(riff(fmt() + chunk("id3 ", big) + chunk("data", std::string(16, '\0'))));
  EXPECT_TRUE(tags.id3v2.tagPresent);
  EXPECT_EQ(tags.id3v2.tagSize, 0);
  EXPECT_EQ(tags.id3v2.title, "");

  // Behind a data chunk of placeholder size nothing is looked for.
  std::string streamed = riff(fmt());
  streamed += "data";
  le32(streamed, 0xFFFFFFFFu);
  streamed += std::string(64, '\0') + chunk("id3 ", tag);
  EXPECT_FALSE(read(streamed).id3v2.tagPresent);

  // A LIST INFO chunk cut short by the end of the file gives what is there.
  const std::string cut = riff(fmt() + chunk("LIST", "INFO" + chunk("INAM", "Whole") + chunk("IART", "Cut off")));
  const WaveTags c = read(cut.substr(0, cut.size() - 4));
  ASSERT_TRUE(c.info.has_value());
  EXPECT_EQ(c.info->title, "Whole");
  EXPECT_EQ(c.info->artist, "Cut");

  EXPECT_FALSE(read("not a wave file").info.has_value());
}

}  // namespace
}  // namespace scorch
