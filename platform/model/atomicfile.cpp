#include "platform/model/atomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scorch {

namespace {
bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The process id in a temporary file's name after its prefix: "PID-RANDOM", both decimal
// numbers; nothing when the rest of the name has another form.
std::optional<pid_t> tempFileOwner(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size() || dash > 9) return std::nullopt;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return std::nullopt;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) pid = static_cast<pid_t>(pid * 10 + (rest[i] - '0'));
  if (pid <= 0) return std::nullopt;
  return pid;
}
}  // namespace

void removeStaleTempFiles(const std::string& folder, std::string_view name) {
  const std::string prefix = "." + std::string(name) + ".tmp-";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName.size() <= prefix.size() || entryName.substr(0, prefix.size()) != prefix) continue;
    const std::optional<pid_t> owner = tempFileOwner(entryName.substr(prefix.size()));
    // Only a writer that is gone leaves its file for good; a live one (another copy of
    // the program saving right now) is left alone, as is a process we may not signal.
    if (!owner || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(entryName);
  }
  for (const std::string& file : stale) {
    struct stat st {};
    if (::fstatat(dirFd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dirFd, file.c_str(), 0);
  }
  ::closedir(dir);  // closes dirFd too
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  const auto fail = [&](int code) {
    if (error) *error = std::strerror(code);
    return false;
  };
  if (path.empty()) return fail(ENOENT);

  // A symbolic link stays a link: the file it points to is rewritten.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }

  bool keepMode = false;
  mode_t mode = 0;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    mode = static_cast<mode_t>((st.st_mode & 07777) | S_IWUSR);
    keepMode = true;
    ::chmod(target.c_str(), mode);  // writable for its owner before every save
  }

  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string prefix = (slash == std::string::npos ? std::string() : folder) + "." + name + ".tmp-";

  // A save that was killed half-way left its temporary file behind.
  removeStaleTempFiles(folder, name);

  std::random_device rng;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = prefix + std::to_string(::getpid()) + "-" + std::to_string(rng() & 0xFFFFFFu);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(errno);

  bool ok = writeAll(fd, bytes);
  if (ok && keepMode) ok = ::fchmod(fd, mode) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int code = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(code);
  }
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace scorch
