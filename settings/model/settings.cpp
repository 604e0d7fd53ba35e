#include "settings/model/settings.h"

#include <variant>

#include "platform/model/integertext.h"
#include "platform/model/paths.h"

namespace scorch {

namespace {

// How a key's value reaches its holder beyond the plain conversion of its kind.
enum class Rule { Plain, Speed, ReplayGainList, DitherList, MinWidth, MinHeight, MainMinWidth, MainMinHeight };

using Field = std::variant<std::string Settings::*, bool Settings::*, std::int32_t Settings::*>;

struct Entry {
  std::string_view section;
  std::string_view key;
  Field field;
  Rule rule = Rule::Plain;
};

constexpr std::string_view S = SectionScorch;
constexpr std::string_view P = SectionPreProcessing;
constexpr std::string_view V = SectionVIDuzuri;

const std::vector<Entry>& readingEntries() {
  static const std::vector<Entry> entries = {
      {S, "Writer", &Settings::Writer},
      {S, "Speed", &Settings::Speed, Rule::Speed},
      {S, "Aac", &Settings::Aac},
      {S, "Ape", &Settings::Ape},
      {S, "Flac", &Settings::Flac},
      {S, "Mp3", &Settings::Mp3},
      {S, "Mpc", &Settings::Mpc},
      {S, "Ofr", &Settings::Ofr},
      {S, "Ogg", &Settings::Ogg},
      {S, "Shn", &Settings::Shn},
      {S, "Wv", &Settings::Wv},
      {S, "Left", &Settings::Left},
      {S, "Top", &Settings::Top},
      {S, "Temp", &Settings::Temp},
      {S, "Eject", &Settings::Eject},
      {S, "QuickErase", &Settings::QuickErase},
      {S, "OnTop", &Settings::OnTop},
      {S, "Language", &Settings::Language},
      {S, "SPTI", &Settings::SPTI},
      {S, "CloseCD", &Settings::CloseCD},
      {S, "CD-TEXT", &Settings::CDTEXT},
      {S, "DecodeJobs", &Settings::DecodeJobs},
      {S, "Width", &Settings::MainWidth, Rule::MainMinWidth},
      {S, "Height", &Settings::MainHeight, Rule::MainMinHeight},
      {P, "ReplayGain", &Settings::ReplayGain},
      {P, "ReplayGainType", &Settings::ReplayGainType, Rule::ReplayGainList},
      {P, "AlbumAdditionalGain", &Settings::AlbumAdditionalGain},
      {P, "AlbumAdditionalGainValue", &Settings::AlbumAdditionalGainValue},
      {P, "AlbumHardLimiter", &Settings::AlbumHardLimiter},
      {P, "AlbumDither", &Settings::AlbumDither},
      {P, "AlbumDitherType", &Settings::AlbumDitherType, Rule::DitherList},
      {P, "TrackAdditionalGain", &Settings::TrackAdditionalGain},
      {P, "TrackAdditionalGainValue", &Settings::TrackAdditionalGainValue},
      {P, "TrackHardLimiter", &Settings::TrackHardLimiter},
      {P, "TrackDither", &Settings::TrackDither},
      {P, "TrackDitherType", &Settings::TrackDitherType, Rule::DitherList},
      {V, "Visible", &Settings::Visible},
      {V, "Left", &Settings::VIDuzuriLeft},
      {V, "Top", &Settings::VIDuzuriTop},
      {V, "Width", &Settings::Width, Rule::MinWidth},
      {V, "Height", &Settings::Height, Rule::MinHeight},
      {V, "Replace", &Settings::Replace},
      {V, "ReplaceFrom", &Settings::ReplaceFrom},
      {V, "ReplaceTo", &Settings::ReplaceTo},
      {V, "CaseSensitive", &Settings::CaseSensitive},
      {V, "Paths", &Settings::Paths},
  };
  return entries;
}

// The writing order is the reading order with OnTop written before QuickErase.
const std::vector<Entry>& writingEntries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out = readingEntries();
    std::size_t quick = 0, onTop = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].section == S && out[i].key == "QuickErase") quick = i;
      if (out[i].section == S && out[i].key == "OnTop") onTop = i;
    }
    std::swap(out[quick], out[onTop]);
    return out;
  }();
  return entries;
}

SettingKind kindOf(const Field& field) {
  if (std::holds_alternative<bool Settings::*>(field)) return SettingKind::Boolean;
  if (std::holds_alternative<std::int32_t Settings::*>(field)) return SettingKind::Integer;
  return SettingKind::Text;
}

std::vector<SettingKey> keysOf(const std::vector<Entry>& entries) {
  std::vector<SettingKey> keys;
  keys.reserve(entries.size());
  for (const Entry& e : entries) keys.push_back({e.section, e.key, kindOf(e.field)});
  return keys;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: optional sign, digits with an optional fraction, optional exponent.
// Gives whether it is non-zero, or nothing when the text is not such a number.
std::optional<bool> numberIsNonZero(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool anyDigit = false, nonZero = false;
  while (i < t.size() && isDigit(t[i])) {
    anyDigit = true;
    nonZero = nonZero || t[i] != '0';
    ++i;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) {
      anyDigit = true;
      nonZero = nonZero || t[i] != '0';
      ++i;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= t.size() || !isDigit(t[i])) return std::nullopt;
    while (i < t.size() && isDigit(t[i])) ++i;
  }
  if (i != t.size()) return std::nullopt;
  return nonZero;
}

std::int32_t listIndex(std::int32_t value, int count) { return value >= 0 && value < count ? value : -1; }

}  // namespace

Settings defaultSettings(const std::string& systemTempPath) {
  Settings s;
  s.Temp = systemTempPath;
  return s;
}

Settings startSettings(const std::string& systemTempPath) {
  Settings s = defaultSettings(systemTempPath);
  s.Left = 218;
  s.VIDuzuriLeft = 678;
  return s;
}

std::map<std::string, std::string> decoderTemplates(const Settings& s) {
  return {{"Aac", s.Aac}, {"Ape", s.Ape}, {"Flac", s.Flac}, {"Mp3", s.Mp3}, {"Mpc", s.Mpc},
          {"Ofr", s.Ofr}, {"Ogg", s.Ogg}, {"Shn", s.Shn}, {"Wv", s.Wv}};
}

void applyDefaultDecoders(Settings& settings) {
  const Settings defaults;
  settings.Aac = defaults.Aac;
  settings.Ape = defaults.Ape;
  settings.Flac = defaults.Flac;
  settings.Mp3 = defaults.Mp3;
  settings.Mpc = defaults.Mpc;
  settings.Ofr = defaults.Ofr;
  settings.Ogg = defaults.Ogg;
  settings.Shn = defaults.Shn;
  settings.Wv = defaults.Wv;
}

const std::vector<SettingKey>& settingsReadingOrder() {
  static const std::vector<SettingKey> keys = keysOf(readingEntries());
  return keys;
}

const std::vector<SettingKey>& settingsWritingOrder() {
  static const std::vector<SettingKey> keys = keysOf(writingEntries());
  return keys;
}

std::optional<bool> textToBool(std::string_view text) {
  if (equalsIgnoringCase(text, "true")) return true;
  if (equalsIgnoringCase(text, "false")) return false;
  return numberIsNonZero(text);
}

std::optional<std::int32_t> textToInt(std::string_view text) { return parseInt32(text); }

std::string boolToText(bool value) { return value ? "True" : "False"; }

std::string invalidBooleanMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid boolean value";
}

std::string invalidIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

int speedEntryIndex(std::string_view text) {
  for (std::size_t i = 0; i < SpeedEntries.size(); ++i)
    if (SpeedEntries[i] == text) return static_cast<int>(i);
  return -1;
}

SettingsLoadResult loadSettings(const IniFile& ini, Settings& settings, const std::string& systemTempPath) {
  const Settings defaults = defaultSettings(systemTempPath);
  SettingsLoadResult result;
  for (const Entry& e : readingEntries()) {
    const std::optional<std::string> stored = ini.read(e.section, e.key);
    // A text that cannot be converted is reported and the key gets its default; the
    // keys after it are read all the same.
    auto invalid = [&](std::string message) {
      result.invalid.push_back({std::string(e.section), std::string(e.key), std::move(message)});
    };
    if (const auto* text = std::get_if<std::string Settings::*>(&e.field)) {
      std::string value = stored ? *stored : defaults.*(*text);
      if (e.rule == Rule::Speed) {
        const int index = speedEntryIndex(value);
        value = std::string(SpeedEntries[index < 0 ? 0 : static_cast<std::size_t>(index)]);
      }
      settings.*(*text) = std::move(value);
    } else if (const auto* flag = std::get_if<bool Settings::*>(&e.field)) {
      if (!stored) {
        settings.*(*flag) = defaults.*(*flag);
        continue;
      }
      const std::optional<bool> value = textToBool(*stored);
      if (!value) invalid(invalidBooleanMessage(*stored));
      settings.*(*flag) = value ? *value : defaults.*(*flag);
    } else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field)) {
      std::int32_t value = defaults.*(*number);
      if (stored) {
        const std::optional<std::int32_t> converted = textToInt(*stored);
        if (converted)
          value = *converted;
        else
          invalid(invalidIntegerMessage(*stored));
      }
      switch (e.rule) {
        case Rule::ReplayGainList: value = listIndex(value, ReplayGainTypeCount); break;
        case Rule::DitherList: value = listIndex(value, DitherTypeCount); break;
        case Rule::MinWidth: value = value < EditorMinWidth ? EditorMinWidth : value; break;
        case Rule::MinHeight: value = value < EditorMinHeight ? EditorMinHeight : value; break;
        case Rule::MainMinWidth: value = value < MainMinWidth ? MainMinWidth : value; break;
        case Rule::MainMinHeight: value = value < MainMinHeight ? MainMinHeight : value; break;
        default: break;
      }
      settings.*(*number) = value;
    }
  }
  return result;
}

void saveSettings(const Settings& settings, IniFile& ini) {
  for (const Entry& e : writingEntries()) {
    if (const auto* text = std::get_if<std::string Settings::*>(&e.field))
      ini.write(e.section, e.key, settings.*(*text));
    else if (const auto* flag = std::get_if<bool Settings::*>(&e.field))
      ini.write(e.section, e.key, boolToText(settings.*(*flag)));
    else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field))
      ini.write(e.section, e.key, std::to_string(settings.*(*number)));
  }
}

std::string settingsFilePath(const std::string& programFolder) {
  return withTrailingSlash(programFolder) + std::string(SettingsFileName);
}

std::string invalidSettingsMessage(const std::string& path, const std::vector<InvalidSetting>& invalid) {
  if (invalid.empty()) return {};
  std::string message = "Some settings in \"" + path + "\" are not valid and were set to their defaults:";
  for (const InvalidSetting& i : invalid) message += "\n[" + i.section + "] " + i.key + ": " + i.message;
  return message;
}

std::string unreadableSettingsMessage(const std::string& path, const std::string& reason) {
  return "Cannot read the settings file \"" + path + "\" (" + reason +
         "). Scorch runs with the default settings and leaves the file as it is.";
}

SettingsLoadResult loadSettingsFile(const std::string& path, Settings& settings, const std::string& systemTempPath) {
  IniFile ini;
  std::string reason;
  const bool read = ini.load(path, &reason);  // a missing file reads as an empty one
  SettingsLoadResult result = loadSettings(ini, settings, systemTempPath);
  if (!read) {
    result.unreadable = true;
    result.message = unreadableSettingsMessage(path, reason);
  } else {
    result.message = invalidSettingsMessage(path, result.invalid);
  }
  return result;
}

bool saveSettingsFile(const Settings& settings, const std::string& path, std::string* error) {
  IniFile ini;
  std::string reason;
  if (!ini.load(path, &reason)) {
    // Whatever the file holds would be lost with its lines.
    if (error) *error = unreadableSettingsMessage(path, reason);
    return false;
  }
  saveSettings(settings, ini);
  return ini.save(path, error);
}

std::optional<std::string> cueSheetFromCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return std::nullopt;
  const std::string& first = arguments[1];
  if (lowerAscii(extensionOf(first)) != ".cue") return std::nullopt;
  return first;
}

std::vector<std::string> pathsFromCommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (!arguments[i].empty()) paths.push_back(arguments[i]);
  return paths;
}

}  // namespace scorch
