// Feeds arbitrary bytes to the MP4 box scan as a whole file and asks for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "readers/admissionscan.h"
#include "platform/model/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  const scorch::Mp4Scan scan = scorch::ScanMp4(source);
  // The texts are always well-formed UTF-8, and a failed scan carries nothing.
  if (!scorch::isValidUtf8(scan.Name) || !scorch::isValidUtf8(scan.Artist) || !scorch::isValidUtf8(scan.Album))
    std::abort();
  if (scan.TimeScale == 0 && (scan.Duration != 0 || !scan.Name.empty())) std::abort();
  volatile std::size_t n = scorch::Mp4ScanBlockSize(size) + scan.TimeScale + static_cast<std::size_t>(scan.Duration);
  (void)n;
  return 0;
}
