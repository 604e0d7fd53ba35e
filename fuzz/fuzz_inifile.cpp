// Feeds arbitrary bytes to the INI reader as a settings file, loads every setting, writes
// them all back and checks that the written file reads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/model/inifile.h"
#include "platform/model/text.h"
#include "settings/model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  scorch::IniFile ini = scorch::IniFile::fromText(bytes);

  for (const std::string& section : ini.sections()) {
    for (const std::string& key : ini.keys(section)) {
      const auto value = ini.read(section, key);
      if (!value || value->size() > scorch::IniFile::kMaxValueChars * 4 || !scorch::isValidUtf8(*value)) std::abort();
    }
  }

  const std::string temp = "/tmp/";
  scorch::Settings settings = scorch::startSettings(temp);
  const scorch::SettingsLoadResult result = scorch::loadSettings(ini, settings, temp);
  for (const scorch::InvalidSetting& invalid : result.invalid)
    if (invalid.section.empty() || invalid.key.empty() || (invalid.message.empty() && !invalid.reason)) std::abort();

  scorch::saveSettings(settings, ini);
  const std::string written = ini.text();
  if (!scorch::isValidUtf8(written)) std::abort();

  // What was written reads back completely and to the same values.
  scorch::Settings again = scorch::startSettings(temp);
  const scorch::SettingsLoadResult second = scorch::loadSettings(scorch::IniFile::fromText(written), again, temp);
  if (!second.invalid.empty() || !(again == settings)) std::abort();
  // Writing the same values again changes nothing.
  scorch::IniFile twice = scorch::IniFile::fromText(written);
  const std::string reparsed = twice.text();
  scorch::saveSettings(settings, twice);
  if (twice.text() != reparsed) std::abort();
  return 0;
}
