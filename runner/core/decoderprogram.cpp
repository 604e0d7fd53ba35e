#include "runner/core/decoderprogram.h"

#include <unistd.h>

#include "platform/core/folders.h"
#include "runner/model/toolcommand.h"

namespace scorch {

std::string decoderProgram(std::string_view commandTemplate) {
  const std::vector<std::string> words = splitCommandTemplate(commandTemplate);
  return words.empty() ? std::string() : words.front();
}

bool decoderInstalled(std::string_view commandTemplate) {
  const std::string program = decoderProgram(commandTemplate);
  if (program.empty() || program.find('\0') != std::string::npos) return false;
  if (program.find('/') == std::string::npos) return !findTool(program).empty();
  return ::access(program.c_str(), X_OK) == 0;
}

}  // namespace scorch
