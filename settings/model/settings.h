// The settings file scorch.ini: every key with its typed value and default, the order in
// which keys are read and written, the text forms ("True"/"False", decimal integers), what
// is reported when a value cannot be converted or the file cannot be read, and the first
// command-line argument.
//
// The one table of keys in settings.cpp names each key's section, its field in Settings,
// its default and how its value is read; adding a setting adds a row there and a field
// here. While the program runs, SettingsModel owns the values: the windows show them and
// write the user's changes into it, the jobs read them from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/model/inifile.h"
#include "readers/formats.h"
#include "texts/model/message.h"

namespace scorch {

inline constexpr std::string_view kSettingsFileName = "scorch.ini";
inline constexpr std::string_view kSectionScorch = "Scorch";
inline constexpr std::string_view kSectionPreProcessing = "Pre-Processing";
inline constexpr std::string_view kSectionEditor = "VIDuzuri";

// The most decoders that run at once (setting DecodeJobs; 0 asks for one per core).
inline constexpr int kMostDecodeJobs = 64;

// The entries of the writing-speed list, in list order.
inline constexpr std::array<std::string_view, 14> kSpeedEntries = {"1",  "2",  "4",  "6",  "8",  "10", "12",
                                                                   "16", "20", "24", "32", "40", "48", "52"};
// Entries of the ReplayGain list (album, track) and of the two dither lists.
inline constexpr int kReplayGainTypeCount = 2;
inline constexpr int kDitherTypeCount = 4;
// Entries of the loudness list (ReplayGain 1 measured, EBU R128 measured, the files' tags)
// and of the list of the standard that measures files without tags.
inline constexpr int kLoudnessCount = 3;
inline constexpr int kUntaggedLoudnessCount = 2;
// The main window opens at its smallest size and may be made larger; the cue sheet editor
// window cannot be made smaller than its size either.
inline constexpr int kMainMinWidth = 452;
inline constexpr int kMainMinHeight = 514;
inline constexpr int kEditorMinWidth = 460;
inline constexpr int kEditorMinHeight = 539;

// The decoders in the order of their settings keys and of the Decoders page.
inline constexpr std::array<Decoder, 12> kAllDecoders = {Decoder::Aac, Decoder::Ape,  Decoder::Flac, Decoder::Mp3,
                                                         Decoder::Mpc, Decoder::Ofr,  Decoder::Ogg,  Decoder::Shn,
                                                         Decoder::Wv,  Decoder::Opus, Decoder::Alac, Decoder::Other};

// One command-line template per decoder ("%s" the source, "%d" the WAV file to write).
class DecoderTemplates {
 public:
  std::string& operator[](Decoder decoder) { return templates_.at(static_cast<std::size_t>(decoder)); }
  const std::string& operator[](Decoder decoder) const { return templates_.at(static_cast<std::size_t>(decoder)); }
  bool operator==(const DecoderTemplates&) const = default;

 private:
  std::array<std::string, kAllDecoders.size()> templates_;
};

// The values of every key. A Settings made with {} holds empty texts, false and 0; the
// defaults come from defaultSettings(), which reads them from the table of keys.
struct Settings {
  // Section "Scorch"
  std::string writer;
  std::string speed;
  DecoderTemplates decoders;  // keys "Aac", "Ape", ... (decoderKey)
  std::int32_t mainLeft{};    // main window
  std::int32_t mainTop{};
  std::string tempFolder;  // default: the system's temporary folder
  bool eject{};
  bool quickErase{};
  bool onTop{};
  std::string language;
  bool scsiPassThrough{};
  bool closeDisc{};
  bool cdText{};              // key "CD-TEXT"
  std::int32_t decodeJobs{};  // decoders at once; 0: one per processor core
  bool gapless{};             // track boundaries moved to frame edges, nothing added between tracks
  std::int32_t mainWidth{};   // main window, keys "Width" and "Height" in "Scorch"
  std::int32_t mainHeight{};
  bool simulate{};  // the burn button runs cdrdao simulate: the laser stays off

  // Section "Pre-Processing"
  bool replayGain{};
  std::int32_t replayGainType{};  // list index: 0 album, 1 track; -1 no selection
  bool albumAdditionalGain{};
  std::string albumAdditionalGainValue;
  bool albumHardLimiter{};
  bool albumDither{};
  std::int32_t albumDitherType{};  // list index 0..3; -1 no selection
  bool trackAdditionalGain{};
  std::string trackAdditionalGainValue;
  bool trackHardLimiter{};
  bool trackDither{};
  std::int32_t trackDitherType{};
  // Where the gains come from: 0 ReplayGain 1 measured, 1 EBU R128 measured, 2 the files'
  // own ReplayGain tags; -1 no selection.
  std::int32_t loudness{};
  // With the tags: how files without them are measured, 0 ReplayGain 1, 1 EBU R128.
  std::int32_t untaggedLoudness{};
  // The true peak the gain keeps the audio under, in dBTP ("-1.0").
  std::string truePeakCeiling;

  // Section "VIDuzuri" (the cue sheet editor)
  bool editorVisible{};
  std::int32_t editorLeft{};  // key "Left"
  std::int32_t editorTop{};   // key "Top"
  std::int32_t editorWidth{};
  std::int32_t editorHeight{};
  bool replace{};
  std::string replaceFrom;
  std::string replaceTo;
  bool caseSensitive{};
  bool namesOnly{};

  bool operator==(const Settings&) const = default;
};

// The Debian package that brings the program of a decoder's default template ("flac",
// "musepack-tools", ...); empty where Debian has none (OptimFROG's ofr).
std::string_view defaultDecoderPackage(Decoder decoder);

// The name of the files a decoder decodes, as the Decoders page and the messages show it.
TextId decoderNameText(Decoder decoder);

// Names one setting: its field, or the decoder whose template it is.
using SettingField = std::variant<std::string Settings::*, bool Settings::*, std::int32_t Settings::*, Decoder>;

// Every key at its default; the temp folder is the system's temporary folder.
Settings defaultSettings(const std::string& systemTempPath);

// The defaults, except that the main window's left edge is 218 and the editor's 678: values
// a load must leave nothing of. A load replaces every value (one that cannot be converted
// gets its default, not the value it had).
Settings startSettings(const std::string& systemTempPath);

enum class SettingKind { Text, Boolean, Integer };
struct SettingKey {
  std::string_view section;
  std::string_view key;
  SettingKind kind;
};
// The 54 keys in the order they are read, and in the order they are written (the same
// except that OnTop is written before QuickErase).
const std::vector<SettingKey>& settingsReadingOrder();
const std::vector<SettingKey>& settingsWritingOrder();

// What a key takes beyond the conversion of its kind, as the table of keys reads it.
enum class SettingRange {
  Any,        // any text, True/False, or any 32-bit integer
  SpeedList,  // one of kSpeedEntries; any other text is reported and gets the default
  ListIndex,  // an index into a list of `bound` entries; any other number is reported and gets the default
  AtMost,     // a number from 0 to `bound`; any other is reported and gets the default
  Decibels,   // a decimal number of decibels within the gain tool's range; any other text is reported
  Ceiling,    // a decimal number of decibels within the true-peak ceiling's range; any other text is reported
  AtLeast,    // a number below `bound` reads as `bound`
};
// One key as the table of keys defines it, for its description in the manual.
struct SettingDefinition {
  std::string_view section;
  std::string_view key;
  SettingKind kind = SettingKind::Text;
  std::string defaultText;           // as saveSettings writes the default
  bool defaultIsSystemTemp = false;  // the default is the system's temporary folder
  SettingRange range = SettingRange::Any;
  std::int32_t bound = 0;
};
// Every key in reading order.
std::vector<SettingDefinition> settingDefinitions();

// The text forms. A boolean is "True" or "False" in any letter case, or a number (0 is
// false, any other number true); an integer is a decimal number with an optional sign
// that fits 32 bits. Anything else, the empty text included, gives nothing.
std::optional<bool> textToBool(std::string_view text);
std::optional<std::int32_t> textToInt(std::string_view text);
std::string boolToText(bool value);  // "True" / "False"

// The conversion messages: "'TEXT' is not a valid boolean value" / "... integer value".
std::string invalidBooleanMessage(std::string_view text);
std::string invalidIntegerMessage(std::string_view text);

// Index of the speed entry equal to the text (exact text), or -1.
int speedEntryIndex(std::string_view text);

// A key whose text could not be converted to its kind, or whose value lies outside the
// setting's list or range.
struct InvalidSetting {
  std::string section;
  std::string key;
  // The conversion message, e.g. "'Maybe' is not a valid boolean value"; empty when
  // `reason` tells what is wrong.
  std::string message;
  // A value outside the setting's list or range, told in the user's language.
  std::optional<Message> reason = std::nullopt;

  bool operator==(const InvalidSetting&) const = default;
};

struct SettingsLoadResult {
  // Every key whose text could not be converted or lies outside the setting's list or
  // range, in reading order. Each got its default; all the other keys were read as usual,
  // so saving loses none of them.
  std::vector<InvalidSetting> invalid;
  // The file exists but could not be read (no permission, a folder, a pipe or device,
  // too large, a read error): every key has its default, and the file must not be saved
  // over, since it may well hold the user's settings.
  bool unreadable = false;
  // What to tell the user, naming the file: why it could not be read, or every invalid
  // key with its conversion message. None when there is nothing to tell (a missing file
  // included).
  std::optional<Message> message;
};

// Reads every key in reading order into `settings`, each converted by its kind. A missing
// key gives its default (the temp folder's is `systemTempPath`); a present key is taken
// as it stands, an empty text included. A boolean or integer text that cannot be
// converted gives the key's default and is listed in the result's `invalid`; the keys
// after it are read all the same. So does a value outside the setting's list or range: a
// speed that is no entry of the speed list, a list index outside its list (ReplayGain
// type, dither types), an additional gain that is no number of decibels the gain tool
// takes (an empty text stands for none typed yet and is kept), a count of decoders
// outside 0 to 64. The windows' sizes are at least their minimum sizes. The result's
// message is left empty (loadSettingsFile words it with the file's path).
SettingsLoadResult loadSettings(const IniFile& ini, Settings& settings, const std::string& systemTempPath);

// The message for keys that could not be converted or lie outside their lists: the
// file's path, then one line per key, "[SECTION] KEY: MESSAGE". Empty when `invalid` is.
std::optional<Message> invalidSettingsMessage(const std::string& path, const std::vector<InvalidSetting>& invalid);
// The message for a file that exists but cannot be read, with the system's reason.
Message unreadableSettingsMessage(const std::string& path, const std::string& reason);

// Writes all 54 keys in writing order: texts as they are, booleans as "True"/"False",
// integers in decimal. Keys already in the file keep their place.
void saveSettings(const Settings& settings, IniFile& ini);

// programFolder (with its trailing "/") + "scorch.ini".
std::string settingsFilePath(const std::string& programFolder);

// Loads the file at `path` into `settings`. A missing file gives every default and no
// message. A file that cannot be read gives every default, `unreadable` and its message;
// keys that cannot be converted give their defaults and one message naming them all.
SettingsLoadResult loadSettingsFile(const std::string& path, Settings& settings, const std::string& systemTempPath);

// Re-reads the file as it is now, writes every key into it and saves it through a
// temporary file and a rename. A file that exists but cannot be read is not replaced:
// `error` gets unreadableSettingsMessage(). When the write fails `error` gets
// "Unable to write to PATH". Either way the earlier file is left as it was.
bool saveSettingsFile(const Settings& settings, const std::string& path, Message* error = nullptr);

// Every file named after the program's name, in the order given (empty ones left out).
std::vector<std::string> pathsFromCommandLine(const std::vector<std::string>& arguments);

// What changed in the settings, for the windows that show them and the program.
class SettingsObserver {
 public:
  virtual ~SettingsObserver() = default;
  // One setting has a new value.
  virtual void settingChanged(const SettingField& /*field*/) {}
  // Any setting may have a new value: the file was read.
  virtual void settingsReplaced() {}
};

// The one owner of the settings while the program runs. Windows load their controls from
// it and write what the user changes into it; the burn, the drive commands and the erase
// read their values from it. Every change is told to the observers.
class SettingsModel {
 public:
  // Every setting at its default; `systemTempPath` is the temporary folder's default.
  explicit SettingsModel(const std::string& systemTempPath);
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  const Settings& values() const { return values_; }
  // The default of every key (the temporary folder's is the system's).
  const Settings& defaults() const { return defaults_; }

  void addObserver(SettingsObserver* observer);
  void removeObserver(SettingsObserver* observer);

  // Sets one setting; the observers hear of it when the value differs.
  template <class T, class V>
  void set(T Settings::*field, V&& value) {
    T converted(std::forward<V>(value));
    if (values_.*field == converted) return;
    values_.*field = std::move(converted);
    notify(SettingField(field));
  }
  void setDecoder(Decoder decoder, std::string templateText);
  // Every setting at once (a file read); the observers hear settingsReplaced().
  void replace(const Settings& values);

  // The Decoders page's Default button: every decoder template and nothing else.
  void restoreDefaultDecoders();
  // The ReplayGain page's Default button: both gain groups.
  void restoreDefaultGains();

  // Reads the file at `path` (see loadSettingsFile) and takes what it holds.
  SettingsLoadResult load(const std::string& path);
  // Writes every setting into the file at `path` (see saveSettingsFile).
  bool save(const std::string& path, Message* error = nullptr) const;

 private:
  void notify(const SettingField& field);

  Settings defaults_;
  Settings values_;
  std::vector<SettingsObserver*> observers_;
};

}  // namespace scorch
