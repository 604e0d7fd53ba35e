#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scorch::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : name)
    if (c == '/') c = '_';
  // The counter has a fixed width, so folders made later always sort after earlier ones
  // (tests that drop files from two folders rely on the order of their paths).
  std::string number = std::to_string(counter++);
  number.insert(0, number.size() < 6 ? 6 - number.size() : 0, '0');
  path_ =
      (fs::temp_directory_path() / ("scorch-test-" + std::to_string(::getpid()) + "-" + number + "-" + name)).string();
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ScratchDir::file(const std::string& name) const { return path_ + "/" + name; }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void le16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void writeSilentWav(const std::string& path, std::uint16_t channels, std::uint32_t dataSize) {
  writeFile(path, wavHeader(channels, 44100, 16, dataSize));
  std::filesystem::resize_file(path, 44 + std::uintmax_t{dataSize});
}

std::string wavHeader(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bits, std::uint32_t dataSize,
                      std::uint16_t formatTag) {
  std::string h = "RIFF";
  le32(h, dataSize + 36);
  h += "WAVEfmt ";
  le32(h, 16);
  le16(h, formatTag);
  le16(h, channels);
  le32(h, sampleRate);
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  le32(h, sampleRate * align);
  le16(h, align);
  le16(h, bits);
  h += "data";
  le32(h, dataSize);
  return h;
}

int run(const std::vector<std::string>& argv, std::string* output) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::dup2(pipefd[1], 2);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runSplit(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0) return -1;
  if (::pipe(errPipe) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  std::string texts[2];
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0 && ::poll(fds, 2, -1) >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i].append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = texts[0];
  if (err) *err = texts[1];
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void makeWavWithSox(const std::string& path, double seconds, int channels, int rate) {
  std::string out;
  const int rc = run({"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", path,
                      "synth", std::to_string(seconds), "sine", "440"},
                     &out);
  ASSERT_EQ(rc, 0) << "sox failed: " << out;
}

void makeSilentFlac(const std::string& path, std::int64_t samples, const std::vector<std::string>& comments) {
  // A sparse file of zeros is the silence; flac reads its length, so STREAMINFO is exact.
  const std::string raw = path + ".raw";
  std::filesystem::remove(raw);
  { std::ofstream(raw, std::ios::binary); }
  std::filesystem::resize_file(raw, static_cast<std::uintmax_t>(samples) * 4);
  std::vector<std::string> argv = {"flac",
                                   "--totally-silent",
                                   "-0",
                                   "-f",
                                   "--force-raw-format",
                                   "--endian=little",
                                   "--sign=signed",
                                   "--channels=2",
                                   "--bps=16",
                                   "--sample-rate=44100"};
  for (const std::string& c : comments) {
    argv.push_back("-T");
    argv.push_back(c);
  }
  argv.push_back("-o");
  argv.push_back(path);
  argv.push_back(raw);
  std::string out;
  const int rc = run(argv, &out);
  std::filesystem::remove(raw);
  ASSERT_EQ(rc, 0) << "flac failed: " << out;
}

std::int64_t ffmpegFrames(const std::string& path) {
  // One channel of 16 bits: two bytes a frame, whatever the file's channels.
  std::string out;
  if (run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-ac", "1", "-f", "s16le", "-"}, &out) != 0) return -1;
  return static_cast<std::int64_t>(out.size() / 2);
}

std::string fixture(const std::string& name) { return std::string(SCORCH_SOURCE_DIR) + "/tests/fixtures/" + name; }

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool processRuns(const std::string& pidText) {
  if (pidText.empty()) return false;
  std::ifstream stat("/proc/" + pidText + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace scorch::test

namespace scorch::test {

bool runUnprivileged(const std::function<bool()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace scorch::test
