// Whether a decoder can run: the program its template starts is installed where the
// runner looks for it. The intake asks before it takes a file in, the burn before it
// starts the decoder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

// The program a decoder template starts: its first word (empty for an empty template).
std::string decoderProgram(std::string_view commandTemplate);

// Whether that program can be started: named without a folder, the tool lookup (findTool:
// the program folder, Scorch's own tool folders, then PATH) finds it; named by a path, it
// is an executable file there.
bool decoderInstalled(std::string_view commandTemplate);

// The same for several templates at once (the decoders of one drop): the folders a
// program is looked for in, the tool folders and then those of PATH, are found once, when
// the check is made.
class DecoderCheck {
 public:
  DecoderCheck();
  bool installed(std::string_view commandTemplate) const;

 private:
  std::vector<std::string> folders_;
};

}  // namespace scorch
