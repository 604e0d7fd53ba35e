#include "platform/model/wholefile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scorch {

namespace {

WholeFile failed(WholeFile::Status status, std::string error) {
  WholeFile result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    return failed(code == ENOENT || code == ENOTDIR ? WholeFile::Status::NotFound : WholeFile::Status::CannotOpen,
                  std::strerror(code));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(WholeFile::Status::CannotOpen, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return failed(WholeFile::Status::TooLarge, std::strerror(EFBIG));
  }

  WholeFile result;
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result = failed(WholeFile::Status::ReadError, std::strerror(errno));
      break;
    }
    if (got == 0) break;
    // The file may have grown since it was measured.
    if (static_cast<std::size_t>(got) > maxBytes - result.bytes.size()) {
      result = failed(WholeFile::Status::TooLarge, std::strerror(EFBIG));
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return result;
}

}  // namespace scorch
