// Helpers shared by the benchmarks.
#pragma once

#include <string>
#include <vector>

namespace scorch::bench {

// Runs a program without a shell, its output discarded; true when it exits with 0.
bool runQuiet(std::vector<std::string> argv);

}  // namespace scorch::bench
