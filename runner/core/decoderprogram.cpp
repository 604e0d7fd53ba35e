#include "runner/core/decoderprogram.h"

#include <unistd.h>

#include "runner/model/toolcommand.h"

namespace scorch {

std::string decoderProgram(std::string_view commandTemplate) {
  const std::vector<std::string> words = splitCommandTemplate(commandTemplate);
  return words.empty() ? std::string() : words.front();
}

namespace {

bool installedIn(std::string_view commandTemplate, const ProgramFolders& folders) {
  const std::string program = decoderProgram(commandTemplate);
  if (program.empty() || program.find('\0') != std::string::npos) return false;
  if (program.find('/') == std::string::npos) return !findTool(program, folders).empty();
  return ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

bool decoderInstalled(std::string_view commandTemplate) {
  return installedIn(commandTemplate, currentProgramFolders());
}

DecoderCheck::DecoderCheck() : folders_(currentProgramFolders()) {}

bool DecoderCheck::installed(std::string_view commandTemplate) const { return installedIn(commandTemplate, folders_); }

}  // namespace scorch
