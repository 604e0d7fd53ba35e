// Writing a file the program rewrites (settings, cue sheets, the TOC file, the play list)
// through a temporary file beside it and a rename, so a failed write never leaves a
// half-written or emptied file behind.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// Replaces the file at `path` with `bytes`. An existing file is made writable for its
// owner first. On failure returns false, leaves any old file as it was, and puts the
// system's reason into `error`. The temporary file is ".NAME.tmp-PID-RANDOM" beside the
// file; before it is made, the stale ones of the same file are removed
// (removeStaleTempFiles).
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files that writes of the file `name` in `folder` left behind when
// they were killed: regular files named ".NAME.tmp-PID-RANDOM" (decimal numbers) whose
// process no longer exists. A file whose process is still running (a write may be under
// way), or whose name has any other form, is never touched.
void removeStaleTempFiles(const std::string& folder, std::string_view name);

}  // namespace scorch
