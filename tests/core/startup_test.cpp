// The real program started with its window (on the offscreen platform): a quit signal that
// arrives while a start-up message is open.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// True once the process has its own handler for `signal` (bit signal-1 of SigCgt).
bool catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1U;
    }
  return false;
}

TEST(StartUp, QuitSignalWhileTheStartMessageIsOpenEndsLikeQuit) {
  test::ScratchDir home;
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\n");
  const std::string missing = home.file("missing.cue");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    ::execl(SCORCH_EXE, SCORCH_EXE, missing.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The message about the missing cue sheet waits for an answer; the program must answer
  // the quit signal by then. Waiting is bounded: past it the signal is sent anyway.
  for (int i = 0; i < 400 && !catches(pid, SIGTERM); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(catches(pid, SIGTERM));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the message box opens
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The settings were saved as at any other quit: every key is in the file now.
  EXPECT_NE(test::readFile(home.file("scorch.ini")).find("DecodeJobs="), std::string::npos);
}

}  // namespace
}  // namespace scorch
