// The command-line burn as a process among others, run as the real program: two Scorches
// sharing one temporary folder, signals during the decoding, the conversion and the write,
// a Scorch killed outright, and sleep held off through a stand-in logind on a private bus.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/eventloop.h"
#include "tests/core/scorchprocess.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

using test::firstLine;
using test::processRuns;
using test::Scorch;
using test::waitFor;

class BurnLifecycleTest : public ::testing::Test {
 protected:
  BurnLifecycleTest() {
    test::ensureCoreApplication();
    fs::create_directories(temp());
    setUpHome(home);
  }

  void setUpHome(const test::ScratchDir& dir, const std::string& extra = "") const {
    test::writeFile(dir.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + temp() + "\n" + extra);
    test::installFakeCdrdao(dir.path());
    test::installWavegain(dir.path());
  }

  std::string temp() const { return files.file("tmp") + "/"; }

  // The job folders in the shared temporary folder.
  std::vector<std::string> jobFolders() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(temp()), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every file under the temporary folder, at any depth.
  std::vector<std::string> filesUnderTemp() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(temp()), ec))
      names.push_back(e.path().lexically_relative(temp()).string());
    return names;
  }

  QProcessEnvironment environment(const test::ScratchDir& dir) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCORCH_HOME", QString::fromStdString(dir.path()));
    env.insert("FAKE_CDRDAO_LOG", QString::fromStdString(dir.file("cdrdao.log")));
    env.insert("FAKE_CDRDAO_PID_FILE", QString::fromStdString(dir.file("cdrdao.pid")));
    return env;
  }

  // A tone of `seconds` as FLAC at `path`.
  void flac(const std::string& path, double seconds, int frequency = 440) const {
    const std::string wav = path + ".source.wav";
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", std::to_string(seconds),
                         "sine", std::to_string(frequency)}),
              0);
    ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", path, wav}), 0);
    fs::remove(wav);
  }

  // A decoder that writes half a file, starts a helper and never ends.
  std::string hangingDecoder() const {
    const std::string path = files.file("hangdec");
    test::writeFile(path, "#!/bin/sh\necho partial > \"$2\"\nsleep 300 &\necho $! > \"" + files.file("helper.pid") +
                              "\"\necho $$ > \"" + files.file("decoder.pid") + "\"\nwait\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  test::ScratchDir files;
  test::ScratchDir home;
};

TEST_F(BurnLifecycleTest, TwoScorchesSharingTheTempFolderKeepToTheirOwnFiles) {
  // Two sources with one name and different audio. The first is being written while the
  // second, with ReplayGain on, decodes its own: neither touches the other's files.
  fs::create_directories(files.file("a"));
  fs::create_directories(files.file("b"));
  flac(files.file("a") + "/song.flac", 4.5, 440);
  flac(files.file("b") + "/song.flac", 6, 660);
  test::ScratchDir other;
  setUpHome(other, "[Pre-Processing]\nReplayGain=True\n");

  QProcessEnvironment env = environment(home);
  env.insert("FAKE_CDRDAO_WRITE_SECONDS", "4");
  Scorch first({SCORCH_EXE, "--burn", "--simulate", files.file("a") + "/song.flac"}, env);
  ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("cdrdao.pid")) || !first.running(); })) << first.output();
  ASSERT_TRUE(first.running()) << first.output();

  Scorch second({SCORCH_EXE, "--toc", files.file("b") + "/song.flac"}, environment(other));
  ASSERT_EQ(second.wait(), 0) << second.output();
  ASSERT_EQ(first.wait(), 0) << first.output();
  EXPECT_TRUE(first.said("Simulation finished successfully.")) << first.output();

  // The files the written TOC named were there to the end of the write (the stand-in
  // checks), and they lay in a folder of the first run's own.
  const std::string tocB = test::readFile(other.file("scorch.toc"));
  const std::string folderB = tocB.substr(tocB.find(temp() + "scorch-"), temp().size() + 14);
  EXPECT_EQ(test::readFile(home.file("scorch.toc")).find(folderB), std::string::npos);
  // The --burn folder went with its run; the --toc folder stays, as its TOC file needs it.
  EXPECT_EQ(jobFolders(), std::vector<std::string>{folderB.substr(temp().size(), 13)});

  // Two TOC files of sources with one name, made one after the other: each plays its own.
  Scorch again({SCORCH_EXE, "--toc", files.file("a") + "/song.flac"}, environment(home));
  ASSERT_EQ(again.wait(), 0) << again.output();
  const test::TocReading a = test::readBackToc(home.file("scorch.toc"));
  const test::TocReading b = test::readBackToc(other.file("scorch.toc"));
  ASSERT_EQ(a.tracks.size(), 1u) << a.messages;
  ASSERT_EQ(b.tracks.size(), 1u) << b.messages;
  EXPECT_EQ(a.tracks[0].length(), 338);  // 4.5 s in CD frames, the last one filled up
  EXPECT_EQ(b.tracks[0].length(), 450);  // 6 s
}

TEST_F(BurnLifecycleTest, ASignalDuringTheDecodingCancelsAndLeavesNothing) {
  struct Case {
    int signal;
    int status;
  };
  for (const Case c : {Case{SIGTERM, 143}, Case{SIGINT, 130}, Case{SIGHUP, 129}}) {
    fs::remove(files.file("decoder.pid"));
    fs::remove(files.file("helper.pid"));
    setUpHome(home, "Flac=" + hangingDecoder() + " %s %d\n");
    flac(files.file("x.flac"), 4.5);
    Scorch scorch({SCORCH_EXE, "--burn", files.file("x.flac"), files.file("x.flac")}, environment(home));
    ASSERT_TRUE(waitFor([&] {
      return (fs::exists(files.file("decoder.pid")) && fs::exists(files.file("helper.pid"))) || !scorch.running();
    })) << scorch.output();
    scorch.signal(c.signal);
    EXPECT_EQ(scorch.wait(), c.status) << scorch.output();
    EXPECT_TRUE(scorch.said("Cancelled: the files begun are removed.")) << scorch.output();
    // The decoder and what it started are gone, and so is the job folder.
    EXPECT_TRUE(waitFor([&] { return !processRuns(firstLine(files.file("decoder.pid"))); }, 5000));
    EXPECT_TRUE(waitFor([&] { return !processRuns(firstLine(files.file("helper.pid"))); }, 5000));
    EXPECT_EQ(filesUnderTemp(), std::vector<std::string>{}) << c.signal;
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log"))) EXPECT_NE(call.front(), "write");
  }
}

TEST_F(BurnLifecycleTest, ASignalDuringTheConversionLeavesNoTemporaryFile) {
  // Two minutes of 96 kHz audio take a while to make CD audio; the signal comes once the
  // conversion's temporary file is there.
  const std::string big = files.file("big.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "96000", "-c", "2", "-b", "24", "-e", "signed-integer", big, "synth",
                       "120", "sine", "300"}),
            0);
  Scorch scorch({SCORCH_EXE, "--burn", big}, environment(home));
  const auto converting = [&] {
    for (const std::string& name : filesUnderTemp())
      if (name.find(".tmp-") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(waitFor([&] { return converting() || !scorch.running(); })) << scorch.output();
  ASSERT_TRUE(scorch.running()) << "the conversion ended before it was caught\n" << scorch.output();
  scorch.signal(SIGINT);
  EXPECT_EQ(scorch.wait(), 130) << scorch.output();
  EXPECT_EQ(filesUnderTemp(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(big));
}

TEST_F(BurnLifecycleTest, AWriteGoesOnAfterOneSignalAndStopsInOrderAfterTwo) {
  flac(files.file("x.flac"), 4.5);
  QProcessEnvironment env = environment(home);
  env.insert("FAKE_CDRDAO_WRITE_SECONDS", "60");
  Scorch scorch({SCORCH_EXE, "--burn", files.file("x.flac")}, env);
  ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("cdrdao.pid")) || !scorch.running(); })) << scorch.output();
  const std::string cdrdao = firstLine(home.file("cdrdao.pid"));
  scorch.signal(SIGTERM);
  ASSERT_TRUE(waitFor([&] { return scorch.said("Scorch quits when the write has ended.") || !scorch.running(); }))
      << scorch.output();
  // The write goes on.
  QElapsedTimer waited;
  waited.start();
  waitFor([&] { return waited.elapsed() > 1000; });
  EXPECT_TRUE(scorch.running());
  EXPECT_TRUE(processRuns(cdrdao));

  scorch.signal(SIGTERM);
  EXPECT_EQ(scorch.wait(), 143) << scorch.output();
  EXPECT_TRUE(scorch.said("WARNING: Writing/simulation/read-test aborted on user request.")) << scorch.output();
  EXPECT_TRUE(scorch.said("ERROR: Writing failed.")) << scorch.output();
  EXPECT_FALSE(processRuns(cdrdao));
  EXPECT_EQ(filesUnderTemp(), std::vector<std::string>{});
}

TEST_F(BurnLifecycleTest, AfterOneSignalTheWriteEndsAndScorchQuitsWithItsStatus) {
  flac(files.file("x.flac"), 4.5);
  QProcessEnvironment env = environment(home);
  env.insert("FAKE_CDRDAO_WRITE_SECONDS", "3");
  Scorch scorch({SCORCH_EXE, "--burn", files.file("x.flac")}, env);
  ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("cdrdao.pid")) || !scorch.running(); })) << scorch.output();
  scorch.signal(SIGINT);
  EXPECT_EQ(scorch.wait(), 0) << scorch.output();
  EXPECT_TRUE(scorch.said("Scorch quits when the write has ended.")) << scorch.output();
  EXPECT_TRUE(scorch.said("Writing finished successfully.")) << scorch.output();
  EXPECT_EQ(filesUnderTemp(), std::vector<std::string>{});
}

TEST_F(BurnLifecycleTest, AKilledScorchTakesItsWriteDownInOrderAndItsFolderGoesAtTheNextStart) {
  flac(files.file("x.flac"), 4.5);
  QProcessEnvironment env = environment(home);
  env.insert("FAKE_CDRDAO_WRITE_SECONDS", "60");
  {
    Scorch scorch({SCORCH_EXE, "--burn", files.file("x.flac")}, env);
    ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("cdrdao.pid")) || !scorch.running(); })) << scorch.output();
    const std::string cdrdao = firstLine(home.file("cdrdao.pid"));
    scorch.signal(SIGKILL);
    EXPECT_EQ(scorch.wait(), -2);
    // cdrdao is told (SIGTERM) and ends in order rather than writing on unwatched.
    EXPECT_TRUE(waitFor([&] { return !processRuns(cdrdao); }, 10000));
  }
  ASSERT_EQ(jobFolders().size(), 1u);  // left behind by the killed run
  const std::string left = temp() + jobFolders()[0];
  EXPECT_TRUE(fs::exists(left + "/01_x.wav"));
  Scorch next({SCORCH_EXE, "--toc", files.file("x.flac")}, environment(home));
  ASSERT_EQ(next.wait(), 0) << next.output();
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(jobFolders().size(), 1u);  // the one --toc keeps
}

TEST_F(BurnLifecycleTest, SleepAndShutdownAreHeldOffFromTheStartToTheEndOfTheBurn) {
  // A private bus stands in for the system bus, and a stand-in logind answers on it.
  QProcess bus;
  bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(bus.waitForReadyRead(10000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
  busEnv.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
  const std::string log = files.file("logind.log");
  QProcess logind;
  logind.setProcessEnvironment(busEnv);
  logind.setProcessChannelMode(QProcess::ForwardedChannels);
  logind.start(QString::fromStdString(std::string(SCORCH_SOURCE_DIR) + "/tests/support/fake-logind"),
               {QString::fromStdString(log)});
  ASSERT_TRUE(logind.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return test::readFile(log).find("ready") != std::string::npos; }, 20000));

  flac(files.file("x.flac"), 4.5);
  QProcessEnvironment env = environment(home);
  env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
  env.insert("FAKE_CDRDAO_WRITE_SECONDS", "2");
  Scorch scorch({SCORCH_EXE, "--burn", files.file("x.flac")}, env);
  ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("cdrdao.pid")) || !scorch.running(); })) << scorch.output();
  // Held while cdrdao writes, named as logind shows it to a user who tries to shut down.
  EXPECT_EQ(test::readFile(log), "ready\ninhibit sleep:shutdown|Scorch|Writing an audio CD|block\n");
  EXPECT_EQ(scorch.wait(), 0) << scorch.output();
  // Let go of with the end of the burn.
  EXPECT_TRUE(waitFor([&] { return test::readFile(log).find("released") != std::string::npos; }, 10000))
      << test::readFile(log);

  logind.kill();
  logind.waitForFinished();
  bus.kill();
  bus.waitForFinished();
}

}  // namespace
}  // namespace scorch
