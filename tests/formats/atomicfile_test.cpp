#include "platform/model/atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A process that runs until the object goes.
class RunningProcess {
 public:
  RunningProcess() {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~RunningProcess() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::string path = dir.file("scorch.ini");
  writeFile(path, "old");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error;
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"scorch.ini"});
}

TEST(AtomicFile, StaleTemporaryFilesOfTheTargetAreRemovedOnTheNextSave) {
  ScratchDir dir;
  const std::string path = dir.file("scorch.ini");
  writeFile(path, "old");
  const std::string dead = std::to_string(endedProcess());
  RunningProcess other;
  const std::string alive = std::to_string(other.pid());
  const std::string mine = std::to_string(::getpid());

  // Left by a save that was killed: removed.
  const std::vector<std::string> stale = {".scorch.ini.tmp-" + dead + "-123456", ".scorch.ini.tmp-" + dead + "-7"};
  // Everything else stays: live writers, other files, other forms of name.
  const std::vector<std::string> kept = {
      ".scorch.ini.tmp-" + alive + "-99",      // another copy may be saving right now
      ".scorch.ini.tmp-" + mine + "-42",       // this process is alive too
      ".scorch.toc.tmp-" + dead + "-1",        // another file's
      ".scorch.ini.tmp-" + dead + "-1.bak",    // not the temporary files' form
      ".scorch.ini.tmp-" + dead,               // no random part
      ".scorch.ini.tmp-x" + dead + "-1",       // not a number
      ".scorch.ini.tmp--1",                    // no process id
      ".scorch.ini.tmp-0-1",                   // no process has id 0
      "scorch.ini.tmp-" + dead + "-1",         // without the leading dot
      "notes.txt",
  };
  for (const std::string& name : stale) writeFile(dir.file(name), "half");
  for (const std::string& name : kept) writeFile(dir.file(name), "keep");
  // A folder of the temporary files' form is not a file this program wrote.
  const std::string folderName = ".scorch.ini.tmp-" + dead + "-5";
  fs::create_directory(dir.file(folderName));

  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error;
  EXPECT_EQ(readFile(path), "new");

  std::vector<std::string> expected = kept;
  expected.push_back("scorch.ini");
  expected.push_back(folderName);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
  for (const std::string& name : kept) EXPECT_EQ(readFile(dir.file(name)), "keep") << name;
}

TEST(AtomicFile, StaleFilesAreLookedForBesideTheFileALinkPointsTo) {
  ScratchDir dir;
  fs::create_directory(dir.file("real"));
  const std::string target = dir.file("real/scorch.ini");
  writeFile(target, "old");
  fs::create_symlink(target, dir.file("scorch.ini"));
  const std::string dead = std::to_string(endedProcess());
  writeFile(dir.file("real/.scorch.ini.tmp-" + dead + "-1"), "half");

  ASSERT_TRUE(writeFileAtomically(dir.file("scorch.ini"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.file("scorch.ini")));
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"scorch.ini"});
}

}  // namespace
}  // namespace scorch
