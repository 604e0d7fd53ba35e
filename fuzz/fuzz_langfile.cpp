// Feeds arbitrary bytes to the string table as a language file and asks for every string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/model/text.h"
#include "texts/model/stringtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  scorch::StringTable table;
  table.loadLanguageText(bytes);

  for (std::size_t i = 0; i < table.loadedTexts.size(); ++i) {
    const std::string& line = table.loadedTexts[i];
    if (line.empty() || line[0] < '0' || line[0] > '9') std::abort();
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (i > 0 && scorch::StringTable::compareCaseless(table.loadedTexts[i - 1], line) > 0) std::abort();
  }
  for (int n = -1; n <= scorch::StringTable::kTextCount + 5; ++n) {
    const std::string text = table.text(n);
    if (!scorch::isValidUtf8(text)) std::abort();
    if ((n == 72 || n == 107) && text.find('|') != std::string::npos) std::abort();
  }
  return 0;
}
