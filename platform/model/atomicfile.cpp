/*
 * Fills a temporary file in the target's own folder and renames it over the target, so readers see
 * either the old content or the new. The calls go open(), then write() or writeAt(), then
 * commit(); fd_ and temp_ hold what is still pending, and discard() closes and unlinks whatever
 * they name. Errors other than those of writeAt() go through fail(), which drops the temporary
 * file, so later calls fail as well until open() starts afresh. Temporary names carry the process
 * id, from which the stale-file removal tells whether the writer still runs.
 */
#include "platform/model/atomicfile.h"

#include <cerrno>
#include <climits>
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

// The process id in a temporary file's name after its prefix: "PID-RANDOM", both decimal
// numbers; nothing when the rest of the name has another form.
std::optional<pid_t> tempFileOwner(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  // At most nine digits are taken before the dash, so the sum below stays under 1000000000 and
  // cannot overflow a 32-bit pid_t. "4321-777" has its dash at 4 and gives 4321; "-777" and
  // "4321-" give nothing.
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size() || dash > 9) return std::nullopt;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return std::nullopt;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) pid = static_cast<pid_t>(pid * 10 + (rest[i] - '0'));
  // kill() takes 0 and negative numbers as process groups, so only a positive id may leave here.
  if (pid <= 0) return std::nullopt;
  return pid;
}

// Room after the prefix of a temporary name: "PID-RANDOM", at most 10 + 1 + 8 bytes.
constexpr std::size_t kTempTailBytes = 19;

// The temporary files of the target `name` carry this prefix. A name so long that the
// temporary name would pass the file system's limit is cut (never inside a UTF-8
// sequence); the process id and the random number keep the temporary names apart.
std::string tempPrefix(std::string_view folder, std::string_view name, std::string_view tag) {
  const std::string where = folder.empty() ? std::string(".") : std::string(folder);
  errno = 0;
  const long limit = ::pathconf(where.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  // With the tag "tmp" this is 2 + 3 + 1 + 19 = 25, so under a limit of 255 a name longer than 230
  // bytes is cut to 230, or a little less when that would split a character.
  const std::size_t fixed = 2 + tag.size() + 1 + kTempTailBytes;  // ".", ".", tag, "-", tail
  if (fixed + name.size() > most) {
    std::size_t keep = most > fixed ? most - fixed : 0;
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep);
  }
  return "." + std::string(name) + "." + std::string(tag) + "-";
}

void removeStale(const std::string& folder, std::string_view name, std::string_view tag) {
  const std::string prefix = tempPrefix(folder, name, tag);
  // An empty `folder` opens nothing and the function returns; the current folder has to be given
  // as ".", as AtomicFile::open() does.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  // Names are copied and removed only after the scan: an entry is valid just until the next
  // readdir(), and unlinking during the scan could disturb what it still returns.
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

// write() may take only part of the data, so the loop goes on from where it stopped. On false
// errno holds the reason, with EIO standing in for a write that took nothing.
bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    if (done == 0) {
      errno = EIO;
      return false;
    }
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// Writes below this size are gathered before they go to the file.
constexpr std::size_t kBufferSize = 1 << 18;

}  // namespace

void removeStaleTempFiles(const std::string& folder, std::string_view name) { removeStale(folder, name, "tmp"); }

void removeStaleTempFiles(const std::string& folder, std::string_view name, std::string_view tag) {
  removeStale(folder, name, tag);
}

std::string temporaryFileName(const std::string& folder, std::string_view name, std::string_view tag) {
  static thread_local std::random_device rng;
  return tempPrefix(folder, name, tag) + std::to_string(::getpid()) + "-" + std::to_string(rng() & 0xFFFFFFu);
}

AtomicFile::~AtomicFile() { discard(); }

std::string AtomicFile::reason() const { return std::strerror(errorCode_); }

// The first failure wins: when a write ends with ENOSPC, the commit() after it fails with EBADF,
// yet reason() still reports the full disk. `code` is passed by value, so the close and unlink in
// discard() cannot change it.
bool AtomicFile::fail(Step step, int code) {
  if (failedStep_ == Step::None) {
    failedStep_ = step;
    errorCode_ = code;
  }
  discard();
  return false;
}

// Can be called repeatedly, as each member is reset once it is dealt with. The recorded error
// stays, so reason() works afterwards.
void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

bool AtomicFile::open(const std::string& path) {
  discard();
  failedStep_ = Step::None;
  errorCode_ = 0;
  if (path.empty()) return fail(Step::Create, ENOENT);

  target_ = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  existed_ = ::stat(target_.c_str(), &st) == 0;
  if (existed_) {
    if (!S_ISREG(st.st_mode)) return fail(Step::Create, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
    if (options_.ownerWrites) {
      // A read-only 0444 becomes 0644 here, and commit() gives the new file the same mode.
      mode_ |= S_IWUSR;
      ::chmod(target_.c_str(), mode_);  // writable for its owner before every save
    }
  }

  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (options_.removeStale) removeStale(folder.empty() ? "." : folder, name, options_.tag);

  // Private until commit() gives it the permissions it is to have.
  const mode_t createMode = existed_ ? 0600 : 0666;
  std::random_device rng;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = folder + tempPrefix(folder, name, options_.tag) + std::to_string(::getpid()) + "-" +
                             std::to_string(rng() & 0xFFFFFFu);
    // O_EXCL refuses a name that is already there, so another writer's file is never opened; only
    // that case is tried again with a new random number.
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd_ >= 0) {
      temp_ = temp;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return fail(Step::Create, errno);
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return fail(Step::Write, EBADF);
  const auto* p = static_cast<const char*>(data);
  // Buffered bytes go out first, which keeps the order. With 200000 bytes held, 100000 more pass
  // 262144: the buffer is flushed and the new bytes are held. A block of 262144 or more skips the
  // buffer, which is empty by then.
  if (buffer_.size() + size > kBufferSize && !flush()) return false;
  if (size >= kBufferSize) return writeAll(fd_, p, size) || fail(Step::Write, errno);
  buffer_.append(p, size);
  return true;
}

// Does not go through fail(), since that would close fd_ under the other threads. commit()
// therefore knows nothing of a failure here, and the caller must not commit after one.
bool AtomicFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool AtomicFile::flush() {
  if (buffer_.empty()) return true;
  const bool ok = writeAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok || fail(Step::Write, errno);
}

bool AtomicFile::commit() {
  if (fd_ < 0) return fail(Step::Write, EBADF);
  if (!flush()) return false;
  if (existed_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) return fail(Step::Permissions, errno);
  if (existed_ && options_.keepOwner) [[maybe_unused]]
    const int ignored = ::fchown(fd_, owner_, group_);
  if (options_.sync != Sync::None && ::fsync(fd_) != 0) return fail(Step::Write, errno);
  // fd_ is given up before the close, so that discard() does not close the same number twice when
  // close() reports an error.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(Step::Write, errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(Step::Replace, errno);
  // The temporary name is gone after the rename; with temp_ empty, the destructor has nothing to
  // unlink.
  temp_.clear();
  // The target is already replaced at this point, so a folder that cannot be opened or synced does
  // not turn the result into a failure.
  if (options_.sync == Sync::DataAndFolder) {
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file({.tag = "tmp", .sync = AtomicFile::Sync::DataAndFolder, .ownerWrites = true, .removeStale = true});
  // The chain stops at the first step that fails, and the destructor of `file` clears up. `error`
  // is left untouched on success.
  if (file.open(path) && file.write(bytes) && file.commit()) return true;
  if (error) *error = file.reason();
  return false;
}

}  // namespace scorch
