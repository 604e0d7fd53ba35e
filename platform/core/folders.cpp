#include "platform/core/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/model/paths.h"

// The installed layout, relative to the install prefix; the build sets them from its install
// directories.
#ifndef SCORCH_INSTALL_BINDIR
#define SCORCH_INSTALL_BINDIR "bin"
#endif
#ifndef SCORCH_INSTALL_DATADIR
#define SCORCH_INSTALL_DATADIR "share/scorch"
#endif
#ifndef SCORCH_INSTALL_LIBEXECDIR
#define SCORCH_INSTALL_LIBEXECDIR "libexec/scorch"
#endif

namespace scorch {

namespace {
std::string toBytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString fromBytes(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

std::string executableFolder() {
  if (QCoreApplication::instance()) return withTrailingSlash(toBytes(QCoreApplication::applicationDirPath()));
  return folderOf(toBytes(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()));
}

bool isExecutableFile(const std::string& path) {
  const QFileInfo info(fromBytes(path));
  return info.isFile() && info.isExecutable();
}

bool isFolder(const std::string& path) { return QFileInfo(fromBytes(path)).isDir(); }

std::string environment(const char* name) { return qgetenv(name).toStdString(); }

// The install prefix (with a trailing "/") when `executableDir` is PREFIX/bin/ and
// PREFIX/share/scorch/Language/ is a folder; empty otherwise.
std::string installPrefixOf(const std::string& executableDir) {
  const std::string bin = withTrailingSlash(SCORCH_INSTALL_BINDIR);
  const std::string tail = "/" + bin;
  if (executableDir.size() <= bin.size() ||
      executableDir.compare(executableDir.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  const std::string prefix = executableDir.substr(0, executableDir.size() - bin.size());
  return isFolder(prefix + withTrailingSlash(SCORCH_INSTALL_DATADIR) + "Language") ? prefix : std::string();
}

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config (a relative XDG_CONFIG_HOME is to be ignored).
std::string configFolderOf(const FolderInputs& inputs) {
  if (isAbsolutePath(inputs.configHome)) return withTrailingSlash(inputs.configHome);
  return withTrailingSlash(inputs.home.empty() ? std::string("/") : inputs.home) + ".config/";
}
}  // namespace

ProgramFolders programFoldersFor(const FolderInputs& inputs) {
  ProgramFolders f;
  const std::string exe = withTrailingSlash(inputs.executableFolder);
  const std::string prefix = installPrefixOf(exe);
  f.installed = !prefix.empty();
  f.data = f.installed ? prefix + withTrailingSlash(SCORCH_INSTALL_DATADIR) : exe;
  if (!inputs.scorchHome.empty())
    f.program = withTrailingSlash(inputs.scorchHome);
  else if (f.installed)
    f.program = configFolderOf(inputs) + "scorch/";
  else
    f.program = exe;
  f.tools.push_back(f.program);
  if (f.installed) f.tools.push_back(prefix + withTrailingSlash(SCORCH_INSTALL_LIBEXECDIR));
  if (exe != f.program) f.tools.push_back(exe);
  return f;
}

FolderInputs currentFolderInputs() {
  FolderInputs inputs;
  inputs.executableFolder = executableFolder();
  inputs.scorchHome = environment("SCORCH_HOME");
  // A relative folder is taken from the current folder once, here: every path made from it
  // (the TOC file cdrdao is given, the one --toc prints) is then absolute.
  if (!inputs.scorchHome.empty() && inputs.scorchHome[0] != '/')
    inputs.scorchHome = toBytes(QDir::cleanPath(QDir::current().absoluteFilePath(fromBytes(inputs.scorchHome))));
  inputs.configHome = environment("XDG_CONFIG_HOME");
  inputs.home = toBytes(QDir::homePath());
  return inputs;
}

ProgramFolders currentProgramFolders() { return programFoldersFor(currentFolderInputs()); }

std::string programFolder() {
  const FolderInputs inputs = currentFolderInputs();
  const ProgramFolders folders = programFoldersFor(inputs);
  if (folders.installed && inputs.scorchHome.empty() && !isFolder(folders.program)) {
    // Settings are the user's own: the folder is readable by its owner alone.
    const QString path = fromBytes(folders.program);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return folders.program;
}

std::string languageFolderOf(const std::string& programDir, const std::string& dataDir) {
  const std::string own = programDir + "Language/";
  const QDir folder(fromBytes(own));
  if (folder.exists() && !folder.entryList({QStringLiteral("*.lng")}, QDir::Files).isEmpty()) return own;
  const std::string shipped = dataDir + "Language/";
  return isFolder(shipped) ? shipped : own;
}

std::string languageFolder() {
  const ProgramFolders folders = currentProgramFolders();
  return languageFolderOf(folders.program, folders.data);
}

std::string systemTempFolder() { return withTrailingSlash(toBytes(QDir::tempPath())); }

std::string findToolIn(const std::string& name, const std::vector<std::string>& folders) {
  if (name.empty()) return {};
  for (const std::string& folder : folders) {
    const std::string candidate = withTrailingSlash(folder) + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string findTool(const std::string& name) {
  if (name.empty()) return {};
  const std::string own = findToolIn(name, currentProgramFolders().tools);
  if (!own.empty()) return own;
  return toBytes(QStandardPaths::findExecutable(fromBytes(name)));
}

}  // namespace scorch
