// The command-line listing, run as the real program on files made by sox.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Listing, PrintsDiscAndTracksForSoxFiles) {
  test::ScratchDir dir;
  const std::string a = dir.file("02 - The Band - Second.wav");
  const std::string b = dir.file("01 - The Band - First.wav");
  const std::string mono = dir.file("mono.wav");
  test::makeWavWithSox(a, 1.4);
  test::makeWavWithSox(b, 61.6);
  test::makeWavWithSox(mono, 1.0, 1);
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", a, mono, b}, &out), 0) << out;
  const auto got = lines(out);
  ASSERT_EQ(got.size(), 3u) << out;
  EXPECT_EQ(got[0], "disc\tThe Band\t\t01:03");
  EXPECT_EQ(got[1], "01\t01:02\tThe Band\tFirst\t.wav\t" + b);
  EXPECT_EQ(got[2], "02\t00:01\tThe Band\tSecond\t.wav\t" + a);
}

TEST(Listing, EmptyListAndUnknownFiles) {
  test::ScratchDir dir;
  test::writeFile(dir.file("readme.txt"), "hello");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--list", dir.file("readme.txt"), dir.path()}, &out), 0);
  EXPECT_EQ(out, "disc\t\t\t00:00\n");
}

}  // namespace
}  // namespace scorch
