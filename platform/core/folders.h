// Where the program keeps its files and finds its tools.
#pragma once

#include <string>

namespace scorch {

// The folder holding scorch.ini, scorch.toc, scorch.m3u and Language/, with a trailing
// "/": the environment variable SCORCH_HOME when set, else the executable's folder.
std::string programFolder();

// The system's temporary folder (honours TMPDIR) with a trailing "/".
std::string systemTempFolder();

// Full path of an outside program named without a folder: looked up in the program's
// folder, then beside the executable, then on PATH. Empty when not found.
std::string findTool(const std::string& name);

}  // namespace scorch
