// The disc image the command line writes (`scorch --image DIR`), held against the burn's
// own TOC file of the same list: its NAME.bin is byte for byte the audio cdrdao would lay
// out from that TOC, and cdrdao reads NAME.toc and NAME.cue, and cuetools NAME.cue, as the
// same tracks, to the frame. Dropping NAME.cue back on Scorch gives the same track list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/discaudio.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFrame = 588;

// What cdrdao show-toc says of each track: its pregap, index 1, end, ISRC (blocks).
struct ShownTrack {
  int pregap = 0;
  int start = 0;
  int end = 0;
  std::string isrc;
  bool operator==(const ShownTrack&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownTrack& t) {
  return out << "{pregap " << t.pregap << ", start " << t.start << ", end " << t.end << ", isrc " << t.isrc << "}";
}

struct Shown {
  std::vector<ShownTrack> tracks;
  std::string catalog;
  std::string output;
};

// `cdrdao show-toc FILE` run in `folder` (a TOC file names the image relative to it).
Shown showToc(const std::string& folder, const std::string& file) {
  Shown shown;
  test::run({"env", "-C", folder, "cdrdao", "show-toc", file}, &shown.output);
  std::istringstream lines(shown.output);
  const auto blocks = [](const std::string& line) {
    const std::size_t open = line.find('(');
    return open == std::string::npos ? 0 : std::atoi(line.c_str() + open + 1);
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 16, "CATALOG NUMBER: ") == 0) shown.catalog = line.substr(16);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string word = line.substr(first, line.find_first_of(" (", first) - first);
    if (line.compare(0, 6, "TRACK ") == 0) shown.tracks.emplace_back();
    if (shown.tracks.empty()) continue;
    ShownTrack& t = shown.tracks.back();
    if (word == "PREGAP") t.pregap = blocks(line);
    if (word == "START") t.start = blocks(line);
    if (word == "END" || word == "END*") t.end = blocks(line);
    if (word == "ISRC") t.isrc = line.substr(first + 5);
  }
  return shown;
}

class ImageTest : public ::testing::Test {
 protected:
  ImageTest() { ::setenv("SCORCH_HOME", home.path().c_str(), 1); }
  ~ImageTest() override { ::unsetenv("SCORCH_HOME"); }

  void settings(bool gapless) {
    test::writeFile(home.file("scorch.ini"),
                    "[Scorch]\nTemp=" + home.file("tmp") + "\nGapless=" + (gapless ? "True" : "False") + "\n");
  }

  // Noise of `samples` sample frames, different in every file; a WAV, FLAC or MP3 file.
  std::string noise(const std::string& name, std::int64_t samples, const std::string& type) {
    return test::makeNoiseFile(dir.path(), name, samples, type);
  }

  // The mixed list: a gapless FLAC album cut at odd sample positions, an MP3, and a cue
  // sheet whose third track's pregap lies at the end of the file before its own and whose
  // fourth has a PREGAP of silence.
  std::vector<std::string> mixedList() {
    std::vector<std::string> paths;
    const std::vector<std::int64_t> album = {200003, 190507, 205000 + 311};
    for (std::size_t k = 0; k < album.size(); ++k)
      paths.push_back(noise("album" + std::to_string(k + 1), album[k], "flac"));
    paths.push_back(noise("single", 251001, "mp3"));
    noise("sheet-a", 450000, "wav");
    noise("sheet-b", 600000, "flac");
    const std::string sheet = dir.file("sheet.cue");
    test::writeFile(sheet,
                    "CATALOG 4006381333931\nPERFORMER \"Sheet Artist\"\nTITLE \"Sheet Album\"\n"
                    "FILE \"sheet-a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Eins\"\n    ISRC DEABC2600001\n"
                    "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Zwei\"\n    PERFORMER \"Gast\"\n"
                    "    INDEX 01 00:04:10\n  TRACK 03 AUDIO\n    TITLE \"Drei\"\n    INDEX 00 00:09:00\n"
                    "FILE \"sheet-b.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 04 AUDIO\n    TITLE \"Vier\"\n"
                    "    PREGAP 00:02:00\n    INDEX 01 00:06:00\n");
    paths.push_back(sheet);
    return paths;
  }

  // Runs `scorch --image` into `folder`; its standard output (the three paths).
  std::vector<std::string> makeImage(const std::string& folder, const std::vector<std::string>& paths,
                                     int expectedExit = 0, std::string* errors = nullptr) {
    std::vector<std::string> argv = {SCORCH_EXE, "--image", folder};
    argv.insert(argv.end(), paths.begin(), paths.end());
    std::string out, err;
    EXPECT_EQ(test::runSplit(argv, &out, &err), expectedExit) << err;
    if (errors) *errors = err;
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  test::ScratchDir home;
  test::ScratchDir dir;
  test::ScratchDir images;
};

TEST_F(ImageTest, TheImageIsWhatTheWriterWouldGetFromTheBurnsToc) {
  const std::vector<std::string> list = mixedList();
  for (const bool gapless : {true, false}) {
    SCOPED_TRACE(gapless ? "gapless" : "tracks padded");
    settings(gapless);
    const std::string folder = images.file(gapless ? "gapless" : "padded");
    fs::create_directories(folder);
    const std::vector<std::string> files = makeImage(folder, list);
    // The disc's artist and title name the image (the first file dropped gave them).
    ASSERT_EQ(files.size(), 3u);
    const std::string base = files[0].substr(0, files[0].size() - 4);
    EXPECT_EQ(files, (std::vector<std::string>{base + ".bin", base + ".cue", base + ".toc"}));
    EXPECT_EQ(folder + "/", base.substr(0, folder.size() + 1));

    // The burn's TOC file of the same list (--toc keeps the decoded files it names), rebuilt
    // as cdrdao lays it out.
    std::vector<std::string> argv = {SCORCH_EXE, "--toc"};
    argv.insert(argv.end(), list.begin(), list.end());
    std::string out;
    ASSERT_EQ(test::run(argv, &out), 0) << out;
    const test::DiscAudio disc = test::rebuildDiscAudio(home.file("scorch.toc"));
    ASSERT_EQ(disc.error, "");
    ASSERT_EQ(disc.trackBegins.size(), 8u);
    const std::string bin = test::readFile(base + ".bin");
    ASSERT_EQ(bin.size(), disc.samples.size() * 2);
    EXPECT_EQ(bin.size() % 2352, 0u);
    std::string expected(disc.samples.size() * 2, '\0');
    for (std::size_t i = 0; i < disc.samples.size(); ++i) {
      const auto s = static_cast<std::uint16_t>(disc.samples[i]);
      expected[2 * i] = static_cast<char>(s & 0xFF);
      expected[2 * i + 1] = static_cast<char>(s >> 8);
    }
    EXPECT_TRUE(bin == expected) << "NAME.bin differs from the audio of the burn's TOC";

    // cdrdao reads the image's TOC, its cue sheet and the burn's TOC as the same disc.
    const Shown burn = showToc(home.path(), home.file("scorch.toc"));
    const Shown toc = showToc(folder, fs::path(files[2]).filename().string());
    const Shown cue = showToc(folder, files[1]);
    ASSERT_EQ(burn.tracks.size(), 8u) << burn.output;
    EXPECT_EQ(toc.tracks, burn.tracks) << toc.output;
    EXPECT_EQ(cue.tracks, burn.tracks) << cue.output;
    EXPECT_EQ(toc.catalog, "4006381333931");
    EXPECT_EQ(cue.catalog, "4006381333931");
    // And the list to the frame: each track's index 1 and the pregaps.
    for (std::size_t k = 0; k < 8; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(burn.tracks[k].start * kFrame, disc.trackStarts[k]);
      EXPECT_EQ(burn.tracks[k].pregap * kFrame, disc.trackStarts[k] - disc.trackBegins[k]);
    }
    EXPECT_EQ(burn.tracks.back().end * kFrame, disc.frames());
    // The sheet's third track starts in the file before its own, its fourth after silence.
    int gaps = 0, silences = 0, isrcs = 0;
    for (const ShownTrack& t : burn.tracks) {
      gaps += t.pregap > 0;
      // Gapless, the 2 s of silence may start up to half a frame early.
      silences += t.pregap == 150 || (gapless && t.pregap == 149);
      isrcs += t.isrc == "DE ABC 26 00001";
    }
    EXPECT_EQ(gaps, 2);
    EXPECT_EQ(silences, 1);
    EXPECT_EQ(isrcs, 1);

    // The image's TOC plays NAME.bin exactly as the burn's TOC plays the decoded files.
    const fs::path was = fs::current_path();
    fs::current_path(folder);
    const test::DiscAudio fromImage = test::rebuildDiscAudio(files[2]);
    fs::current_path(was);
    ASSERT_EQ(fromImage.error, "");
    EXPECT_TRUE(fromImage.samples == disc.samples);
    EXPECT_EQ(fromImage.trackBegins, disc.trackBegins);
    EXPECT_EQ(fromImage.trackStarts, disc.trackStarts);
    // cdrdao takes both as they are, in the image's folder (the TOC file names NAME.bin
    // relative to it, so the three files can move together).
    for (const std::string& file : {files[1], fs::path(files[2]).filename().string()}) {
      std::string said;
      EXPECT_EQ(test::run({"env", "-C", folder, "cdrdao", "toc-info", file}, &said), 0) << said;
    }

    // cuetools: the track boundaries (index 1, or index 0 where there is a pregap).
    std::string breakpoints;
    ASSERT_EQ(test::run({"cuebreakpoints", "--prepend-gaps", files[1]}, &breakpoints), 0) << breakpoints;
    std::string want;
    for (std::size_t k = 1; k < 8; ++k) {
      const std::int64_t frames = disc.trackBegins[k] / kFrame;
      char text[32];
      std::snprintf(text, sizeof text, "%lld:%02lld.%02lld\n", static_cast<long long>(frames / 75 / 60),
                    static_cast<long long>(frames / 75 % 60), static_cast<long long>(frames % 75));
      want += text;
    }
    EXPECT_EQ(breakpoints, want);
    std::string printed;
    ASSERT_EQ(test::run({"cueprint", "-d", "%P|%T\\n", "-t", "%p|%t|%i\\n", files[1]}, &printed), 0) << printed;
    EXPECT_NE(printed.find("|Eins|DEABC2600001\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Gast|Zwei|\n"), std::string::npos) << printed;
  }
}

// `scorch --list` of `paths`: the disc line and, per track, its number, length, performer
// and title (the file type and source differ by nature).
std::vector<std::string> listed(const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {SCORCH_EXE, "--list"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out, err;
  EXPECT_EQ(test::runSplit(argv, &out, &err), 0) << err;
  std::vector<std::string> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    std::size_t cut = 0;
    for (int tab = 0; tab < 4 && cut != std::string::npos; ++tab) cut = line.find('\t', cut + 1);
    lines.push_back(line.compare(0, 5, "disc\t") == 0 || cut == std::string::npos ? line : line.substr(0, cut));
  }
  return lines;
}

TEST_F(ImageTest, OurOwnCueSheetGivesTheSameListAndTheSameDisc) {
  settings(true);
  const std::vector<std::string> list = mixedList();
  const std::vector<std::string> files = makeImage(images.path(), list);
  ASSERT_EQ(files.size(), 3u);
  // The same tracks with the same names. What differs is what a cue sheet says otherwise:
  // a track without a performer takes the disc's, a PREGAP of silence is audio of the image
  // now (it counted in the track's length before as well), and lengths are those of the
  // frames on the disc.
  const std::vector<std::string> before = listed(list);
  const std::vector<std::string> after = listed({files[1]});
  ASSERT_EQ(after.size(), before.size());
  const auto field = [](const std::string& line, int n) {
    std::istringstream in(line);
    std::string part;
    for (int i = 0; i <= n; ++i) std::getline(in, part, '\t');
    return part;
  };
  const auto seconds = [](const std::string& time) {
    return std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2));
  };
  EXPECT_EQ(field(after[0], 1), field(before[0], 1));
  EXPECT_EQ(field(after[0], 2), field(before[0], 2));
  for (std::size_t k = 1; k < before.size(); ++k) {
    SCOPED_TRACE(before[k]);
    EXPECT_EQ(field(after[k], 0), field(before[k], 0));
    EXPECT_EQ(field(after[k], 3), field(before[k], 3));
    const std::string performer = field(before[k], 2);
    EXPECT_EQ(field(after[k], 2), performer.empty() ? field(before[0], 1) : performer);
    EXPECT_LE(std::abs(seconds(field(after[k], 1)) - seconds(field(before[k], 1))), 1);
  }

  // Burned again from the image, the disc is the same to the sample and to the frame.
  std::vector<std::string> argv = {SCORCH_EXE, "--toc"};
  argv.insert(argv.end(), list.begin(), list.end());
  ASSERT_EQ(test::run(argv), 0);
  const test::DiscAudio original = test::rebuildDiscAudio(home.file("scorch.toc"));
  ASSERT_EQ(original.error, "");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", files[1]}, &out), 0) << out;
  const test::DiscAudio again = test::rebuildDiscAudio(home.file("scorch.toc"));
  ASSERT_EQ(again.error, "");
  EXPECT_TRUE(again.samples == original.samples);
  EXPECT_EQ(again.trackBegins, original.trackBegins);
  EXPECT_EQ(again.trackStarts, original.trackStarts);
}

TEST_F(ImageTest, AHiddenFirstTrackIsTheImagesFirstPregap) {
  settings(true);
  noise("hidden", 130001, "flac");
  noise("album", 500000, "flac");
  const std::string sheet = dir.file("hidden.cue");
  test::writeFile(sheet,
                  "PERFORMER \"Hidden\"\nTITLE \"Album\"\nFILE \"hidden.flac\" WAVE\n  TRACK 01 AUDIO\n"
                  "    INDEX 00 00:00:00\nFILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                  "    INDEX 01 00:05:00\n");
  const std::vector<std::string> files = makeImage(images.path(), {sheet});
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1], images.file("Hidden - Album.cue"));
  const std::string cue = test::readFile(files[1]);
  EXPECT_NE(cue.find("FILE \"Hidden - Album.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"), std::string::npos) << cue;
  // Index 1 on the frame at or before the album's first sample.
  EXPECT_NE(cue.find("    INDEX 00 00:00:00\r\n    INDEX 01 00:02:71\r\n"), std::string::npos) << cue;
  EXPECT_EQ(130001 / kFrame, 2 * 75 + 71);
  const Shown fromCue = showToc(images.path(), files[1]);
  const Shown fromToc = showToc(images.path(), fs::path(files[2]).filename().string());
  ASSERT_EQ(fromCue.tracks.size(), 2u) << fromCue.output;
  EXPECT_EQ(fromCue.tracks[0].pregap, 221);
  EXPECT_EQ(fromToc.tracks, fromCue.tracks) << fromToc.output;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", sheet}), 0);
  const test::DiscAudio disc = test::rebuildDiscAudio(home.file("scorch.toc"));
  EXPECT_EQ(test::readFile(files[0]).size(), disc.samples.size() * 2);
}

TEST_F(ImageTest, FilesOfTheImagesNamesAreNeverReplaced) {
  settings(true);
  const std::string song = noise("Song", 44100 * 5, "wav");
  // A WAV file names no disc: the image gets the name of an unnamed one, and a cue sheet of
  // that name is there already.
  test::writeFile(images.file("Audio CD.cue"), "mine");
  std::string errors;
  EXPECT_TRUE(makeImage(images.path(), {song}, 1, &errors).empty());
  EXPECT_NE(errors.find("exist already"), std::string::npos) << errors;
  EXPECT_NE(errors.find(images.file("Audio CD.cue")), std::string::npos) << errors;
  EXPECT_EQ(test::readFile(images.file("Audio CD.cue")), "mine");
  EXPECT_FALSE(fs::exists(images.file("Audio CD.bin")));
  // A folder that is not there is told as such.
  makeImage(images.file("nowhere"), {song}, 1, &errors);
  EXPECT_NE(errors.find("does not exist"), std::string::npos) << errors;
}

}  // namespace
}  // namespace scorch
