#include "platform/model/atomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scorch {

namespace {
bool fail(std::string* error, int code) {
  if (error) *error = std::strerror(code);
  return false;
}
}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  struct stat st {};
  mode_t mode = 0644;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(error, EISDIR);
    mode = (st.st_mode & 07777) | S_IWUSR;
    ::chmod(path.c_str(), mode);
  }
  std::vector<char> tmpl(path.begin(), path.end());
  const std::string suffix = ".XXXXXX";
  tmpl.insert(tmpl.end(), suffix.begin(), suffix.end());
  tmpl.push_back('\0');
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(error, errno);
  const std::string tmp(tmpl.data());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(error, code);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(error, code);
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(tmp.c_str());
    return fail(error, code);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(tmp.c_str());
    return fail(error, code);
  }
  return true;
}

}  // namespace scorch
