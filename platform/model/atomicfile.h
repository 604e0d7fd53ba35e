// Writing a file the program rewrites (settings, cue sheets, the TOC file, the play list)
// through a temporary file beside it and a rename, so a failed write never leaves a
// half-written or emptied file behind.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// Replaces the file at `path` with `bytes`. An existing file is made writable for its
// owner first. On failure returns false, leaves any old file as it was, and puts the
// system's reason into `error`.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace scorch
