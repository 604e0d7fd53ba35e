// The XSPF playlist reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/core/xspfplaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const scorch::XspfReading reading = scorch::readXspf(bytes, "/music/lists/list.xspf");
  // Either paths or an error, never both.
  if (!reading.error.empty() && !reading.paths.empty()) __builtin_trap();
  return 0;
}
