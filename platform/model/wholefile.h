// Reading a whole (small) file into memory: the one way the program reads text files such
// as settings, language files, playlists and cue sheets.
#pragma once

#include <cstddef>
#include <string>

namespace scorch {

struct WholeFile {
  enum class Status {
    Ok,
    NotFound,    // no such file, or a folder on the way is missing
    CannotOpen,  // no permission, a folder, a device or pipe, ...
    TooLarge,    // more than the limit the caller gave
    ReadError,   // opened, but reading failed
  };
  Status status = Status::Ok;
  std::string bytes;
  // The system's reason for a failure, e.g. "Permission denied", "Is a directory",
  // "Not a regular file", "File too large"; "" when the file was read.
  std::string error;

  bool ok() const { return status == Status::Ok; }
};

// Reads the regular file at `path`, at most `maxBytes` of it. The file is opened without
// blocking, so a pipe or device named like a text file cannot stall the program; anything
// but a regular file is refused as CannotOpen.
WholeFile readWholeFile(const std::string& path, std::size_t maxBytes);

}  // namespace scorch
