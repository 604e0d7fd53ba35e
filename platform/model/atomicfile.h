// Writing a file the program rewrites (settings, cue sheets, the TOC file, the play list,
// converted and gain-adjusted WAV files) through a temporary file beside it and a rename,
// so a failed write never leaves a half-written or emptied file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scorch {

// One file written in one step: open() makes a temporary file beside the target, write()
// and writeAt() fill it, commit() renames it over the target. Until the rename the target
// stays as it was; after any failure, and when the object goes without a commit, the
// temporary file is removed.
class AtomicFile final {
 public:
  enum class Sync {
    None,           // nothing waits for the disk
    Data,           // the new file's bytes reach the disk before the rename
    DataAndFolder,  // and the rename itself, by a sync of the folder after it
  };

  struct Options {
    // The temporary file is ".NAME.TAG-PID-RANDOM" beside the target (decimal numbers).
    std::string_view tag = "tmp";
    Sync sync = Sync::DataAndFolder;
    // The new file gets the replaced file's owner and group, where the system allows it.
    bool keepOwner = false;
    // The owner may write the new file, and the old one is made writable for its owner
    // before anything else happens, whatever its permissions said.
    bool ownerWrites = false;
    // Before the temporary file is made, those that killed writes of the same target left
    // behind are removed (removeStaleTempFiles).
    bool removeStale = false;
  };

  // Which step failed.
  enum class Step { None, Create, Write, Permissions, Replace };

  AtomicFile() : AtomicFile(Options{}) {}
  explicit AtomicFile(Options options) : options_(options) {}
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the temporary file for `path`. A symbolic link stays a link: the file it points
  // to is the one replaced. An existing target must be a regular file. The new file gets
  // the permissions of the file it replaces (a new target those of a new file).
  bool open(const std::string& path);

  // Appends to the temporary file (buffered).
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

  // Writes at an offset of the temporary file, unbuffered. Several threads may call it at
  // once (but not together with write()); it records nothing in the object: on failure
  // errno says why.
  bool writeAt(std::uint64_t offset, const void* data, std::size_t size);

  // Writes out what is buffered, sets the permissions, syncs as the options say and renames
  // the temporary file over the target.
  bool commit();

  // Removes the temporary file; the target stays as it was.
  void discard();

  // The file that is replaced (symbolic links followed) and the temporary file.
  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temp_; }

  // The step that failed, its errno and the system's text for it.
  Step failedStep() const { return failedStep_; }
  int errorCode() const { return errorCode_; }
  std::string reason() const;

 private:
  bool fail(Step step, int code);
  bool flush();

  Options options_;
  std::string target_;
  std::string temp_;
  std::string buffer_;
  int fd_ = -1;
  bool existed_ = false;
  unsigned mode_ = 0;
  unsigned owner_ = 0;
  unsigned group_ = 0;
  Step failedStep_ = Step::None;
  int errorCode_ = 0;
};

// Replaces the file at `path` with `bytes`, syncing the file and its folder. An existing
// file is made writable for its owner first. On failure returns false, leaves any old file
// as it was, and puts the system's reason into `error`. The temporary file is
// ".NAME.tmp-PID-RANDOM" beside the file; before it is made, the stale ones of the same
// file are removed (removeStaleTempFiles).
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files that writes of the file `name` in `folder` left behind when
// they were killed: regular files named ".NAME.tmp-PID-RANDOM" (decimal numbers) whose
// process no longer exists. A file whose process is still running (a write may be under
// way), or whose name has any other form, is never touched.
void removeStaleTempFiles(const std::string& folder, std::string_view name);
// The same for temporary files of another tag (".NAME.TAG-PID-RANDOM").
void removeStaleTempFiles(const std::string& folder, std::string_view name, std::string_view tag);

// A name for a temporary file of the file `name` in `folder`: ".NAME.TAG-PID-RANDOM", with
// NAME cut (never inside a UTF-8 sequence) so that the whole fits the file system's limit.
std::string temporaryFileName(const std::string& folder, std::string_view name, std::string_view tag);

}  // namespace scorch
