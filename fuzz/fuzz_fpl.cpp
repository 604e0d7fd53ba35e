// Feeds arbitrary bytes to the FPL playlist reader and asks for every entry.
#include <cstddef>
#include <cstdint>

#include "import/model/fplfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::FplFile fpl;
  if (fpl.load(source, "/lists/list.fpl")) {
    volatile std::size_t n = fpl.fileName.size();
    for (std::uint32_t i = 0; i <= fpl.entryCount + 1; ++i) n = n + fpl.entry(i).size();
    (void)n;
  }
  return 0;
}
