/*
 * Gives readers bounded access to bytes, held in a buffer or drawn from memory, a file or a
 * stretch of another source. Each public read ends in readAt, which cuts the request to size() and
 * only then calls the concrete doRead, so a doRead can rely on a range that lies inside its
 * source. A slice's doRead calls its base's readAt in turn, so a nested read is cut and counted at
 * each level. Failures to read show up as short counts; only openOrThrow turns a failure to open
 * into an exception.
 */
#include "readers/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scorch {

namespace {
// Raised by FileSource::doRead alone, so a file read through a slice counts once here, while
// bytesRead_ grows in both the slice and the file.
thread_local std::uint64_t tFileBytesRead = 0;
}

std::uint64_t fileBytesReadInThread() { return tFileBytesRead; }

FileError::FileError(const std::string& path, const std::string& reason)
    : std::runtime_error("Cannot open file \"" + path + "\". " + reason) {}

Bytes::Bytes(const void* data, std::size_t size)
    : data_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

std::uint16_t Bytes::le16(std::size_t i) const { return static_cast<std::uint16_t>(at(i) | (at(i + 1) << 8)); }
std::uint32_t Bytes::le24(std::size_t i) const {
  return std::uint32_t{at(i)} | (std::uint32_t{at(i + 1)} << 8) | (std::uint32_t{at(i + 2)} << 16);
}
// The byte is widened before the shift: as a plain int, 0x80 << 24 would not fit.
std::uint32_t Bytes::le32(std::size_t i) const { return le24(i) | (std::uint32_t{at(i + 3)} << 24); }
std::uint64_t Bytes::le64(std::size_t i) const { return std::uint64_t{le32(i)} | (std::uint64_t{le32(i + 4)} << 32); }
// A missing byte counts as 0 in its own place: a lone 0x12 gives 0x1200 here, but 0x0012 from
// le16.
std::uint16_t Bytes::be16(std::size_t i) const { return static_cast<std::uint16_t>((at(i) << 8) | at(i + 1)); }
std::uint32_t Bytes::be24(std::size_t i) const {
  return (std::uint32_t{at(i)} << 16) | (std::uint32_t{at(i + 1)} << 8) | std::uint32_t{at(i + 2)};
}
std::uint32_t Bytes::be32(std::size_t i) const { return (std::uint32_t{at(i)} << 24) | be24(i + 1); }
std::uint64_t Bytes::be64(std::size_t i) const { return (std::uint64_t{be32(i)} << 32) | std::uint64_t{be32(i + 4)}; }

bool Bytes::matches(std::size_t i, std::string_view tag) const {
  // Testing i first keeps the subtraction from wrapping round.
  if (i > data_.size() || tag.size() > data_.size() - i) return false;
  return std::memcmp(data_.data() + i, tag.data(), tag.size()) == 0;
}

Bytes Bytes::mid(std::size_t pos, std::size_t len) const {
  if (pos >= data_.size()) return {};
  len = std::min(len, data_.size() - pos);
  return Bytes(data_.data() + pos, len);
}

std::string Bytes::text(std::size_t pos, std::size_t len) const {
  if (pos >= data_.size()) return {};
  len = std::min(len, data_.size() - pos);
  return std::string(reinterpret_cast<const char*>(data_.data() + pos), len);
}

std::size_t Bytes::find(std::string_view needle, std::size_t from) const {
  // An empty needle is never found, whereas string_view::find would report it at `from`.
  if (needle.empty() || from >= data_.size() || needle.size() > data_.size() - from) return npos;
  const std::string_view hay(reinterpret_cast<const char*>(data_.data()), data_.size());
  const std::size_t at = hay.find(needle, from);
  return at == std::string_view::npos ? npos : at;
}

std::size_t ByteSource::readAt(std::uint64_t offset, void* out, std::size_t n) {
  const std::uint64_t total = size();
  if (n == 0 || offset >= total) return 0;
  // Compared with what is left, since offset + n could overflow. With 100 bytes, a read of 20 at
  // 90 becomes 10.
  if (n > total - offset) n = static_cast<std::size_t>(total - offset);
  const std::size_t got = doRead(offset, out, n);
  bytesRead_ += got;
  return got;
}

Bytes ByteSource::read(std::uint64_t offset, std::size_t n) {
  const std::uint64_t total = size();
  if (offset >= total) return {};
  // Cut before the buffer is allocated, so an absurd length in a damaged header costs no more
  // memory than the source has bytes.
  if (n > total - offset) n = static_cast<std::size_t>(total - offset);
  std::vector<std::uint8_t> buf(n);
  buf.resize(readAt(offset, buf.data(), n));
  return Bytes(std::move(buf));
}

// On false, out may already hold the bytes that were there.
bool ByteSource::readExact(std::uint64_t offset, void* out, std::size_t n) { return readAt(offset, out, n) == n; }

// Keeps the pointer without copying, so the bytes must outlive the source.
MemorySource::MemorySource(const void* data, std::size_t size)
    : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

std::size_t MemorySource::doRead(std::uint64_t offset, void* out, std::size_t n) {
  std::memcpy(out, data_ + offset, n);
  return n;
}

// Keeps a reference, so the base must outlive the slice. Over a base of 100 bytes, offset 90 and
// size 50 give 10 bytes, and offset 120 gives an empty slice at 100.
SliceSource::SliceSource(ByteSource& base, std::uint64_t offset, std::uint64_t size)
    : base_(base),
      offset_(std::min(offset, base.size())),
      size_(std::min(size, base.size() - std::min(offset, base.size()))) {}

std::size_t SliceSource::doRead(std::uint64_t offset, void* out, std::size_t n) {
  return base_.readAt(offset_ + offset, out, n);
}

FileSource::~FileSource() { ::close(fd_); }

std::unique_ptr<FileSource> FileSource::open(const std::string& path, std::string* error) {
  // A path holding a NUL byte names no file (the system would read it cut short, as another
  // path).
  if (path.find('\0') != std::string::npos) {
    if (error) *error = std::strerror(ENOENT);
    return nullptr;
  }
  // Without blocking: a pipe named like an audio file must not stall the program (it is
  // refused below as not a regular file).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder can be opened read-only, so it is caught here and not by the open above.
    if (error) *error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    ::close(fd);
    return nullptr;
  }
  // The source owns the descriptor from here on. The size stays as it was at opening, even if the
  // file grows later.
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<std::uint64_t>(st.st_size)));
}

std::unique_ptr<FileSource> FileSource::openOrThrow(const std::string& path) {
  std::string error;
  auto source = open(path, &error);
  if (!source) throw FileError(path, error);
  return source;
}

std::size_t FileSource::doRead(std::uint64_t offset, void* out, std::size_t n) {
  std::size_t done = 0;
  auto* dst = static_cast<char*>(out);
  // pread may deliver less than asked without being at the end, so it is asked again for the rest.
  while (done < n) {
    const ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file has become shorter since it was opened; an error also ends the loop,
    // keeping what has arrived.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  tFileBytesRead += done;
  return done;
}

}  // namespace scorch
