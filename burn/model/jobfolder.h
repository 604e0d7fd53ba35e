// The job folder a running Scorch decodes into: a folder of its own in the temporary folder,
// "scorch-XXXXXX/", that no other process uses.
//
// It is made new (mkdtemp: readable by the user alone, never an existing folder or a link
// someone planted), and it holds the file ".lock", locked (flock) for as long as the job
// folder object lives; the lock goes with the process, so a Scorch that was killed leaves a
// folder whose lock anyone can take. Files are deleted through the folder's own descriptor
// (unlinkat), so a link is removed as a link and nothing outside the folder is touched, and
// only names that Scorch gives its files are deleted.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

class JobFolder final {
 public:
  JobFolder() = default;
  // Removes the folder (remove()) unless keep() was called.
  ~JobFolder();
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;

  // Makes a new job folder in `tempFolder` (created with its parents when missing) and
  // locks it. False, with the folder named and the system's reason in `error`, when it
  // cannot; a folder made before is released first (remove()).
  bool create(const std::string& tempFolder, std::string* error);

  bool isOpen() const { return folderFd_ >= 0; }
  // The folder with its final "/" (empty when none is open).
  const std::string& path() const { return path_; }
  // The temporary folder it was made in, with its final "/".
  const std::string& tempFolder() const { return tempFolder_; }

  // Deletes the files Scorch made in the folder (see isJobFileName); the folder stays.
  void deleteFiles();
  // Deletes those files and the lock file, removes the folder and lets go of the lock.
  void remove();
  // Lets go of the lock and keeps the folder and its files, without the lock file, so that
  // no later Scorch takes it for one left by a killed Scorch (the TOC file names its files).
  // With `tocPath`, the folder notes the TOC file that names it (in ".kept"): once that file
  // names none of its files any more (a later burn wrote another), the folder is no longer
  // kept, and the next look for stale folders removes it.
  void keep(const std::string& tocPath = {});

 private:
  void close();

  std::string path_;
  std::string tempFolder_;
  std::string name_;
  int parentFd_ = -1;
  int folderFd_ = -1;
  int lockFd_ = -1;
};

// Whether a name in a job folder is one Scorch gives its files: a decoded track
// ("07_Song.wav", "100_x.wav"), a link the TOC file names ("toc-….wav"), the temporary file of
// a conversion or of wavegain (".NAME.tmp-PID-N", ".NAME.wavegain-PID-N"), the loudness
// measured of a decoded file (".NAME.wav.loudness"), the list of gains taken from the
// tracks' tags that the gain tool is given (kGainListName).
bool isJobFileName(std::string_view name);

inline constexpr std::string_view kGainListName = "replaygain.list";

// Deletes the files of `jobDirectory` that Scorch made there (isJobFileName); the folder and
// anything else in it stay. Symbolic links are removed as links, never followed, and a
// `jobDirectory` that is itself a link is left alone.
void deleteJobFiles(const std::string& jobDirectory);

// Removes the job folders in `tempFolder` that no running Scorch holds: folders named
// "scorch-XXXXXX" of this user, not links, that hold a ".lock" this process can lock, and
// kept folders (no lock file) whose TOC file names none of their files any more. A folder
// kept for good (no note of its TOC file) and a folder in use are left alone. Returns how
// many were removed.
int removeStaleJobFolders(const std::string& tempFolder);

// Removes the kept job folders that a TOC file's old text (`tocText`, read before the file
// was replaced) named, where the TOC file they noted no longer names them: so a later burn
// in the same program folder takes the folder of an earlier `--toc` away. Returns how many
// were removed.
int removeReleasedJobFolders(const std::string& tocText);

}  // namespace scorch
