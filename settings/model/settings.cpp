/*
 * Ties each key of the settings file to a Settings field, a default and a rule in one table, and
 * works from that table for defaults, loading, saving and the list of definitions. Loading takes a
 * key's text through conversion and its rule into the field; a text that fails gives way to the
 * default and is recorded for a message. Saving first reads the file again and then writes the
 * fields into what it held. SettingsModel keeps the current values beside the defaults and tells
 * its observers after a value has changed, field by field or once for a whole replacement.
 */
#include "settings/model/settings.h"

#include <algorithm>
#include <variant>

#include "platform/model/integertext.h"
#include "platform/model/paths.h"
#include "tools/model/extragain.h"

namespace scorch {

namespace {

// How a key's value reaches its field beyond the plain conversion of its kind.
enum class Rule {
  Plain,
  Speed,
  ReplayGainList,
  DitherList,
  GainValue,
  CeilingValue,
  LoudnessList,
  UntaggedLoudnessList,
  DecodeJobs,
  // The four size rules raise a number that is too small without reporting it; the list and value
  // rules above report a bad value and use the default.
  MinWidth,
  MinHeight,
  MainMinWidth,
  MainMinHeight,
  SystemTemp
};

using Field = SettingField;
using Default = std::variant<std::string_view, bool, std::int32_t>;

// One key: where it stands, the field that holds it, its default and its rule. A key
// with the SystemTemp rule defaults to the system's temporary folder.
struct Entry {
  std::string_view section;
  std::string_view key;
  // The kind of pointer held here decides how the key is converted, compared and written. A
  // Decoder in its place stands for that decoder's command template.
  Field field;
  // Must hold the kind that fits the field: text for a string member or a decoder, otherwise bool
  // or a 32-bit number. defaultSettings takes it out with std::get, which throws
  // std::bad_variant_access on a mismatch.
  Default value;
  Rule rule = Rule::Plain;
};

// The decoders Debian has no program of their own for, and those faad does not read,
// decode through ffmpeg: it never asks (no standard input), writes over the job folder's
// file, reads the first audio stream whatever stream comes first (a video, a cover), and
// writes 32-bit samples, so a 24-bit source keeps its depth (a 16-bit one is found to be
// 16-bit by the CD audio conversion and not dithered). "file:" keeps a name from being taken
// for another protocol; RF64 once a file outgrows the 4 GB of a WAV file.
constexpr std::string_view kFfmpegTemplate =
    "ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d";

// Builds the row of one decoder template. The rule stays Plain, so loading accepts whatever
// command text the file holds.
Entry decoder(Decoder d, std::string_view defaultTemplate) {
  return {kSectionScorch, decoderKey(d), d, defaultTemplate};
}

}  // namespace

// Names the package that brings the program of the default template, so it has to change together
// with the decoder rows of readingEntries: the four kinds that use kFfmpegTemplate there are the
// four that give "ffmpeg" here. Empty for Ofr, which has a default command but no package to name.
std::string_view defaultDecoderPackage(Decoder decoder) {
  switch (decoder) {
    case Decoder::Aac: return "faad";
    case Decoder::Flac: return "flac";
    case Decoder::Mp3: return "lame";
    case Decoder::Mpc: return "musepack-tools";
    case Decoder::Ofr: return {};
    case Decoder::Ogg: return "vorbis-tools";
    case Decoder::Wv: return "wavpack";
    case Decoder::Opus: return "opus-tools";
    case Decoder::Ape:
    case Decoder::Shn:
    case Decoder::Alac:
    case Decoder::Other: return "ffmpeg";
  }
  // Reached only by a value that no case names. Without a default case the compiler can warn when
  // a new decoder is not handled above.
  return {};
}

TextId decoderNameText(Decoder decoder) {
  switch (decoder) {
    case Decoder::Aac: return TextId::DecoderNameAac;
    case Decoder::Ape: return TextId::DecoderNameApe;
    case Decoder::Flac: return TextId::DecoderNameFlac;
    case Decoder::Mp3: return TextId::DecoderNameMp3;
    case Decoder::Mpc: return TextId::DecoderNameMpc;
    case Decoder::Ofr: return TextId::DecoderNameOfr;
    case Decoder::Ogg: return TextId::DecoderNameOgg;
    case Decoder::Shn: return TextId::DecoderNameShn;
    case Decoder::Wv: return TextId::DecoderNameWv;
    case Decoder::Opus: return TextId::DecoderNameOpus;
    case Decoder::Alac: return TextId::DecoderNameAlac;
    case Decoder::Other: return TextId::DecoderNameOther;
  }
  // A value that no case names is shown under the name of the other formats.
  return TextId::DecoderNameOther;
}

namespace {

// Every key in reading order, with its default.
const std::vector<Entry>& readingEntries() {
  using I = std::int32_t;
  // Built at the first call and kept until the program ends, so references to it stay valid. The
  // order of the rows is also the order in which loading reports bad values. Left, Top, Width and
  // Height occur in two sections, so a key identifies a row only together with its section.
  static const std::vector<Entry> entries = {
      {kSectionScorch, "Writer", &Settings::writer, ""},
      {kSectionScorch, "Speed", &Settings::speed, "16", Rule::Speed},
      decoder(Decoder::Aac, "faad -o %d %s"),
      decoder(Decoder::Ape, kFfmpegTemplate),
      decoder(Decoder::Flac, "flac -d -f -o %d %s"),
      decoder(Decoder::Mp3, "lame --decode %s %d"),
      decoder(Decoder::Mpc, "mpcdec %s %d"),
      decoder(Decoder::Ofr, "ofr --decode %s --output %d"),
      decoder(Decoder::Ogg, "oggdec -o %d %s"),
      decoder(Decoder::Shn, kFfmpegTemplate),
      decoder(Decoder::Wv, "wvunpack -y %s -o %d"),
      decoder(Decoder::Opus, "opusdec --quiet --rate 48000 %s %d"),
      decoder(Decoder::Alac, kFfmpegTemplate),
      decoder(Decoder::Other, kFfmpegTemplate),
      {kSectionScorch, "Left", &Settings::mainLeft, I{192}},
      {kSectionScorch, "Top", &Settings::mainTop, I{107}},
      {kSectionScorch, "Temp", &Settings::tempFolder, "", Rule::SystemTemp},
      {kSectionScorch, "Eject", &Settings::eject, true},
      {kSectionScorch, "QuickErase", &Settings::quickErase, true},
      {kSectionScorch, "OnTop", &Settings::onTop, false},
      {kSectionScorch, "Language", &Settings::language, "English"},
      {kSectionScorch, "SPTI", &Settings::scsiPassThrough, false},
      {kSectionScorch, "CloseCD", &Settings::closeDisc, true},
      {kSectionScorch, "CD-TEXT", &Settings::cdText, true},
      {kSectionScorch, "DecodeJobs", &Settings::decodeJobs, I{0}, Rule::DecodeJobs},
      {kSectionScorch, "Gapless", &Settings::gapless, true},
      {kSectionScorch, "Width", &Settings::mainWidth, I{kMainMinWidth}, Rule::MainMinWidth},
      {kSectionScorch, "Height", &Settings::mainHeight, I{kMainMinHeight}, Rule::MainMinHeight},
      {kSectionScorch, "Simulate", &Settings::simulate, false},
      {kSectionPreProcessing, "ReplayGain", &Settings::replayGain, false},
      {kSectionPreProcessing, "ReplayGainType", &Settings::replayGainType, I{0}, Rule::ReplayGainList},
      {kSectionPreProcessing, "AlbumAdditionalGain", &Settings::albumAdditionalGain, false},
      {kSectionPreProcessing, "AlbumAdditionalGainValue", &Settings::albumAdditionalGainValue, "0.0", Rule::GainValue},
      {kSectionPreProcessing, "AlbumHardLimiter", &Settings::albumHardLimiter, false},
      {kSectionPreProcessing, "AlbumDither", &Settings::albumDither, true},
      {kSectionPreProcessing, "AlbumDitherType", &Settings::albumDitherType, I{2}, Rule::DitherList},
      {kSectionPreProcessing, "TrackAdditionalGain", &Settings::trackAdditionalGain, false},
      {kSectionPreProcessing, "TrackAdditionalGainValue", &Settings::trackAdditionalGainValue, "0.0", Rule::GainValue},
      {kSectionPreProcessing, "TrackHardLimiter", &Settings::trackHardLimiter, false},
      {kSectionPreProcessing, "TrackDither", &Settings::trackDither, true},
      {kSectionPreProcessing, "TrackDitherType", &Settings::trackDitherType, I{2}, Rule::DitherList},
      {kSectionPreProcessing, "Loudness", &Settings::loudness, I{0}, Rule::LoudnessList},
      {kSectionPreProcessing, "UntaggedLoudness", &Settings::untaggedLoudness, I{0}, Rule::UntaggedLoudnessList},
      {kSectionPreProcessing, "TruePeakCeiling", &Settings::truePeakCeiling, "-1.0", Rule::CeilingValue},
      {kSectionEditor, "Visible", &Settings::editorVisible, false},
      {kSectionEditor, "Left", &Settings::editorLeft, I{650}},
      {kSectionEditor, "Top", &Settings::editorTop, I{107}},
      {kSectionEditor, "Width", &Settings::editorWidth, I{kEditorMinWidth}, Rule::MinWidth},
      {kSectionEditor, "Height", &Settings::editorHeight, I{kEditorMinHeight}, Rule::MinHeight},
      {kSectionEditor, "Replace", &Settings::replace, true},
      {kSectionEditor, "ReplaceFrom", &Settings::replaceFrom, ".wav"},
      {kSectionEditor, "ReplaceTo", &Settings::replaceTo, ".mpc"},
      {kSectionEditor, "CaseSensitive", &Settings::caseSensitive, true},
      {kSectionEditor, "Paths", &Settings::namesOnly, true},
  };
  return entries;
}

// The fields the ReplayGain page's Default button puts back.
const std::vector<Field>& gainFields() {
  // ReplayGain and ReplayGainType stand in the same section of the file but are left out, so the
  // button leaves those two as the user set them.
  static const std::vector<Field> fields = {&Settings::albumAdditionalGain,
                                            &Settings::albumAdditionalGainValue,
                                            &Settings::albumHardLimiter,
                                            &Settings::albumDither,
                                            &Settings::albumDitherType,
                                            &Settings::trackAdditionalGain,
                                            &Settings::trackAdditionalGainValue,
                                            &Settings::trackHardLimiter,
                                            &Settings::trackDither,
                                            &Settings::trackDitherType,
                                            &Settings::loudness,
                                            &Settings::untaggedLoudness,
                                            &Settings::truePeakCeiling};
  return fields;
}

// The writing order is the reading order with OnTop written before QuickErase.
const std::vector<Entry>& writingEntries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out = readingEntries();
    // Both keys must stay in the table. An index that is never set remains 0, and the swap would
    // then move the Writer row. As the table stands, rows 18 and 19 change places.
    std::size_t quick = 0, onTop = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].section == kSectionScorch && out[i].key == "QuickErase") quick = i;
      if (out[i].section == kSectionScorch && out[i].key == "OnTop") onTop = i;
    }
    std::swap(out[quick], out[onTop]);
    return out;
  }();
  return entries;
}

// The text a text field or a decoder template holds; nullptr for other fields.
template <class SettingsType>  // Settings or const Settings
auto textOf(SettingsType& s, const Field& field) -> decltype(&s.writer) {
  // The return type follows the constness of the settings: a const Settings gives a pointer to
  // const text, any other a pointer that can be written through. Callers ask this first and take
  // nullptr to mean a flag or a number.
  if (const auto* text = std::get_if<std::string Settings::*>(&field)) return &(s.*(*text));
  if (const auto* d = std::get_if<Decoder>(&field)) return &s.decoders[*d];
  return nullptr;
}

// Copies one field's value from `from` into `to`.
void copyField(const Settings& from, Settings& to, const Field& field) {
  // The last branch uses textOf's pointer without a check, because flags and numbers have been
  // dealt with before it. A new kind of field needs a branch of its own here and in sameField.
  if (const auto* flag = std::get_if<bool Settings::*>(&field))
    to.*(*flag) = from.*(*flag);
  else if (const auto* number = std::get_if<std::int32_t Settings::*>(&field))
    to.*(*number) = from.*(*number);
  else
    *textOf(to, field) = *textOf(from, field);
}

// Text is compared character by character and not by its value, so a gain of "0" counts as
// different from the default "0.0".
bool sameField(const Settings& a, const Settings& b, const Field& field) {
  if (const auto* flag = std::get_if<bool Settings::*>(&field)) return a.*(*flag) == b.*(*flag);
  if (const auto* number = std::get_if<std::int32_t Settings::*>(&field)) return a.*(*number) == b.*(*number);
  return *textOf(a, field) == *textOf(b, field);
}

// Decoder templates count as text, and so does Speed, whose field holds the list entry, such as
// "16", and not a number.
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

// Only the letters A to Z are folded, whatever the locale. Other bytes, such as those of UTF-8
// letters, must match exactly.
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

// Unlike std::isdigit this accepts every char value, negative ones included, and does not depend
// on the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: optional sign, digits with an optional fraction, optional exponent.
// Gives whether it is non-zero, or nothing when the text is not such a number.
std::optional<bool> numberIsNonZero(std::string_view t) {
  // The text is scanned and never converted, so no number of digits can overflow. "-0.50" passes
  // the sign, then 0, 5 and 0, and gives true because of the 5.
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
  // One digit on either side of the point is enough: "5." and ".5" pass, while "", "-" and "."
  // give nothing.
  if (!anyDigit) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent needs at least one digit, so "1e" and "1e+" are refused. Its digits leave
    // nonZero alone: "0e5" is still zero, and "1e-400" is non-zero although a double could not
    // hold it.
    if (i >= t.size() || !isDigit(t[i])) return std::nullopt;
    while (i < t.size() && isDigit(t[i])) ++i;
  }
  // Anything left over makes the text invalid, a trailing space included.
  if (i != t.size()) return std::nullopt;
  return nonZero;
}

// The speed list's entries as the message names them: "1, 2, 4, ..., 52".
std::string speedList() {
  std::string list;
  for (std::string_view entry : kSpeedEntries) list += (list.empty() ? "" : ", ") + std::string(entry);
  return list;
}

// "0 .. 3"
std::string rangeText(int least, int most) { return std::to_string(least) + " .. " + std::to_string(most); }

std::string decibels(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find('.') + 2);  // one decimal, as the dialog shows it
  return text;
}

}  // namespace

// Fills the fields the table names; others keep what Settings itself starts with. The path given
// is used as it stands for the key with the SystemTemp rule, whose own default in the table is not
// looked at.
Settings defaultSettings(const std::string& systemTempPath) {
  Settings s;
  for (const Entry& e : readingEntries()) {
    if (std::string* text = textOf(s, e.field))
      *text = e.rule == Rule::SystemTemp ? systemTempPath : std::string(std::get<std::string_view>(e.value));
    else if (const auto* flag = std::get_if<bool Settings::*>(&e.field))
      s.*(*flag) = std::get<bool>(e.value);
    else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field))
      s.*(*number) = std::get<std::int32_t>(e.value);
  }
  return s;
}

// The two left positions differ from the table's 192 and 650. Loading does not use them: a key
// that is missing from the file gets the table's value, so these last only until a file has been
// loaded.
Settings startSettings(const std::string& systemTempPath) {
  Settings s = defaultSettings(systemTempPath);
  s.mainLeft = 218;
  s.editorLeft = 678;
  return s;
}

// The list is made once, at the first call, and the reference stays valid until the program ends.
const std::vector<SettingKey>& settingsReadingOrder() {
  static const std::vector<SettingKey> keys = keysOf(readingEntries());
  return keys;
}

const std::vector<SettingKey>& settingsWritingOrder() {
  static const std::vector<SettingKey> keys = keysOf(writingEntries());
  return keys;
}

// Describes each key in the table's own order. The real temporary folder differs between systems,
// so it is not asked for here; its key is marked with defaultIsSystemTemp instead.
std::vector<SettingDefinition> settingDefinitions() {
  const Settings defaults = defaultSettings("");
  std::vector<SettingDefinition> definitions;
  for (const Entry& e : readingEntries()) {
    SettingDefinition d;
    d.section = e.section;
    d.key = e.key;
    d.kind = kindOf(e.field);
    if (const std::string* text = textOf(defaults, e.field))
      d.defaultText = *text;
    else if (const auto* flag = std::get_if<bool Settings::*>(&e.field))
      d.defaultText = boolToText(defaults.*(*flag));
    else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field))
      d.defaultText = std::to_string(defaults.*(*number));
    // What the bound means depends on the range. For ListIndex it is the number of entries, so the
    // highest index allowed is one less; for AtMost and AtLeast it is itself the last value
    // allowed. These limits have to agree with those loadSettings applies.
    auto limit = [&d](SettingRange range, std::int32_t bound) {
      d.range = range;
      d.bound = bound;
    };
    // No default case: a new rule must say here what it takes.
    switch (e.rule) {
      case Rule::Plain: break;
      case Rule::Speed: d.range = SettingRange::SpeedList; break;
      case Rule::ReplayGainList: limit(SettingRange::ListIndex, kReplayGainTypeCount); break;
      case Rule::DitherList: limit(SettingRange::ListIndex, kDitherTypeCount); break;
      case Rule::GainValue: d.range = SettingRange::Decibels; break;
      case Rule::CeilingValue: d.range = SettingRange::Ceiling; break;
      case Rule::LoudnessList: limit(SettingRange::ListIndex, kLoudnessCount); break;
      case Rule::UntaggedLoudnessList: limit(SettingRange::ListIndex, kUntaggedLoudnessCount); break;
      case Rule::DecodeJobs: limit(SettingRange::AtMost, kMostDecodeJobs); break;
      case Rule::MinWidth: limit(SettingRange::AtLeast, kEditorMinWidth); break;
      case Rule::MinHeight: limit(SettingRange::AtLeast, kEditorMinHeight); break;
      case Rule::MainMinWidth: limit(SettingRange::AtLeast, kMainMinWidth); break;
      case Rule::MainMinHeight: limit(SettingRange::AtLeast, kMainMinHeight); break;
      case Rule::SystemTemp: d.defaultIsSystemTemp = true; break;
    }
    definitions.push_back(std::move(d));
  }
  return definitions;
}

// The two words are tried first, in any case, then a number, where zero is false: "TRUE", "1" and
// "-0.5" give true, "0.0" gives false. "yes" and an empty text give nothing.
std::optional<bool> textToBool(std::string_view text) {
  if (equalsIgnoringCase(text, "true")) return true;
  if (equalsIgnoringCase(text, "false")) return false;
  return numberIsNonZero(text);
}

std::optional<std::int32_t> textToInt(std::string_view text) { return parseInt32(text); }

// textToBool reads both words back, so a saved flag survives the next load.
std::string boolToText(bool value) { return value ? "True" : "False"; }

std::string invalidBooleanMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid boolean value";
}

std::string invalidIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

// Entries are compared as text and not as numbers, so "016" or "16 " is not found although "16"
// is. The result is -1 for a text that is not in the list.
int speedEntryIndex(std::string_view text) {
  for (std::size_t i = 0; i < kSpeedEntries.size(); ++i)
    if (kSpeedEntries[i] == text) return static_cast<int>(i);
  return -1;
}

// Assigns every field the table names, whatever it held before. A missing key takes its default
// without a report; a text that does not convert or breaks a list or value rule takes the default
// and is added to the result.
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
    // A value outside the setting's list or range: reported, and the default used.
    auto outside = [&](Message reason) {
      // The message stays empty and the reason is filled in. invalidSettingsMessage goes by the
      // presence of a reason to tell this case from a failed conversion.
      result.invalid.push_back({std::string(e.section), std::string(e.key), std::string(), std::move(reason)});
    };
    if (std::string* text = textOf(settings, e.field)) {
      std::string value = stored ? *stored : *textOf(defaults, e.field);
      // Only a text that came from the file is checked, here and in the two checks below, so a
      // default is never reported as the user's mistake.
      if (stored && e.rule == Rule::Speed && speedEntryIndex(value) < 0) {
        outside({TextId::SettingNotInList, {value, speedList()}});
        value = *textOf(defaults, e.field);
      }
      // An empty gain is kept and not reported; gainTenths counts such a text as 0.
      if (stored && e.rule == Rule::GainValue && !value.empty() && !isExtraGainText(value)) {
        outside({TextId::SettingNotGain, {value, decibels(kLowestExtraGainDb), decibels(kHighestExtraGainDb)}});
        value = *textOf(defaults, e.field);
      }
      if (stored && e.rule == Rule::CeilingValue && !isTruePeakCeilingText(value)) {
        outside(
            {TextId::SettingNotGain, {value, decibels(kLowestTruePeakCeilingDb), decibels(kHighestTruePeakCeilingDb)}});
        value = *textOf(defaults, e.field);
      }
      *text = std::move(value);
    } else if (const auto* flag = std::get_if<bool Settings::*>(&e.field)) {
      if (!stored) {
        settings.*(*flag) = defaults.*(*flag);
        continue;
      }
      const std::optional<bool> value = textToBool(*stored);
      if (!value) invalid(invalidBooleanMessage(*stored));
      settings.*(*flag) = value ? *value : defaults.*(*flag);
    } else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field)) {
      const std::int32_t fallback = defaults.*(*number);
      std::int32_t value = fallback;
      // Stays false for a missing key and for a text that is no number. The range check then does
      // nothing, so a text already reported is not reported a second time.
      bool converted = false;
      if (stored) {
        // Within this block the name means the converted value and hides the member pointer of the
        // same name, which is needed again when the field is assigned.
        const std::optional<std::int32_t> number = textToInt(*stored);
        converted = number.has_value();
        if (number)
          value = *number;
        else
          invalid(invalidIntegerMessage(*stored));
      }
      // Both ends are allowed. An AlbumDitherType of "-1" converts but lies below 0, so it is
      // reported with its text and the range, and the value goes back to the default 2.
      const auto within = [&](int least, int most) {
        if (!converted || (value >= least && value <= most)) return;
        outside({TextId::SettingNotInList, {*stored, rangeText(least, most)}});
        value = fallback;
      };
      // Unlike the switch in settingDefinitions this one has a default case, so the compiler does
      // not point out a missing rule: a new rule that limits a number must be added here by hand.
      switch (e.rule) {
        case Rule::ReplayGainList: within(0, kReplayGainTypeCount - 1); break;
        case Rule::DitherList: within(0, kDitherTypeCount - 1); break;
        case Rule::LoudnessList: within(0, kLoudnessCount - 1); break;
        case Rule::UntaggedLoudnessList: within(0, kUntaggedLoudnessCount - 1); break;
        case Rule::DecodeJobs: within(0, kMostDecodeJobs); break;
        // A missing or unreadable size arrives here as its default, which for these four keys
        // equals the least value, so only a number from the file can be raised. There is no upper
        // limit.
        case Rule::MinWidth: value = value < kEditorMinWidth ? kEditorMinWidth : value; break;
        case Rule::MinHeight: value = value < kEditorMinHeight ? kEditorMinHeight : value; break;
        case Rule::MainMinWidth: value = value < kMainMinWidth ? kMainMinWidth : value; break;
        case Rule::MainMinHeight: value = value < kMainMinHeight ? kMainMinHeight : value; break;
        default: break;
      }
      settings.*(*number) = value;
    }
  }
  return result;
}

// Writes every key of the table, those at their defaults included. After one save the file names
// them all, and a default changed later in the table no longer reaches that file. No rule is
// applied here; a value outside its limits is caught at the next load.
void saveSettings(const Settings& settings, IniFile& ini) {
  for (const Entry& e : writingEntries()) {
    if (const std::string* text = textOf(settings, e.field))
      ini.write(e.section, e.key, *text);
    else if (const auto* flag = std::get_if<bool Settings::*>(&e.field))
      ini.write(e.section, e.key, boolToText(settings.*(*flag)));
    else if (const auto* number = std::get_if<std::int32_t Settings::*>(&e.field))
      ini.write(e.section, e.key, std::to_string(settings.*(*number)));
  }
}

std::string settingsFilePath(const std::string& programFolder) {
  return withTrailingSlash(programFolder) + std::string(kSettingsFileName);
}

std::optional<Message> invalidSettingsMessage(const std::string& path, const std::vector<InvalidSetting>& invalid) {
  if (invalid.empty()) return std::nullopt;
  Message message{TextId::SettingsInvalid, {path}};
  message.partsOnLines = true;
  // One line each: a conversion message is the system's own, a value outside its list is
  // told in the user's language.
  for (const InvalidSetting& i : invalid) {
    // A reason goes in as a nested message, so it can be put into the user's language with the
    // line around it; a conversion message is plain text and becomes the third argument.
    if (i.reason)
      message.parts.push_back({TextId::InvalidSettingLine, {i.section, i.key}, {*i.reason}});
    else
      message.parts.push_back({TextId::InvalidSettingLine, {i.section, i.key, i.message}});
  }
  return message;
}

Message unreadableSettingsMessage(const std::string& path, const std::string& reason) {
  return {TextId::SettingsUnreadable, {path, reason}};
}

SettingsLoadResult loadSettingsFile(const std::string& path, Settings& settings, const std::string& systemTempPath) {
  IniFile ini;
  std::string reason;
  const bool read = ini.load(path, &reason);  // a missing file reads as an empty one
  SettingsLoadResult result = loadSettings(ini, settings, systemTempPath);
  // The settings have been filled in by now in either case. When the file could not be read, the
  // message says so and takes the place of the list of bad keys.
  if (!read) {
    result.unreadable = true;
    result.message = unreadableSettingsMessage(path, reason);
  } else {
    result.message = invalidSettingsMessage(path, result.invalid);
  }
  return result;
}

// A first save works without a file, since a missing one reads as empty. The error may be null and
// is written only when the result is false.
bool saveSettingsFile(const Settings& settings, const std::string& path, Message* error) {
  IniFile ini;
  std::string reason;
  if (!ini.load(path, &reason)) {
    // Whatever the file holds would be lost with its lines.
    if (error) *error = unreadableSettingsMessage(path, reason);
    return false;
  }
  saveSettings(settings, ini);
  if (ini.save(path)) return true;
  if (error) *error = {TextId::UnableToWrite, {path}};
  return false;
}

std::vector<std::string> pathsFromCommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  // Starts at 1 because the first argument is the program's own name. Nothing is treated as an
  // option, so an argument that begins with "-" is taken as a path as well.
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (!arguments[i].empty()) paths.push_back(arguments[i]);
  return paths;
}

// --- SettingsModel ---

SettingsModel::SettingsModel(const std::string& systemTempPath)
    : defaults_(defaultSettings(systemTempPath)), values_(defaults_) {}

// Adding an observer twice has no effect, so each is told once per change and a single removal is
// enough. The model keeps a bare pointer and does not own the observer, which must therefore be
// removed before it is destroyed.
void SettingsModel::addObserver(SettingsObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void SettingsModel::removeObserver(SettingsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void SettingsModel::notify(const SettingField& field) {
  // An observer may add or remove observers while it is told.
  const std::vector<SettingsObserver*> observers = observers_;
  // The loop runs over the copy, and the live list is searched before each call. An observer
  // removed during the round is skipped without its pointer being followed; one added during the
  // round hears only of later changes.
  for (SettingsObserver* o : observers)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->settingChanged(field);
}

void SettingsModel::setDecoder(Decoder decoder, std::string templateText) {
  // An unchanged text tells nobody, which also ends the circle when an observer writes back the
  // value it has just been shown.
  if (values_.decoders[decoder] == templateText) return;
  values_.decoders[decoder] = std::move(templateText);
  notify(decoder);
}

void SettingsModel::replace(const Settings& values) {
  // The values are in place before anyone is told, so observers can read them from the model. They
  // get a single settingsReplaced even if nothing differs, and no settingChanged for the separate
  // fields.
  values_ = values;
  const std::vector<SettingsObserver*> observers = observers_;
  for (SettingsObserver* o : observers)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->settingsReplaced();
}

void SettingsModel::restoreDefaultDecoders() {
  // Going through setDecoder means that only templates that differ from their default are
  // announced.
  for (Decoder d : kAllDecoders) setDecoder(d, defaults_.decoders[d]);
}

void SettingsModel::restoreDefaultGains() {
  // Fields are put back and announced one at a time, so an observer told of an early field can
  // still find old values in the later ones.
  for (const Field& field : gainFields()) {
    if (sameField(values_, defaults_, field)) continue;
    copyField(defaults_, values_, field);
    notify(field);
  }
}

SettingsLoadResult SettingsModel::load(const std::string& path) {
  // Works on a copy, so observers never see half-loaded values, and fields outside the table keep
  // what they have.
  Settings loaded = values_;
  // The defaults were made with the system's temporary folder in this field, so it serves here as
  // the path for a missing Temp key.
  SettingsLoadResult result = loadSettingsFile(path, loaded, defaults_.tempFolder);
  replace(loaded);
  return result;
}

bool SettingsModel::save(const std::string& path, Message* error) const {
  return saveSettingsFile(values_, path, error);
}

}  // namespace scorch
