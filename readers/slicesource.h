// A stretch of another source seen as a source of its own (a tag kept in a chunk of a
// container), never reaching outside that stretch or past the end of the source under it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "readers/bytesource.h"

namespace scorch {

class SliceSource final : public ByteSource {
 public:
  SliceSource(ByteSource& source, std::uint64_t offset, std::uint64_t length)
      : source_(source), offset_(std::min(offset, source.size())), size_(std::min(length, source.size() - offset_)) {}
  std::uint64_t size() const override { return size_; }

 private:
  std::size_t doRead(std::uint64_t offset, void* out, std::size_t n) override {
    return source_.readAt(offset_ + offset, out, n);
  }
  ByteSource& source_;
  std::uint64_t offset_;
  std::uint64_t size_;
};

}  // namespace scorch
