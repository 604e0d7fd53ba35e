#include "platform/model/newfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/model/atomicfile.h"
#include "platform/model/paths.h"

namespace scorch {

namespace {

// Writes below this size are gathered before they go to the file.
constexpr std::size_t kBufferSize = 1 << 18;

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

bool sameFile(const struct stat& st, std::uint64_t device, std::uint64_t inode) {
  return static_cast<std::uint64_t>(st.st_dev) == device && static_cast<std::uint64_t>(st.st_ino) == inode;
}

}  // namespace

NewFileSet::NewFileSet(std::string_view tag) : tag_(tag) {}

NewFileSet::~NewFileSet() {
  discard();
  closeFolder();
}

void NewFileSet::closeFolder() {
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
}

std::string NewFileSet::path(std::size_t file) const { return folder_ + files_.at(file).name; }

std::string NewFileSet::reason() const { return errorCode_ ? std::strerror(errorCode_) : std::string(); }

bool NewFileSet::fail(const std::string& path, int code) {
  if (failedPath_.empty() && errorCode_ == 0) {
    failedPath_ = path;
    errorCode_ = code;
  }
  discard();
  return false;
}

bool NewFileSet::open(const std::string& folder, const std::vector<std::string>& names) {
  discard();
  closeFolder();
  files_.clear();
  taken_.clear();
  failedPath_.clear();
  errorCode_ = 0;
  folder_ = withTrailingSlash(folder.empty() ? std::string(".") : folder);
  folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return fail(folder_, errno);
  for (const std::string& name : names) {
    removeStaleTempFiles(folder_, name, tag_);
    File file;
    file.name = name;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
      const std::string temp = temporaryFileName(folder_, name, tag_);
      // A new file or nothing: never one that is there, never through a link.
      file.fd = ::openat(folderFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (file.fd >= 0) file.temp = temp;
      if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) {
      const int code = errno;
      files_.push_back(std::move(file));
      return fail(folder_ + name, code);
    }
    files_.push_back(std::move(file));
  }
  return true;
}

bool NewFileSet::flush(File& file) {
  if (file.buffer.empty()) return true;
  const bool ok = writeAll(file.fd, file.buffer.data(), file.buffer.size());
  file.buffer.clear();
  return ok || fail(folder_ + file.name, errno);
}

bool NewFileSet::write(std::size_t which, const void* data, std::size_t size) {
  if (which >= files_.size() || files_[which].fd < 0) return fail(folder_, EBADF);
  File& file = files_[which];
  const auto* p = static_cast<const char*>(data);
  if (file.buffer.size() + size > kBufferSize && !flush(file)) return false;
  if (size >= kBufferSize) return writeAll(file.fd, p, size) || fail(folder_ + file.name, errno);
  file.buffer.append(p, size);
  return true;
}

bool NewFileSet::finish() {
  for (File& file : files_) {
    if (file.fd < 0) return fail(folder_ + file.name, EBADF);
    if (!flush(file)) return false;
    struct stat st {};
    if (::fsync(file.fd) != 0 || ::fstat(file.fd, &st) != 0) return fail(folder_ + file.name, errno);
    file.device = static_cast<std::uint64_t>(st.st_dev);
    file.inode = static_cast<std::uint64_t>(st.st_ino);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return fail(folder_ + file.name, errno);
  }
  return true;
}

bool NewFileSet::moveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(folderFd_, from.c_str(), folderFd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without the flag: a hard link is made only where no name is, and it never
  // follows a symbolic link.
  if (::linkat(folderFd_, from.c_str(), folderFd_, to.c_str(), 0) != 0) return false;
  ::unlinkat(folderFd_, from.c_str(), 0);
  return true;
}

bool NewFileSet::place(const std::vector<Replaceable>& replaceable) {
  if (folderFd_ < 0) return fail(folder_, EBADF);
  for (const File& file : files_)
    if (file.fd >= 0 || file.temp.empty()) return fail(folder_ + file.name, EBADF);
  // The files the user agreed to replace step aside first, each only while it is the very
  // file agreed to.
  for (File& file : files_) {
    for (const Replaceable& r : replaceable) {
      if (r.name != file.name) continue;
      const std::optional<FileIdentity> now = nameIdentity(folder_ + file.name);
      if (!now || !(*now == r.identity)) continue;
      const std::string aside = temporaryFileName(folder_, file.name, "replaced");
      if (!moveNoReplace(file.name, aside)) {
        const int code = errno;
        undo();
        return fail(folder_ + file.name, code);
      }
      file.aside = aside;
    }
  }
  for (File& file : files_) {
    if (moveNoReplace(file.temp, file.name)) {
      file.placed = true;
      continue;
    }
    const int code = errno;
    // Every name that is taken is told, not only the first.
    if (code == EEXIST) {
      for (const File& other : files_) {
        struct stat st {};
        if (!other.placed && ::fstatat(folderFd_, other.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
          taken_.push_back(folder_ + other.name);
      }
    }
    undo();
    return fail(folder_ + file.name, code);
  }
  for (File& file : files_) {
    file.temp.clear();
    if (!file.aside.empty()) ::unlinkat(folderFd_, file.aside.c_str(), 0);
    file.aside.clear();
  }
  // The names reach the disk with the files they name.
  ::fsync(folderFd_);
  return true;
}

void NewFileSet::undo() {
  for (File& file : files_) {
    if (file.placed) {
      // Removed while the name still holds this very file (nothing else ever is).
      struct stat st {};
      if (::fstatat(folderFd_, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          sameFile(st, file.device, file.inode))
        ::unlinkat(folderFd_, file.name.c_str(), 0);
      file.placed = false;
      file.temp.clear();
    }
    if (!file.aside.empty()) {
      moveNoReplace(file.aside, file.name);
      file.aside.clear();
    }
  }
}

void NewFileSet::discard() {
  for (File& file : files_) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.buffer.clear();
    if (!file.temp.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, file.temp.c_str(), 0);
    file.temp.clear();
  }
}

}  // namespace scorch
