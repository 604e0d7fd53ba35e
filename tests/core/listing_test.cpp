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
  std::string out, err;
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", a, mono, b}, &out, &err), 0) << out << err;
  // The skipped file is named on standard error, the listing alone on standard output.
  EXPECT_EQ(err, "These files were not added:\n" + mono + ": not a stereo file\n");
  const auto got = lines(out);
  ASSERT_EQ(got.size(), 3u) << out;
  EXPECT_EQ(got[0], "disc\tThe Band\t\t01:03");
  EXPECT_EQ(got[1], "01\t01:02\tThe Band\tFirst\t.wav\t" + b);
  EXPECT_EQ(got[2], "02\t00:01\tThe Band\tSecond\t.wav\t" + a);
}

TEST(Listing, EmptyListAndUnknownFiles) {
  test::ScratchDir dir;
  test::writeFile(dir.file("readme.txt"), "hello");
  std::string out, err;
  // Nothing could be taken in: exit status 2, and why on standard error.
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", dir.file("readme.txt"), dir.path()}, &out, &err), 2);
  EXPECT_EQ(out, "disc\t\t\t00:00\n");
  EXPECT_EQ(err, "These files were not added:\n" + dir.file("readme.txt") + ": unknown type\n");
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outHas;  // empty: nothing on standard output
    std::string errHas;  // empty: nothing on standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "--burn [--simulate]", ""},
      {{"-h"}, 0, "Usage: scorch", ""},
      {{"--version"}, 0, "Scorch 0.", ""},
      {{"--frobnicate"}, 2, "", "Usage: scorch"},
      {{"--toc"}, 2, "", "Usage: scorch"},
      {{"--simulate", "x.wav"}, 2, "", "Usage: scorch"},
      {{"--list", "--toc", "x.wav"}, 2, "", "Usage: scorch"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {SCORCH_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(test::runSplit(argv, &out, &err), c.status) << c.args.front();
    if (c.outHas.empty())
      EXPECT_EQ(out, "") << c.args.front();
    else
      EXPECT_NE(out.find(c.outHas), std::string::npos) << c.args.front() << ": " << out;
    if (c.errHas.empty())
      EXPECT_EQ(err, "") << c.args.front();
    else
      EXPECT_NE(err.find(c.errHas), std::string::npos) << c.args.front() << ": " << err;
  }
}

}  // namespace
}  // namespace scorch
