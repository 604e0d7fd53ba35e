#include "platform/core/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/model/paths.h"

namespace scorch {

namespace {
std::string toBytes(const QString& s) { return QFile::encodeName(s).toStdString(); }

std::string executableFolder() {
  if (QCoreApplication::instance()) return withTrailingSlash(toBytes(QCoreApplication::applicationDirPath()));
  return folderOf(toBytes(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()));
}

bool isExecutableFile(const std::string& path) {
  const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
  return info.isFile() && info.isExecutable();
}
}  // namespace

std::string programFolder() {
  const QByteArray home = qgetenv("SCORCH_HOME");
  if (!home.isEmpty()) return withTrailingSlash(home.toStdString());
  return executableFolder();
}

std::string languageFolderOf(const std::string& programDir, const std::string& executableDir) {
  const std::string own = programDir + "Language/";
  const QDir folder(QFile::decodeName(QByteArray::fromStdString(own)));
  if (folder.exists() && !folder.entryList({QStringLiteral("*.lng")}, QDir::Files).isEmpty()) return own;
  const std::string beside = executableDir + "Language/";
  const QDir other(QFile::decodeName(QByteArray::fromStdString(beside)));
  return other.exists() ? beside : own;
}

std::string languageFolder() { return languageFolderOf(programFolder(), executableFolder()); }

std::string systemTempFolder() { return withTrailingSlash(toBytes(QDir::tempPath())); }

std::string findTool(const std::string& name) {
  if (name.empty()) return {};
  for (const std::string& folder : {programFolder(), executableFolder()}) {
    const std::string candidate = folder + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return toBytes(QStandardPaths::findExecutable(QFile::decodeName(QByteArray::fromStdString(name))));
}

}  // namespace scorch
