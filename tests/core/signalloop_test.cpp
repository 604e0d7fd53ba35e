// Signals at random moments of every stage of the real program's burns without a window: a
// burn, a burn with ReplayGain, a disc image and a cue sheet with a hidden first track, each
// signalled while the disc is checked, while it decodes, converts or gains, while it writes
// or makes the image, or just after. Every run must leave the sources as they were, no tool
// running, no file of the run behind, and an exit status and a last word that tell the truth.
//
// The runs are seeded: SCORCH_SIGNAL_RUNS sets how many (8 by default, so the suite stays
// quick; run it with 60 or more by hand), SCORCH_SIGNAL_SEED the seed (a failure names the
// run, which that seed and count repeat).
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/core/eventloop.h"
#include "tests/core/scorchprocess.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

using test::Scorch;
using test::waitFor;

int fromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

enum class Scenario { Burn, BurnWithReplayGain, Image, HiddenTrack };
const char* nameOf(Scenario s) {
  switch (s) {
    case Scenario::Burn: return "burn";
    case Scenario::BurnWithReplayGain: return "burn with ReplayGain";
    case Scenario::Image: return "image";
    case Scenario::HiddenTrack: return "hidden-track sheet";
  }
  return "";
}

// Where a run is when its signal comes, told by the marks its tools leave.
enum class Moment { Check, Decode, AfterDecode, Gain, Write, Any };
const char* nameOf(Moment m) {
  switch (m) {
    case Moment::Check: return "check";
    case Moment::Decode: return "decode";
    case Moment::AfterDecode: return "after the decode";
    case Moment::Gain: return "ReplayGain";
    case Moment::Write: return "write";
    case Moment::Any: return "any moment";
  }
  return "";
}

class SignalLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureCoreApplication();
    sources = new test::ScratchDir;
    // A tone as a WAV file, and as FLAC when `flac` names a file for it.
    const auto tone = [](const std::string& wav, double seconds, int frequency, const std::string& flac = "") {
      ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                           std::to_string(seconds), "sine", std::to_string(frequency)}),
                0);
      if (flac.empty()) return;
      ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", flac, wav}), 0);
      fs::remove(wav);
    };
    tone(sources->file("a.wav"), 4.5, 440, sources->file("a.flac"));
    tone(sources->file("b.wav"), 5, 550);
    tone(sources->file("hidden.wav"), 3, 330, sources->file("hidden.flac"));
    tone(sources->file("album.wav"), 9, 660, sources->file("album.flac"));
    test::writeFile(sources->file("sheet.cue"),
                    "FILE \"hidden.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                    "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:30\n");
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }

  SignalLoopTest() {
    for (const char* folder : {"home", "tmp", "images", "marks"}) fs::create_directories(root.file(folder));
    test::installFakeCdrdao(home());
    // The decoder leaves a mark as it begins and one once its file is written.
    const std::string decoder = home() + "/markdec";
    test::writeFile(decoder, "#!/bin/sh\ntouch \"" + marks() +
                                 "/decode.$$\"\nsleep 0.3\nflac -s -d -f -o \"$2\" \"$1\" && touch \"" + marks() +
                                 "/decoded\"\n");
    fs::permissions(decoder, fs::perms::owner_all);
    const std::string gain = home() + "/wavegain";
    test::writeFile(gain, "#!/bin/sh\ntouch \"" + marks() + "/gain\"\nsleep 0.3\nexec \"" + std::string(WAVEGAIN_EXE) +
                              "\" \"$@\"\n");
    fs::permissions(gain, fs::perms::owner_all);
    for (const char* name : {"a.flac", "b.wav", "hidden.flac", "album.flac", "sheet.cue"})
      before.push_back(test::readFile(sources->file(name)));
  }

  std::string home() const { return root.file("home"); }
  std::string temp() const { return root.file("tmp"); }
  std::string images() const { return root.file("images"); }
  std::string marks() const { return root.file("marks"); }

  void settings(bool replayGain) const {
    test::writeFile(home() + "/scorch.ini", "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + temp() +
                                                "/\nFlac=" + home() + "/markdec %s %d\nDecodeJobs=2\n" +
                                                (replayGain ? "[Pre-Processing]\nReplayGain=True\n" : ""));
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCORCH_HOME", QString::fromStdString(home()));
    env.insert("FAKE_CDRDAO_DISKINFO_SECONDS", "0.5");
    env.insert("FAKE_CDRDAO_DISKINFO_PID_FILE", QString::fromStdString(marks() + "/check"));
    env.insert("FAKE_CDRDAO_WRITE_SECONDS", "1");
    env.insert("FAKE_CDRDAO_PID_FILE", QString::fromStdString(marks() + "/write"));
    return env;
  }

  // The names in a folder (at any depth), never failing while tools come and go.
  static std::vector<std::string> namesIn(const std::string& folder, bool deep = true) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      names.push_back(it->path().lexically_relative(folder).string());
      if (!deep) it.disable_recursion_pending();
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool marked(Moment moment) const {
    std::error_code ec;
    switch (moment) {
      case Moment::Check: return fs::exists(marks() + "/check", ec);
      case Moment::AfterDecode: return fs::exists(marks() + "/decoded", ec);
      case Moment::Gain: return fs::exists(marks() + "/gain", ec);
      case Moment::Write: return fs::exists(marks() + "/write", ec);
      case Moment::Any: return true;
      case Moment::Decode:
        for (const std::string& name : namesIn(marks(), false))
          if (name.rfind("decode.", 0) == 0) return true;
        return false;
    }
    return false;
  }

  static test::ScratchDir* sources;
  test::ScratchDir root;
  std::vector<std::string> before;
};

test::ScratchDir* SignalLoopTest::sources = nullptr;

TEST_F(SignalLoopTest, SignalsAtRandomMomentsLeaveNothingBehindAndTellTheTruth) {
  const int runs = fromEnvironment("SCORCH_SIGNAL_RUNS", 8);
  const auto seed = static_cast<unsigned>(fromEnvironment("SCORCH_SIGNAL_SEED", 20251218));
  std::mt19937 random(seed);
  const int kinds[] = {SIGINT, SIGTERM, SIGHUP};
  int cancelled = 0, finished = 0, tooLate = 0, writesStopped = 0;
  for (int run = 0; run < runs; ++run) {
    const auto scenario = static_cast<Scenario>(run % 4);
    std::vector<Moment> moments = {Moment::Decode, Moment::AfterDecode, Moment::Any};
    if (scenario != Scenario::Image) moments.insert(moments.end(), {Moment::Check, Moment::Write});
    if (scenario == Scenario::BurnWithReplayGain) moments.push_back(Moment::Gain);
    const Moment moment = moments[random() % moments.size()];
    const int delayMs = static_cast<int>(random() % 300);
    const int first = kinds[random() % 3];
    const bool twice = random() % 3 == 0;
    const int second = kinds[random() % 3];
    const int secondDelayMs = static_cast<int>(random() % 400);
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed) + ": " + nameOf(scenario) +
                 ", signal " + std::to_string(first) + " at " + nameOf(moment) + " + " + std::to_string(delayMs) +
                 " ms" +
                 (twice ? ", then " + std::to_string(second) + " after " + std::to_string(secondDelayMs) + " ms"
                        : std::string()));
    std::error_code ec;
    fs::remove_all(marks(), ec);
    fs::create_directories(marks(), ec);
    fs::remove_all(images(), ec);
    fs::create_directories(images(), ec);
    settings(scenario == Scenario::BurnWithReplayGain);

    std::vector<std::string> args = {SCORCH_EXE};
    switch (scenario) {
      case Scenario::Burn:
      case Scenario::BurnWithReplayGain:
        args.insert(args.end(), {"--burn", sources->file("a.flac"), sources->file("b.wav"), sources->file("a.flac")});
        break;
      case Scenario::Image:
        args.insert(args.end(), {"--image", images(), sources->file("a.flac"), sources->file("b.wav")});
        break;
      case Scenario::HiddenTrack: args.insert(args.end(), {"--burn", sources->file("sheet.cue")}); break;
    }
    Scorch scorch(args, environment());
    // From the moment the program answers signals itself (before that the system's default
    // action ends it, as it ends any program that has just been started).
    waitFor([&] { return scorch.catches(first) || !scorch.running(); });
    waitFor([&] { return marked(moment) || !scorch.running(); });
    waitFor([] { return false; }, delayMs);
    scorch.signal(first);
    if (twice) {
      waitFor([] { return false; }, secondDelayMs);
      scorch.signal(second);
    }
    const int status = scorch.wait();
    const std::string& out = scorch.output();
    SCOPED_TRACE(out);

    // An exit status and a last word that tell the truth.
    const bool saidCancelled = out.find("Cancelled: the files begun are removed.") != std::string::npos;
    const bool writeStopped = out.find("aborted on user request") != std::string::npos;
    const bool wrote = out.find("Writing finished successfully.") != std::string::npos;
    const bool imaged = scenario == Scenario::Image && out.find(images() + "/Audio CD.cue\n") != std::string::npos;
    if (status == 0) {
      ++finished;
      EXPECT_TRUE(scenario == Scenario::Image ? imaged : wrote);
      EXPECT_FALSE(saidCancelled);
      tooLate += out.find("The cancel came too late") != std::string::npos;
    } else {
      EXPECT_TRUE(status == 128 + first || (twice && status == 128 + second)) << status;
      EXPECT_TRUE(saidCancelled || writeStopped);
      EXPECT_FALSE(wrote || imaged);
      ++(saidCancelled ? cancelled : writesStopped);
    }
    // The image is there whole, or nothing of it is.
    const std::vector<std::string> image = namesIn(images());
    if (status == 0 && scenario == Scenario::Image)
      EXPECT_EQ(image, (std::vector<std::string>{"Audio CD.bin", "Audio CD.cue", "Audio CD.toc"}));
    else
      EXPECT_EQ(image, std::vector<std::string>{});
    // No tool still running, no job folder or temporary file left, the sources untouched.
    EXPECT_TRUE(waitFor([&] { return test::processesNaming(root.path()).empty(); }, 10000))
        << ::testing::PrintToString(test::processesNaming(root.path()));
    EXPECT_EQ(namesIn(temp()), std::vector<std::string>{});
    int k = 0;
    for (const char* name : {"a.flac", "b.wav", "hidden.flac", "album.flac", "sheet.cue"})
      EXPECT_TRUE(test::readFile(sources->file(name)) == before[static_cast<std::size_t>(k++)]) << name;
    if (HasFailure()) break;
  }
  std::cout << "[ signals  ] " << runs << " runs (seed " << seed << "): " << finished << " ended as they began ("
            << tooLate << " of them with a cancel that came too late), " << cancelled << " cancelled, " << writesStopped
            << " writes stopped in order\n";
}

}  // namespace
}  // namespace scorch
