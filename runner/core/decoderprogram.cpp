#include "runner/core/decoderprogram.h"

#include <cstdlib>
#include <optional>

#include <unistd.h>

#include "platform/core/folders.h"
#include "runner/model/toolcommand.h"

namespace scorch {

std::string decoderProgram(std::string_view commandTemplate) {
  const std::vector<std::string> words = splitCommandTemplate(commandTemplate);
  return words.empty() ? std::string() : words.front();
}

namespace {

// The program of a template when it is named by a path (it is then started as it stands);
// nullopt when it is named without a folder (it is then looked up).
std::optional<bool> installedByPath(const std::string& program) {
  if (program.empty() || program.find('\0') != std::string::npos) return false;
  if (program.find('/') == std::string::npos) return std::nullopt;
  return ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

bool decoderInstalled(std::string_view commandTemplate) {
  const std::string program = decoderProgram(commandTemplate);
  if (const std::optional<bool> byPath = installedByPath(program)) return *byPath;
  return !findTool(program).empty();
}

DecoderCheck::DecoderCheck() : folders_(currentProgramFolders().tools) {
  // Then PATH, as the tool lookup searches it: its absolute folders in order.
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders_.emplace_back(folder);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
}

bool DecoderCheck::installed(std::string_view commandTemplate) const {
  const std::string program = decoderProgram(commandTemplate);
  if (const std::optional<bool> byPath = installedByPath(program)) return *byPath;
  return !findToolIn(program, folders_).empty();
}

}  // namespace scorch
