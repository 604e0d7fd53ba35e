// wavegain: measures 16-bit PCM WAV files with ReplayGain 1 or EBU R128 (ReplayGain 2) and,
// with -y, changes their volume in place; gains given in a list are applied without
// measuring. Every line about a file names it and carries "Recommended" or "WaveGain", the
// words the burn's output filter looks for. The files are measured side by side, one on
// each core; an album's gain comes from all its files' measurements together.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "tools/model/gainlist.h"
#include "tools/model/gainrun.h"
#include "tools/model/wavegainoptions.h"

namespace {

using namespace scorch;

// A list of given gains is a line per file: a few megabytes at the very most.
constexpr std::streamsize kLargestGainList = 16 << 20;

// One line to stdout, flushed at once: a reader sees the lines as they come. The run calls
// it from one thread at a time.
void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

unsigned coreCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

int usageError(const std::string& text, bool withUsage) {
  std::fprintf(stdout, "WaveGain usage error: %s\n", text.c_str());
  if (withUsage) std::fputs(waveGainUsage().c_str(), stderr);
  return 2;
}

// The list named by -l; a problem makes the whole command line wrong.
bool readGainList(const std::string& path, GainList& list, std::string& problem) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    problem = "cannot read the gain list " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::streamsize size = in.tellg();
  if (size < 0 || size > kLargestGainList) {
    problem = "the gain list " + path + " is not a list of gains (too large)";
    return false;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) {
    problem = "cannot read the gain list " + path + ": " + std::strerror(errno);
    return false;
  }
  GainListResult parsed = parseGainList(text);
  if (!parsed.ok) {
    problem = "the gain list " + path + ", " + parsed.problem;
    return false;
  }
  list = std::move(parsed.list);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away must not kill the program half-way through a rename.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  const WaveGainCommandLine line = parseWaveGainCommandLine(args);
  switch (line.outcome) {
    case WaveGainCommandLine::Outcome::Help: std::fputs(waveGainUsage().c_str(), stdout); return 0;
    case WaveGainCommandLine::Outcome::UsageError: return usageError(line.error, true);
    case WaveGainCommandLine::Outcome::Run: break;
  }
  GainList list;
  if (!line.options.gainList.empty()) {
    std::string problem;
    if (!readGainList(line.options.gainList, list, problem)) return usageError(problem, false);
  }
  return runWaveGainFiles(line.options, list, coreCount(), say).ok() ? 0 : 1;
}
