#include "platform/model/paths.h"

namespace scorch {

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string withTrailingSlash(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

static std::size_t nameStart(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string usableTempFolder(std::string_view folder, const std::string& systemTempPath) {
  // An empty text is no folder at all, not the root of the file system.
  if (!isAbsolutePath(folder)) return systemTempPath;
  return withTrailingSlash(folder);
}

std::string fileNameOf(std::string_view path) { return std::string(path.substr(nameStart(path))); }

std::string extensionOf(std::string_view path) {
  const std::string_view name = path.substr(nameStart(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string baseNameOf(std::string_view path) {
  const std::string_view name = path.substr(nameStart(path));
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string folderOf(std::string_view path) { return std::string(path.substr(0, nameStart(path))); }

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string normaliseSeparators(std::string_view path) {
  std::string out(path);
  const bool driveLetter = out.size() >= 2 && out[1] == ':' &&
                           ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z'));
  if (driveLetter) return out;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace scorch
