// The one way readers get at file bytes: a random-access source that can never be read
// past its end, over a file or over bytes in memory (tests, fuzzers), plus a small byte
// buffer whose accessors give 0 past the end instead of reading outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scorch {

// A failure to open a file, carrying the message the user sees:
//   Cannot open file "PATH". REASON
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& reason);
};

// A buffer of bytes that is safe to index with any offset: reads past the end give 0
// (or shorter results), never undefined behaviour.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  Bytes(const void* data, std::size_t size);

  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  const std::uint8_t* data() const { return data_.data(); }

  std::uint8_t at(std::size_t i) const { return i < data_.size() ? data_[i] : 0; }
  std::uint16_t le16(std::size_t i) const;
  std::uint32_t le24(std::size_t i) const;
  std::uint32_t le32(std::size_t i) const;
  std::uint64_t le64(std::size_t i) const;
  std::uint16_t be16(std::size_t i) const;
  std::uint32_t be24(std::size_t i) const;
  std::uint32_t be32(std::size_t i) const;
  std::uint64_t be64(std::size_t i) const;

  // True when the bytes at i are exactly `tag` (and all of them lie inside the buffer).
  bool matches(std::size_t i, std::string_view tag) const;
  // Up to len bytes from pos, clamped to the buffer.
  Bytes mid(std::size_t pos, std::size_t len) const;
  std::string text(std::size_t pos, std::size_t len) const;
  // Position of `needle` at or after `from`, or npos.
  std::size_t find(std::string_view needle, std::size_t from = 0) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<std::uint8_t> data_;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  virtual std::uint64_t size() const = 0;
  // Copies up to n bytes from offset; returns how many were copied (fewer at the end).
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t n);
  // Up to n bytes from offset; the result is shorter where the source ends.
  Bytes read(std::uint64_t offset, std::size_t n);
  // Exactly n bytes from offset into out; false when fewer are available.
  bool readExact(std::uint64_t offset, void* out, std::size_t n);

  // Bytes handed out so far (the benchmarks show how much of a file a reader touched).
  std::uint64_t bytesRead() const { return bytesRead_; }

 protected:
  ByteSource() = default;
  virtual std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) = 0;

 private:
  std::uint64_t bytesRead_ = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size);
  explicit MemorySource(std::string_view bytes) : MemorySource(bytes.data(), bytes.size()) {}
  std::uint64_t size() const override { return size_; }

 private:
  std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) override;
  const std::uint8_t* data_;
  std::size_t size_;
};

// A stretch of another source seen as a source of its own: byte 0 is `offset` of the
// other source, and it ends after `size` bytes or where the other source ends. A format
// found inside another (an ID3v2 tag in a WAV chunk, a FLAC stream behind an ID3v2 tag) is
// read through it by the reader of that format.
class SliceSource final : public ByteSource {
 public:
  SliceSource(ByteSource& base, std::uint64_t offset, std::uint64_t size);
  std::uint64_t size() const override { return size_; }

 private:
  std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) override;
  ByteSource& base_;
  std::uint64_t offset_;
  std::uint64_t size_;
};

class FileSource final : public ByteSource {
 public:
  ~FileSource() override;
  // Opens a regular file for reading; nullptr when it cannot be opened (missing, no
  // permission, a folder, a pipe, a path holding a NUL byte). `error` receives the reason.
  static std::unique_ptr<FileSource> open(const std::string& path, std::string* error = nullptr);
  // As open, but a failure throws FileError.
  static std::unique_ptr<FileSource> openOrThrow(const std::string& path);
  std::uint64_t size() const override { return size_; }

 private:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) override;
  int fd_;
  std::uint64_t size_;
};

// The path form of a reader's load: empties the reader, opens the file and loads the reader
// from it. A file that cannot be opened gives false, or throws FileError with
// WhenUnopened::Throw.
enum class WhenUnopened { ReturnFalse, Throw };
template <class Reader>
bool loadFile(Reader& reader, const std::string& path, WhenUnopened unopened = WhenUnopened::ReturnFalse) {
  reader.clear();
  const auto source = unopened == WhenUnopened::Throw ? FileSource::openOrThrow(path) : FileSource::open(path);
  if (!source) return false;
  return reader.load(*source);
}

// Total bytes read through FileSource objects in this thread since start; the benchmarks
// read it to report how much of each file a reader touched.
std::uint64_t fileBytesReadInThread();

}  // namespace scorch
