// What tells one version of a file from another without reading it: the file system and
// the file's number on it (which a replacement changes), its size and the time it was last
// written to (which an edit in place changes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scorch {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the epoch
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, a symbolic link followed; nothing when there is none
// (or it cannot be looked at).
std::optional<FileIdentity> fileIdentity(const std::string& path);

// The identity of whatever the name `path` stands for itself, a symbolic link not followed.
std::optional<FileIdentity> nameIdentity(const std::string& path);

}  // namespace scorch
