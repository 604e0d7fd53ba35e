// Helpers shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "readers/bytesource.h"

namespace scorch::bench {

// Writes the low n bytes of v, little-endian.
inline void le(std::ostream& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Runs `body` (a load that returns whether the file came out as expected) as the timed
// loop and reports the bytes read per file.
template <typename Body>
void measure(benchmark::State& st, Body body) {
  const std::uint64_t before = fileBytesReadInThread();
  for (auto _ : st) {
    if (!body()) {
      st.SkipWithError("the file did not load as expected");
      return;
    }
  }
  st.counters["bytes_read_per_file"] = static_cast<double>(fileBytesReadInThread() - before) /
                                       static_cast<double>(st.iterations() == 0 ? 1 : st.iterations());
}

// Runs a program without a shell, its output discarded; true when it exits with 0.
bool runQuiet(std::vector<std::string> argv);

}  // namespace scorch::bench
