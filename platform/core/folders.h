// Where the program keeps its files and finds its tools.
#pragma once

#include <string>

namespace scorch {

// The folder holding scorch.ini, scorch.toc, scorch.m3u and Language/, with a trailing
// "/": the environment variable SCORCH_HOME when set, else the executable's folder.
std::string programFolder();

// The folder the language files are read from, with a trailing "/": the program folder's
// Language/ when it holds a language file, else the one beside the executable (so a
// SCORCH_HOME of one's own still offers the languages that came with the program).
std::string languageFolder();
// The same choice between two given folders (each with a trailing "/").
std::string languageFolderOf(const std::string& programDir, const std::string& executableDir);

// The system's temporary folder (honours TMPDIR) with a trailing "/".
std::string systemTempFolder();

// Full path of an outside program named without a folder: looked up in the program's
// folder, then beside the executable, then on PATH. Empty when not found.
std::string findTool(const std::string& name);

}  // namespace scorch
