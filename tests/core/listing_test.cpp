// The command-line listing, run as the real program on files made by sox.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <sys/stat.h>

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
  const std::string surround = dir.file("surround.flac");
  test::makeWavWithSox(a, 1.4);
  test::makeWavWithSox(b, 61.6);
  std::filesystem::copy_file(test::fixture("admission/surround51.flac"), surround);
  std::string out, err;
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", a, surround, b}, &out, &err), 0) << out << err;
  // The skipped file is named on standard error, the listing alone on standard output.
  EXPECT_EQ(err, "These files were not added:\n" + surround + ": more than two channels\n");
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
  // The folder holds nothing but the text file, which a folder passes over quietly.
  EXPECT_EQ(err, "These files were not added:\n" + dir.file("readme.txt") + ": unknown type\n" + dir.path() +
                     ": holds no audio files\n");
}

TEST(Listing, ChangesNoFileAndWaitsOnNoPipe) {
  test::ScratchDir dir;
  const std::string page = dir.file("page.html");
  const std::string listed = dir.file("listed.htm");
  test::writeFile(page, "<html>\n<title>Song: Lyrics</title>\n");
  test::writeFile(listed, "<title>Other</title>\n");
  const std::string wav = dir.file("a.wav");
  test::makeWavWithSox(wav, 1.0);
  // Pipes named like audio files and playlists are refused without being opened for
  // reading, which would wait for a writer for ever.
  const std::string pipeOgg = dir.file("pipe.ogg");
  const std::string pipeWav = dir.file("pipe.wav");
  const std::string pipeList = dir.file("pipe.m3u");
  for (const std::string& pipe : {pipeOgg, pipeWav, pipeList}) ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string list = dir.file("list.m3u");
  test::writeFile(list, "listed.htm\npipe.wav\na.wav\n");
  std::string out, err;
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", page, pipeOgg, list, pipeList}, &out, &err), 0) << out << err;
  EXPECT_EQ(lines(out), (std::vector<std::string>{"disc\t\t\t00:01", "01\t00:01\t\ta\t.wav\t" + wav}));
  // The web pages keep their names; the listing says what a drop on the window would do.
  EXPECT_TRUE(std::filesystem::exists(page));
  EXPECT_TRUE(std::filesystem::exists(listed));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Song_ Lyrics.htm")));
  // The drop is taken in sorted: list.m3u (with its entries), page.html, pipe.m3u, pipe.ogg.
  EXPECT_EQ(err, "Not renamed: the web page \"" + listed + "\" (a drop on the window renames it \"" +
                     dir.file("Other.htm") + "\").\n" + "Not renamed: the web page \"" + page +
                     "\" (a drop on the window renames it \"" + dir.file("Song_ Lyrics.htm") + "\").\n" +
                     "These files were not added:\n" + pipeWav + ": cannot be read\n" + pipeList +
                     ": cannot be read\n" + pipeOgg + ": cannot be read\n");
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
      {{"--help"}, 0, "--image DIR PATH...", ""},
      {{"--image"}, 2, "", "Usage: scorch"},
      {{"--image", "/tmp"}, 2, "", "Usage: scorch"},
      {{"--image", "/tmp", "--burn", "x.wav"}, 2, "", "Usage: scorch"},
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
