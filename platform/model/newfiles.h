// Files made new in one folder and put in place together under their names, never over a
// file that is there: a disc image's NAME.bin, NAME.cue and NAME.toc. Each is written to a
// temporary file beside its name; once all are complete and on the disk, each is moved to
// its name with renameat2(RENAME_NOREPLACE) (or, where the file system lacks it, a hard link
// and the removal of the temporary name), which fails when the name is taken by anything, a
// symbolic link included, and never writes through one. When one name is taken, the files of
// this set already in place are taken back: either all land or none of them remains.
//
// The folder is opened once and every name is reached through it, so the folder cannot be
// swapped for another one between the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/fileidentity.h"

namespace scorch {

class NewFileSet final {
 public:
  // The temporary files are ".NAME.TAG-PID-RANDOM" (see temporaryFileName).
  explicit NewFileSet(std::string_view tag = "tmp");
  // Removes the temporary files unless they were put in place.
  ~NewFileSet();
  NewFileSet(const NewFileSet&) = delete;
  NewFileSet& operator=(const NewFileSet&) = delete;

  // Opens `folder` and makes one temporary file for each of `names` (plain file names).
  // Temporary files that killed runs left for those names are removed first.
  bool open(const std::string& folder, const std::vector<std::string>& names);

  // Appends to the temporary file of names[file] (buffered).
  bool write(std::size_t file, const void* data, std::size_t size);
  bool write(std::size_t file, std::string_view bytes) { return write(file, bytes.data(), bytes.size()); }

  // Writes out what is buffered, syncs every file to the disk and closes it.
  bool finish();

  // A file of one of the names that may be replaced (the user agreed to it): the name, and
  // the identity its name had then (nameIdentity). Only that very file is replaced; anything
  // else under the name stops the set like any other.
  struct Replaceable {
    std::string name;
    FileIdentity identity;
  };

  // Puts every file in place under its name (after finish()). False when a name is taken
  // (takenPaths() names them) or a step fails; then nothing of this set remains and every
  // replaceable file is back under its name.
  bool place(const std::vector<Replaceable>& replaceable = {});

  // Removes the temporary files (before place()).
  void discard();

  // The folder with its final "/" and the path of names[file] in it.
  const std::string& folder() const { return folder_; }
  std::string path(std::size_t file) const;

  // What failed: the path it concerns, the system's error number and its text.
  const std::string& failedPath() const { return failedPath_; }
  int errorCode() const { return errorCode_; }
  std::string reason() const;
  // The names found taken by place(), as paths.
  const std::vector<std::string>& takenPaths() const { return taken_; }

 private:
  struct File {
    std::string name;
    std::string temp;  // empty once placed or removed
    int fd = -1;
    std::string buffer;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool placed = false;
    std::string aside;  // the replaced file's name while it waits to be removed
  };

  bool fail(const std::string& path, int code);
  bool flush(File& file);
  // Moves `from` to `to` in the folder without replacing anything there.
  bool moveNoReplace(const std::string& from, const std::string& to);
  // Takes back what place() had done: the files placed go, the replaced ones come back.
  void undo();
  void closeFolder();

  std::string tag_;
  std::string folder_;
  int folderFd_ = -1;
  std::vector<File> files_;
  std::string failedPath_;
  int errorCode_ = 0;
  std::vector<std::string> taken_;
};

}  // namespace scorch
