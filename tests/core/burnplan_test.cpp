// The burn plan as the real program runs it without a window (`--burn`, `--toc`,
// `--image`): what is checked before anything is decoded, signals while the disc is being
// checked and while a hidden track decodes, disc images that never replace a file or write
// through a link (also when two Scorches make the same image, or the disk fills up), a
// source changed under a running burn, settings outside their lists, and the job folders
// that repeated `--toc` runs keep.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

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

class BurnPlanTest : public ::testing::Test {
 protected:
  BurnPlanTest() {
    test::ensureCoreApplication();
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    ::setenv("FAKE_CDRDAO_LOG", home.file("cdrdao.log").c_str(), 1);
    fs::create_directories(temp());
    fs::create_directories(images());
    setUp();
  }
  ~BurnPlanTest() override {
    ::unsetenv("SCORCH_HOME");
    ::unsetenv("FAKE_CDRDAO_LOG");
  }

  void setUp(const std::string& extra = "") const {
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nSpeed=24\nTemp=" + temp() + "\n" + extra);
    test::installFakeCdrdao(home.path());
    test::installWavegain(home.path());
  }

  std::string temp() const { return files.file("tmp") + "/"; }
  std::string images() const { return files.file("images"); }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCORCH_HOME", QString::fromStdString(home.path()));
    env.insert("FAKE_CDRDAO_LOG", QString::fromStdString(home.file("cdrdao.log")));
    env.insert("FAKE_CDRDAO_PID_FILE", QString::fromStdString(home.file("cdrdao.pid")));
    env.insert("FAKE_CDRDAO_DISKINFO_PID_FILE", QString::fromStdString(home.file("diskinfo.pid")));
    return env;
  }

  // A tone of `seconds` at `path`: FLAC, or a WAV file when the name ends in ".wav".
  void tone(const std::string& path, double seconds, int frequency = 440) const {
    const bool wav = path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    const std::string out = wav ? path : path + ".source.wav";
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", out, "synth", std::to_string(seconds),
                         "sine", std::to_string(frequency)}),
              0);
    if (wav) return;
    ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", path, out}), 0);
    fs::remove(out);
  }

  // A decoder script in the program folder: `body` runs before flac decodes "$1" into "$2".
  std::string decoder(const std::string& name, const std::string& body) const {
    const std::string path = home.file(name);
    test::writeFile(path, "#!/bin/sh\n" + body + "\nexec flac -s -d -f -o \"$2\" \"$1\"\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Every file under a folder, at any depth.
  static std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(folder), ec))
      names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  bool wrote() const {
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log")))
      if (!call.empty() && (call.front() == "write" || call.front() == "simulate")) return true;
    return false;
  }

  test::ScratchDir files;
  test::ScratchDir home;
};

// A drive takes seconds to tell what disc it holds: a signal meanwhile cancels the burn as
// it would during the decoding, and stops disk-info.
TEST_F(BurnPlanTest, ASignalWhileTheDiscIsCheckedCancelsTheBurn) {
  tone(files.file("a.flac"), 4.5);
  QProcessEnvironment env = environment();
  env.insert("FAKE_CDRDAO_DISKINFO_SECONDS", "30");
  for (const int sig : {SIGTERM, SIGINT}) {
    fs::remove(home.file("diskinfo.pid"));
    Scorch scorch({SCORCH_EXE, "--burn", files.file("a.flac")}, env);
    ASSERT_TRUE(waitFor([&] { return fs::exists(home.file("diskinfo.pid")) || !scorch.running(); })) << scorch.output();
    ASSERT_TRUE(waitFor([&] { return !firstLine(home.file("diskinfo.pid")).empty(); }));
    const std::string diskInfo = firstLine(home.file("diskinfo.pid"));
    scorch.signal(sig);
    // A signal once the burn is cancelled (while Scorch ends) changes nothing.
    waitFor([&] { return scorch.said("Cancelled: the files begun are removed.") || !scorch.running(); });
    scorch.signal(sig);
    EXPECT_EQ(scorch.wait(), 128 + sig) << scorch.output();
    EXPECT_TRUE(scorch.said("Cancelled: the files begun are removed.")) << scorch.output();
    EXPECT_TRUE(waitFor([&] { return !processRuns(diskInfo); }, 5000));
    EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
    EXPECT_FALSE(wrote());
  }
}

// A cue sheet whose hidden first track lies in a file of its own: its decoder is stopped by
// a signal like any other, and nothing is written.
TEST_F(BurnPlanTest, ASignalStopsTheDecoderOfAHiddenTrack) {
  tone(files.file("hidden.flac"), 3);
  tone(files.file("album.flac"), 10);
  test::writeFile(files.file("sheet.cue"),
                  "FILE \"hidden.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                  "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  const std::string slow =
      decoder("slowdec", "case \"$1\" in *hidden.flac) echo $$ > \"" + home.file("hidden.pid") + "\"; sleep 20;; esac");
  setUp("Flac=" + slow + " %s %d\n");
  Scorch scorch({SCORCH_EXE, "--burn", files.file("sheet.cue")}, environment());
  ASSERT_TRUE(waitFor([&] { return !firstLine(home.file("hidden.pid")).empty() || !scorch.running(); }))
      << scorch.output();
  const std::string hidden = firstLine(home.file("hidden.pid"));
  scorch.signal(SIGINT);
  EXPECT_EQ(scorch.wait(10000), 130) << scorch.output();
  EXPECT_TRUE(scorch.said("Cancelled: the files begun are removed.")) << scorch.output();
  EXPECT_FALSE(processRuns(hidden));
  EXPECT_FALSE(wrote());
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// Files of the image's names that appear while it is made (a cue sheet of the user's, a
// link to a file elsewhere) are never replaced or written through.
TEST_F(BurnPlanTest, AnImageNeverReplacesAFileNorWritesThroughALink) {
  tone(files.file("a.flac"), 4.5);
  const std::string cue = images() + "/Audio CD.cue";
  const std::string bin = images() + "/Audio CD.bin";
  const std::string elsewhere = files.file("elsewhere.bin");
  test::writeFile(elsewhere, "");
  // The files appear while the track decodes.
  const std::string planting =
      decoder("plantdec", "printf 'mine' > \"" + cue + "\"\nln -s \"" + elsewhere + "\" \"" + bin + "\"");
  setUp("Flac=" + planting + " %s %d\n");
  Scorch scorch({SCORCH_EXE, "--image", images(), files.file("a.flac")}, environment());
  EXPECT_EQ(scorch.wait(), 1) << scorch.output();
  EXPECT_TRUE(scorch.said("exist already")) << scorch.output();
  EXPECT_TRUE(scorch.said(cue)) << scorch.output();
  EXPECT_EQ(test::readFile(cue), "mine");
  EXPECT_TRUE(fs::is_symlink(bin));
  EXPECT_EQ(fs::file_size(elsewhere), 0u);
  // Nothing else of the run is left: no TOC file of the image, no temporary file.
  EXPECT_EQ(filesUnder(images()), (std::vector<std::string>{"Audio CD.bin", "Audio CD.cue"}));
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// Two Scorches making the image of the same name in one folder at the same time: one makes
// it, the other says the files exist; never do both say they wrote it.
TEST_F(BurnPlanTest, TwoImagesOfOneNameNeverBothSucceed) {
  tone(files.file("a.flac"), 4.5);
  tone(files.file("b.flac"), 6, 660);
  // Both decoders wait for each other, so both images are made at the same moment.
  const std::string together =
      decoder("meetdec", "touch \"$1.started\"\nwhile [ ! -e \"" + files.file("a.flac") + ".started\" ] || [ ! -e \"" +
                             files.file("b.flac") + ".started\" ]; do sleep 0.05; done");
  setUp("Flac=" + together + " %s %d\n");
  // Same artist and title: the same name.
  Scorch first({SCORCH_EXE, "--image", images(), files.file("a.flac")}, environment());
  Scorch second({SCORCH_EXE, "--image", images(), files.file("b.flac")}, environment());
  const int a = first.wait();
  const int b = second.wait();
  EXPECT_EQ(std::min(a, b), 0) << first.output() << "\n---\n" << second.output();
  EXPECT_EQ(std::max(a, b), 1) << first.output() << "\n---\n" << second.output();
  Scorch& loser = a == 1 ? first : second;
  EXPECT_TRUE(loser.said("exist already")) << loser.output();
  EXPECT_EQ(filesUnder(images()), (std::vector<std::string>{"Audio CD.bin", "Audio CD.cue", "Audio CD.toc"}));
  // The image is the winner's, whole: 4.5 s or 6 s of audio.
  const std::uintmax_t size = fs::file_size(images() + "/Audio CD.bin");
  EXPECT_EQ(size, (a == 0 ? 338u : 450u) * 2352) << size;
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// A temporary folder and an image folder of their own sizes: tmpfs mounted in a mount
// namespace of the command's own (`unshare -rm`).
bool smallFoldersAvailable() { return test::run({"unshare", "-rm", "true"}) == 0; }

// The image's folder fills up while the cue sheet is written: nothing of the image is left,
// and the next image of that name is not blocked by it.
TEST_F(BurnPlanTest, AnImageThatFindsTheDiskFullLeavesNothing) {
  if (!smallFoldersAvailable()) GTEST_SKIP() << "no mount namespaces here";
  tone(files.file("a.flac"), 4.5);
  // 4.5 s take 338 frames of 2352 bytes in the image. Once the decoder has run (after the
  // checks), another program has left the image's folder just the room for them, in pages
  // of 4 KiB; the second run finds the folder as the first one left it.
  const std::uint64_t binPages = (338u * 2352 + 4095) / 4096;
  const std::string filler =
      decoder("filldec", "[ -e \"" + home.file("filled") + "\" ] || { dd if=/dev/zero of=\"" + images() +
                             "/filler\" bs=4096 count=$(( 1024 - " + std::to_string(binPages) +
                             " )) 2>/dev/null; touch \"" + home.file("filled") + "\"; }");
  setUp("Flac=" + filler + " %s %d\n");
  // In a mount namespace of its own, with a 4 MiB tmpfs as the image folder: the first run,
  // what it left in the folder, then the filler gone and a second run.
  std::string out;
  ASSERT_EQ(test::run({"unshare", "-rm", "sh", "-c",
                       "mount -t tmpfs -o size=4m scorch-test \"$1\" || exit 9; \"$2\" --image \"$1\" \"$3\"; "
                       "echo \"status=$?\"; echo \"left:$(ls -A \"$1\" | tr '\\n' '|')\"; rm \"$1/filler\"; "
                       "\"$2\" --image \"$1\" \"$3\" >/dev/null; echo \"again=$?\"",
                       "sh", images(), SCORCH_EXE, files.file("a.flac")},
                      &out),
            0)
      << out;
  EXPECT_NE(out.find("status=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
  EXPECT_NE(out.find("left:filler|\n"), std::string::npos) << out;
  EXPECT_NE(out.find("again=0\n"), std::string::npos) << out;
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// A folder that is missing or cannot be written is found before anything is decoded.
TEST_F(BurnPlanTest, AnImageFolderThatCannotTakeTheImageFailsBeforeDecoding) {
  tone(files.file("a.flac"), 4.5);
  const std::string noting = decoder("notedec", "echo \"$1\" >> \"" + home.file("decoded.log") + "\"");
  setUp("Flac=" + noting + " %s %d\n");
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--image", files.file("nowhere"), files.file("a.flac")}, &out), 1);
  EXPECT_NE(out.find("does not exist"), std::string::npos) << out;
  EXPECT_NE(out.find(files.file("nowhere")), std::string::npos) << out;
  if (smallFoldersAvailable()) {
    // A folder mounted read-only (root may write into any folder whose permissions say no).
    EXPECT_EQ(test::run({"unshare", "-rm", "sh", "-c",
                         "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"", "sh",
                         images(), "env", "SCORCH_HOME=" + home.path(), SCORCH_EXE, "--image", images(),
                         files.file("a.flac")},
                        &out),
              1)
        << out;
    EXPECT_NE(out.find("cannot be written"), std::string::npos) << out;
    EXPECT_NE(out.find(images()), std::string::npos) << out;
  }
  EXPECT_FALSE(fs::exists(home.file("decoded.log")));
  EXPECT_EQ(filesUnder(images()), std::vector<std::string>{});
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// A WAV file used where it is and cut to three seconds after the checks: it never reaches
// cdrdao, which would refuse the disc (or write one that is not what was checked).
TEST_F(BurnPlanTest, AWavCutAfterTheCheckNeverReachesTheWriter) {
  tone(files.file("a.wav"), 4.5);
  tone(files.file("b.flac"), 4.5);
  const std::string cutting =
      decoder("cutdec", "sox \"" + files.file("a.wav") + "\" \"" + files.file("cut.wav") + "\" trim 0 3 && mv \"" +
                            files.file("cut.wav") + "\" \"" + files.file("a.wav") + "\"");
  setUp("Flac=" + cutting + " %s %d\n");
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", files.file("a.wav"), files.file("b.flac")}, &out), 1) << out;
  EXPECT_NE(out.find(files.file("a.wav")), std::string::npos) << out;
  EXPECT_NE(out.find("changed"), std::string::npos) << out;
  EXPECT_FALSE(wrote());
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

// Values outside a setting's list or range stop the command as values that cannot be
// converted do, naming each key and the file.
TEST_F(BurnPlanTest, SettingsOutsideTheirListsStopTheCommand) {
  tone(files.file("a.wav"), 4.5);
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nSpeed=abc\nTemp=" + temp() +
                      "\n[Pre-Processing]\nReplayGain=True\nReplayGainType=7\nAlbumDitherType=99\n"
                      "AlbumAdditionalGain=True\nAlbumAdditionalGainValue=nan\n");
  std::string out;
  EXPECT_EQ(test::run({SCORCH_EXE, "--burn", files.file("a.wav")}, &out), 1) << out;
  EXPECT_NE(out.find("\"" + home.file("scorch.ini") + "\""), std::string::npos) << out;
  for (const char* key : {"[Scorch] Speed: 'abc'", "[Pre-Processing] ReplayGainType: '7'",
                          "[Pre-Processing] AlbumDitherType: '99'", "[Pre-Processing] AlbumAdditionalGainValue: 'nan'"})
    EXPECT_NE(out.find(key), std::string::npos) << key << "\n" << out;
  EXPECT_FALSE(fs::exists(home.file("cdrdao.log")));
}

// Each --toc keeps the folder its TOC file names; the next one in the same program folder
// takes the folder of the TOC file it replaces away, so repeated runs keep one folder.
TEST_F(BurnPlanTest, RepeatedTocRunsKeepOneJobFolder) {
  tone(files.file("a.flac"), 4.5);
  for (int run = 0; run < 3; ++run) {
    std::string out;
    ASSERT_EQ(test::run({SCORCH_EXE, "--toc", files.file("a.flac")}, &out), 0) << out;
  }
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(temp())) folders.push_back(e.path().filename().string());
  ASSERT_EQ(folders.size(), 1u) << ::testing::PrintToString(folders);
  // It is the one the TOC file names, and the TOC file's files are there.
  EXPECT_NE(test::readFile(home.file("scorch.toc")).find(temp() + folders[0] + "/01_a.wav"), std::string::npos);
  EXPECT_EQ(test::readBackToc(home.file("scorch.toc")).exitCode, 0);
  // A burn that writes a TOC file of its own takes the kept folder away too.
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--burn", "--simulate", files.file("a.flac")}, &out), 0) << out;
  EXPECT_EQ(filesUnder(temp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace scorch
