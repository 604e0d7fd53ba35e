#include "burn/model/jobfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "burn/model/tocfile.h"
#include "platform/model/paths.h"
#include "platform/model/wholefile.h"

namespace scorch {

namespace {

constexpr std::string_view kPrefix = "scorch-";
constexpr char kLockName[] = ".lock";
// In a kept folder: the TOC file that names its files, and the folder as it names it.
constexpr char kKeptName[] = ".kept";
// Larger TOC files are taken to name their folders still (a TOC file is a few KB).
constexpr std::size_t kMostTocBytes = 16 * 1024 * 1024;
// A lock taken by another process's scan of stale folders in the moment between making the
// folder and locking it: a new folder is made then, this many times at most.
constexpr int kCreateAttempts = 8;

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ".NAME.TAG-PID-N" with decimal PID and N.
bool isTemporaryName(std::string_view name, std::string_view tag) {
  if (name.size() < 2 || name[0] != '.') return false;
  const std::string marker = "." + std::string(tag) + "-";
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view numbers = name.substr(at + marker.size());
  const std::size_t dash = numbers.find('-');
  return dash != std::string_view::npos && allDigits(numbers.substr(0, dash)) && allDigits(numbers.substr(dash + 1));
}

std::vector<std::string> namesIn(int folderFd) {
  std::vector<std::string> names;
  const int fd = ::dup(folderFd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Deletes the job files in the folder open as `folderFd`: never a folder, links as links.
void deleteJobFilesAt(int folderFd) {
  for (const std::string& name : namesIn(folderFd)) {
    if (!isJobFileName(name)) continue;
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
    ::unlinkat(folderFd, name.c_str(), 0);
  }
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool hasEntry(int folderFd, const char* name) {
  struct stat st {};
  return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The note of a kept folder: the TOC file's path and the folder's, one a line; nothing when
// the folder has none.
std::optional<std::pair<std::string, std::string>> keptNote(int folderFd) {
  const int fd = ::openat(folderFd, kKeptName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while (text.size() < 16384 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = text.find('\n', first + 1);
  return std::make_pair(text.substr(0, first),
                        text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

// A kept folder whose TOC file no longer names any of its files: nobody needs them. A TOC
// file that cannot be read (but is there) may still name them.
bool released(int folderFd) {
  const std::optional<std::pair<std::string, std::string>> note = keptNote(folderFd);
  if (!note || note->first.empty() || note->second.empty()) return false;
  const WholeFile toc = readWholeFile(note->first, kMostTocBytes);
  if (toc.status == WholeFile::Status::NotFound) return true;
  if (!toc.ok()) return false;
  for (const std::string& path : tocFilePaths(toc.bytes))
    if (path.compare(0, note->second.size(), note->second) == 0) return false;
  return true;
}

// A folder of `parentFd` named like a job folder, of this user and no link: opened, or -1.
int openJobFolderAt(int parentFd, const std::string& name) {
  if (name.size() != kPrefix.size() + 6 || name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::getuid())
    return -1;
  return ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the job folder `name` of `parentFd` (open as `folderFd`): Scorch's files, the lock
// and the note, then the folder, which stays when anything else is in it.
bool removeJobFolderAt(int parentFd, int folderFd, const std::string& name) {
  deleteJobFilesAt(folderFd);
  ::unlinkat(folderFd, kLockName, 0);
  ::unlinkat(folderFd, kKeptName, 0);
  return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

std::string systemReason(int code) { return std::strerror(code); }

}  // namespace

bool isJobFileName(std::string_view name) {
  // A decoded track: its number (two digits at least), "_", the rest.
  const std::size_t underscore = name.find('_');
  if (underscore != std::string_view::npos && underscore >= 2 && allDigits(name.substr(0, underscore))) return true;
  // The decoded audio of a hidden first track's file: "pregap", its number, "_", the rest.
  constexpr std::string_view pregap = "pregap";
  if (name.substr(0, pregap.size()) == pregap && underscore != std::string_view::npos &&
      underscore >= pregap.size() + 2 && allDigits(name.substr(pregap.size(), underscore - pregap.size())))
    return true;
  if (name.substr(0, 4) == "toc-" && endsWith(name, ".wav")) return true;
  if (name == kGainListName) return true;
  // The loudness measured of a file, beside it (".NAME.loudness").
  if (name.size() > 10 && name[0] == '.' && endsWith(name, ".wav.loudness")) return true;
  return isTemporaryName(name, "tmp") || isTemporaryName(name, "wavegain");
}

JobFolder::~JobFolder() { remove(); }

void JobFolder::close() {
  closeFd(lockFd_);  // the lock goes with the last descriptor of its open file
  closeFd(folderFd_);
  closeFd(parentFd_);
  path_.clear();
  name_.clear();
}

bool JobFolder::create(const std::string& tempFolder, std::string* error) {
  remove();
  const std::string parent = withTrailingSlash(tempFolder);
  auto failed = [&](const std::string& folder, int code) {
    if (error) *error = "\"" + folder + "\": " + systemReason(code);
    close();
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(parent), ec);
  parentFd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A temporary folder that could not be made is told with the reason it could not (a
  // read-only folder above it), not with the missing folder that follows from it.
  if (parentFd_ < 0) return failed(parent, ec ? ec.value() : errno);

  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string pattern = parent + std::string(kPrefix) + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes a new folder with permissions 0700, or fails: it never takes one that
    // exists, so nothing planted there in advance is used.
    if (!::mkdtemp(buffer.data())) return failed(parent, errno);
    const std::string made(buffer.data());
    const std::string name = made.substr(parent.size());
    folderFd_ = ::openat(parentFd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0) return failed(made + "/", errno);
    lockFd_ = ::openat(folderFd_, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
      const int code = errno;
      ::unlinkat(parentFd_, name.c_str(), AT_REMOVEDIR);
      return failed(made + "/", code);
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
      path_ = made + "/";
      name_ = name;
      tempFolder_ = parent;
      return true;
    }
    // Another Scorch's clean-up took the lock in the moment before ours: it removes the
    // folder; this one makes another.
    closeFd(lockFd_);
    closeFd(folderFd_);
  }
  return failed(parent, EWOULDBLOCK);
}

void JobFolder::deleteFiles() {
  if (folderFd_ >= 0) deleteJobFilesAt(folderFd_);
}

void JobFolder::remove() {
  if (folderFd_ >= 0) {
    deleteJobFilesAt(folderFd_);
    ::unlinkat(folderFd_, kLockName, 0);
    // Fails, and leaves the folder, when something Scorch did not make is still in it.
    ::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR);
  }
  close();
}

void JobFolder::keep(const std::string& tocPath) {
  if (folderFd_ >= 0 && !tocPath.empty()) {
    const int fd = ::openat(folderFd_, kKeptName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const std::string note = tocPath + "\n" + path_ + "\n";
      [[maybe_unused]] const ssize_t n = ::write(fd, note.data(), note.size());
      ::close(fd);
    }
  }
  if (folderFd_ >= 0) ::unlinkat(folderFd_, kLockName, 0);
  close();
}

void deleteJobFiles(const std::string& jobDirectory) {
  // Without its final "/", which would make the system follow a link there.
  std::string folder = jobDirectory;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  deleteJobFilesAt(fd);
  ::close(fd);
}

int removeStaleJobFolders(const std::string& tempFolder) {
  int tempFd = ::open(withTrailingSlash(tempFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tempFd < 0) return 0;
  int removed = 0;
  for (const std::string& name : namesIn(tempFd)) {
    int folderFd = openJobFolderAt(tempFd, name);
    if (folderFd < 0) continue;
    int lockFd = ::openat(folderFd, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // A lock held: in use. No lock file: kept on purpose (as long as its TOC file names it),
    // or being made this moment (it has no note yet).
    const bool stale = lockFd >= 0 ? ::flock(lockFd, LOCK_EX | LOCK_NB) == 0 : released(folderFd);
    if (stale && removeJobFolderAt(tempFd, folderFd, name)) ++removed;
    closeFd(lockFd);
    closeFd(folderFd);
  }
  closeFd(tempFd);
  return removed;
}

int removeReleasedJobFolders(const std::string& tocText) {
  std::vector<std::string> folders;
  for (const std::string& path : tocFilePaths(tocText)) {
    const std::string folder = folderOf(path);
    if (folder.size() > 1 && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  int removed = 0;
  for (const std::string& folder : folders) {
    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    const std::string parent = folderOf(withoutSlash);
    const std::string name = withoutSlash.substr(parent.size());
    if (parent.empty()) continue;
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) continue;
    int folderFd = openJobFolderAt(parentFd, name);
    if (folderFd >= 0 && !hasEntry(folderFd, kLockName) && released(folderFd) &&
        removeJobFolderAt(parentFd, folderFd, name))
      ++removed;
    closeFd(folderFd);
    closeFd(parentFd);
  }
  return removed;
}

}  // namespace scorch
