// The shared whole-file reader, integer reader and stopping UTF-8 decoder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/model/integertext.h"
#include "platform/model/utf8decode.h"
#include "platform/model/utf8text.h"
#include "platform/model/wholefile.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

TEST(ParseInt32, Cases) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-12", -12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
}

TEST(WholeFile, ReadsAndRefuses) {
  test::ScratchDir dir;
  const std::string bytes("a\0b\r\nc", 6);
  test::writeFile(dir.file("f.txt"), bytes);

  const WholeFile read = readWholeFile(dir.file("f.txt"), 6);
  EXPECT_EQ(read.status, WholeFile::Status::Ok);
  EXPECT_EQ(read.bytes, bytes);
  EXPECT_EQ(read.error, "");

  const WholeFile large = readWholeFile(dir.file("f.txt"), 5);
  EXPECT_EQ(large.status, WholeFile::Status::TooLarge);
  EXPECT_EQ(large.error, "File too large");
  EXPECT_EQ(large.bytes, "");

  EXPECT_EQ(readWholeFile(dir.file("missing"), 100).status, WholeFile::Status::NotFound);
  EXPECT_EQ(readWholeFile(dir.file("f.txt/below"), 100).status, WholeFile::Status::NotFound);

  const WholeFile folder = readWholeFile(dir.path(), 100);
  EXPECT_EQ(folder.status, WholeFile::Status::CannotOpen);
  EXPECT_EQ(folder.error, "Is a directory");

  // A pipe with no writer: opening it must not wait for one.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const WholeFile pipe = readWholeFile(dir.file("pipe"), 100);
  EXPECT_EQ(pipe.status, WholeFile::Status::CannotOpen);
  EXPECT_EQ(pipe.error, "Not a regular file");

  test::writeFile(dir.file("empty"), "");
  EXPECT_TRUE(readWholeFile(dir.file("empty"), 0).ok());
}

// The lenient and the strict-stop decoders were one behaviour written twice: a two-byte
// lead's bit 0x20 is always clear, and a three-byte lead's bit 0x10 lands past the 16 bits
// kept, so reading 5 or 6 (4 or 5) bits of the lead gives the same text.
TEST(Utf8UntilBroken, BothFormerDecodersAgree) {
  const char* cases[] = {"A\xC3\xA9",    "\x90\x80",         "\xC0\x80", "\xB0\x80\x80", "\xF8\x80\x80",
                         "\xE3\x81\x82", "\xF0\x9F\x8E\xB5", "ab\xC3(",  "\xF0\x90\x80", "\xED\xA0\xBD\xED\xBE\xB5"};
  for (const char* c : cases) {
    EXPECT_EQ(decodeUtf8UntilBroken(c), decodeUtf8Text(c)) << c;
  }
  EXPECT_EQ(decodeUtf8UntilBroken("\xF8\x80\x80"), "\xE8\x80\x80");  // U+8000: the lead's high bits are not checked
  EXPECT_EQ(decodeUtf8UntilBroken("ab\xC3(cd"), "ab");
}

}  // namespace
}  // namespace scorch
