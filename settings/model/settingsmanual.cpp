// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/model/settingsmanual.h"

#include <algorithm>

#include "settings/model/settings.h"
#include "tools/model/extragain.h"

namespace scorch {

namespace {

// What a key does, in plain text (troffText makes it troff). Its kind, values and default
// come from the table of keys; a key added there needs a line here too.
struct KeyDescription {
  // Section and key are compared letter for letter, case included, with those of the table of
  // keys, so they must be spelled exactly as there ("CD-TEXT", "SPTI").
  std::string_view section;
  std::string_view key;
  // One line of text without a newline or troff markup: settingsManualText() escapes it, so a
  // backslash typed here would be printed as a backslash.
  std::string_view text;
};

// The order of the rows has no effect on the manual, which follows the reading order and looks
// each row up by section and key. Both are needed, since "Left", "Top", "Width" and "Height" occur
// in "Scorch" and in "VIDuzuri". Numbers inside the texts, such as "at most 64", are typed by hand
// and do not follow the constants; the "Values:" sentences that valuesText() adds do.
constexpr KeyDescription kDescriptions[] = {
    {kSectionScorch, "Writer",
     "The CD writer, as cdrdao's --device option takes it (/dev/sr0, or the bus, target and lun "
     "that cdrdao scanbus lists); chosen in the settings dialog. While it is empty, Scorch asks for a "
     "writer at start."},
    {kSectionScorch, "Speed", "The writing speed, as the speed list beside the burn button offers it."},
    {kSectionScorch, "Aac", "The decoder of AAC files and of AAC in MP4 files."},
    {kSectionScorch, "Ape", "The decoder of Monkey's Audio files."},
    {kSectionScorch, "Flac", "The decoder of FLAC files."},
    {kSectionScorch, "Mp3", "The decoder of MPEG audio files (MP3, MP2, MP1)."},
    {kSectionScorch, "Mpc", "The decoder of Musepack files."},
    {kSectionScorch, "Ofr", "The decoder of OptimFROG files."},
    {kSectionScorch, "Ogg", "The decoder of Ogg Vorbis files."},
    {kSectionScorch, "Shn", "The decoder of Shorten files."},
    {kSectionScorch, "Wv", "The decoder of WavPack files."},
    {kSectionScorch, "Opus", "The decoder of Opus files."},
    {kSectionScorch, "Alac", "The decoder of Apple Lossless (ALAC) audio in MP4 files."},
    {kSectionScorch, "Other", "The decoder of the other formats that FFmpeg reads."},
    {kSectionScorch, "Left", "The main window's left edge on the desktop, in pixels; kept by Scorch."},
    {kSectionScorch, "Top", "The main window's top edge on the desktop, in pixels; kept by Scorch."},
    {kSectionScorch, "Temp",
     "The temporary folder, in which each running Scorch makes its job folder for the decoded tracks. A "
     "text that is no absolute path stands for the system's temporary folder."},
    {kSectionScorch, "Eject", "Eject the disc after writing or erasing it (the main window's Eject box)."},
    {kSectionScorch, "QuickErase",
     "Erase CD-RW blanks quickly (only the disc's table of contents) when True, the whole disc when False."},
    {kSectionScorch, "OnTop", "The main window stays above other windows (its On Top button)."},
    {kSectionScorch, "Language",
     "The language of the windows: the name of a language file NAME.lng without its extension. English "
     "is built in."},
    {kSectionScorch, "SPTI",
     "The SCSI access layer of the Windows version; read and written back unchanged, not used on Linux."},
    {kSectionScorch, "CloseCD",
     "Close the disc after writing (the main window's Close CD box). False leaves it open for another "
     "session (cdrdao's --multi)."},
    {kSectionScorch, "CD-TEXT", "Write the disc's and the tracks' titles and performers as CD-TEXT."},
    {kSectionScorch, "DecodeJobs",
     "How many decoders run side by side during a burn; 0 (or less) runs one per processor core, and at "
     "most 64 run at once. Set by hand only."},
    {kSectionScorch, "Gapless",
     "Play the tracks' audio joined with nothing added between them: track boundaries move to the nearest "
     "CD frame edge, by at most 294 samples. False pads each track to whole frames instead."},
    {kSectionScorch, "Width", "The main window's width in pixels; kept by Scorch."},
    {kSectionScorch, "Height", "The main window's height in pixels; kept by Scorch."},
    {kSectionScorch, "Simulate",
     "The burn button runs cdrdao simulate instead of write: the laser stays off (the main window's "
     "Simulate box)."},
    {kSectionPreProcessing, "ReplayGain", "Apply ReplayGain to the decoded tracks before the write."},
    {kSectionPreProcessing, "ReplayGainType",
     "Which ReplayGain: 0 album gain (one gain for the whole disc), 1 track gain (each track on its own)."},
    {kSectionPreProcessing, "AlbumAdditionalGain", "Add AlbumAdditionalGainValue to the album gain."},
    {kSectionPreProcessing, "AlbumAdditionalGainValue",
     "The gain added to the album gain, in decibels, from -20 to +12 (wavegain's -g option)."},
    {kSectionPreProcessing, "AlbumHardLimiter",
     "Keep the album gain and bend the peaks that would pass full scale (wavegain's -t option) instead of "
     "lowering the gain."},
    {kSectionPreProcessing, "AlbumDither", "Dither when the album gain requantises the samples to 16 bits."},
    {kSectionPreProcessing, "AlbumDitherType",
     "The album gain's dither: 0 without noise shaping, 1 with light, 2 with medium, 3 with heavy noise "
     "shaping (wavegain's -d 1 to -d 4)."},
    {kSectionPreProcessing, "TrackAdditionalGain", "Add TrackAdditionalGainValue to each track gain."},
    {kSectionPreProcessing, "TrackAdditionalGainValue",
     "The gain added to each track gain, in decibels, from -20 to +12 (wavegain's -g option)."},
    {kSectionPreProcessing, "TrackHardLimiter",
     "Keep the track gain and bend the peaks that would pass full scale (wavegain's -t option) instead of "
     "lowering the gain."},
    {kSectionPreProcessing, "TrackDither", "Dither when the track gain requantises the samples to 16 bits."},
    {kSectionPreProcessing, "TrackDitherType",
     "The track gain's dither: 0 without noise shaping, 1 with light, 2 with medium, 3 with heavy noise "
     "shaping (wavegain's -d 1 to -d 4)."},
    {kSectionPreProcessing, "Loudness",
     "Where the gains come from: 0 ReplayGain 1, measured on the decoded tracks; 1 EBU R128 (the measure "
     "of ReplayGain 2, -18 LUFS), measured; 2 the ReplayGain tags the files carry (REPLAYGAIN_*, "
     "Opus's R128_*), with the tracks that have none measured as UntaggedLoudness says. An album "
     "gain from the tags is used only when every track has one of the same album."},
    {kSectionPreProcessing, "UntaggedLoudness",
     "How the tracks without ReplayGain tags are measured when Loudness is 2: 0 ReplayGain 1, 1 EBU R128."},
    {kSectionPreProcessing, "TruePeakCeiling",
     "The gain is lowered where a measured or tagged true peak would pass this ceiling, in dBTP "
     "(wavegain's -c option), unless the hard limiter is on."},
    {kSectionEditor, "Visible", "The cue sheet editor was open when Scorch quit, and opens again at start."},
    {kSectionEditor, "Left", "The cue sheet editor's left edge on the desktop, in pixels; kept by Scorch."},
    {kSectionEditor, "Top", "The cue sheet editor's top edge on the desktop, in pixels; kept by Scorch."},
    {kSectionEditor, "Width", "The cue sheet editor's width in pixels; kept by Scorch."},
    {kSectionEditor, "Height", "The cue sheet editor's height in pixels; kept by Scorch."},
    {kSectionEditor, "Replace",
     "The editor's bulk change replaces ReplaceFrom with ReplaceTo in every line of the sheet."},
    {kSectionEditor, "ReplaceFrom", "The text the editor's bulk change replaces."},
    {kSectionEditor, "ReplaceTo", "The text the editor's bulk change puts in its place."},
    {kSectionEditor, "CaseSensitive", "The bulk change's replacement tells upper and lower case apart."},
    {kSectionEditor, "Paths", "The editor's bulk change cuts the folders off the file paths of FILE lines."},
};

// Gives "[VIDuzuri] Left". The section is part of the name because the same key can stand in two
// sections.
std::string keyName(std::string_view section, std::string_view key) {
  return "[" + std::string(section) + "] " + std::string(key);
}

// A linear search in which the first matching row wins. The pointer leads into the constant table,
// so it stays valid; null means that the key has no row, and callers must test for it.
const KeyDescription* descriptionOf(std::string_view section, std::string_view key) {
  for (const KeyDescription& d : kDescriptions)
    if (d.section == section && d.key == key) return &d;
  return nullptr;
}

// A text as one bold word or phrase of its own: a macro line with the argument quoted.
std::string boldLine(std::string_view text) {
  std::string quoted;
  // troffText() has to run before the quotes are replaced: the other way round it would turn the
  // backslash of \(dq into \e. The text -o "%d" becomes .B "\-o \(dq%d\(dq". A bare quote would
  // end the macro's argument early.
  for (char c : troffText(text)) {
    if (c == '"')
      quoted += "\\(dq";
    else
      quoted += c;
  }
  return ".B \"" + quoted + "\"\n";
}

// "-20.0", "12.0": one decimal, as the settings dialog shows a gain.
std::string decibelText(double value) {
  // std::to_string writes six decimals, and the erase keeps the point and one digit after it:
  // "-20.000000" becomes "-20.0". Further digits are cut, not rounded, so 0.25 would give "0.2".
  std::string text = std::to_string(value);
  text.erase(text.find('.') + 2);
  return text;
}

std::string kindText(SettingKind kind) {
  // Without a default label, a compiler can warn here when SettingKind gains a value that has no
  // wording yet.
  switch (kind) {
    case SettingKind::Boolean: return "a switch";
    case SettingKind::Integer: return "a whole number";
    case SettingKind::Text: return "text";
  }
  return {};
}

// The sentence that says which values the key takes.
std::string valuesText(const SettingDefinition& d) {
  // Each sentence starts with .br, which puts it on a new output line within the key's paragraph,
  // and ends with a newline, because the macro that follows must begin its own line. The markup is
  // written out here; the speeds and decibel limits put into it pass through troffText() first.
  switch (d.range) {
    // Nothing to add: the kind shown beside the key already says what it takes.
    case SettingRange::Any: return {};
    case SettingRange::SpeedList: {
      std::string text = ".br\nValues: ";
      for (std::size_t i = 0; i < kSpeedEntries.size(); ++i) {
        // The last entry is joined with "or", the others with commas: "1, 2, 4" and so on to "48
        // or 52".
        if (i > 0) text += i + 1 == kSpeedEntries.size() ? " or " : ", ";
        text += "\\fB" + troffText(kSpeedEntries[i]) + "\\fR";
      }
      return text + "; any other text is reported and gets the default.\n";
    }
    case SettingRange::ListIndex:
      // Here the bound counts the list's entries, so the highest index is one less: a bound of 2
      // gives "0 or 1", a bound of 4 gives "0 to 3".
      return ".br\nValues: \\fB0\\fR " + std::string(d.bound == 2 ? "or" : "to") + " \\fB" +
             std::to_string(d.bound - 1) + "\\fR; any other number is reported and gets the default.\n";
    case SettingRange::AtMost:
      // Unlike a list's bound, this one is itself an accepted value: 64 gives "0 to 64".
      return ".br\nValues: \\fB0\\fR to \\fB" + std::to_string(d.bound) +
             "\\fR; any other number is reported and gets the default.\n";
    case SettingRange::Decibels:
      // The limits come from the gain tool's own constants, so the page follows when they change.
      // troffText() turns the sign of "-20.0" into \-, which prints as a minus.
      return ".br\nValues: a decimal number of decibels from \\fB" + troffText(decibelText(kLowestExtraGainDb)) +
             "\\fR to \\fB" + troffText(decibelText(kHighestExtraGainDb)) +
             "\\fR (a point or a comma); any other text is reported and gets the default.\n";
    case SettingRange::Ceiling:
      return ".br\nValues: a decimal number of decibels from \\fB" + troffText(decibelText(kLowestTruePeakCeilingDb)) +
             "\\fR to \\fB" + troffText(decibelText(kHighestTruePeakCeilingDb)) +
             "\\fR (a point or a comma); any other text is reported and gets the default.\n";
    case SettingRange::AtLeast:
      // A number that is too small is raised, not reported, hence the different wording: with a
      // bound of 452, a stored 300 reads as 452.
      return ".br\nValues: \\fB" + std::to_string(d.bound) + "\\fR or more; a smaller number reads as \\fB" +
             std::to_string(d.bound) + "\\fR.\n";
  }
  return {};
}

std::string defaultText(const SettingDefinition& d) {
  // Tested before the text, so that the page never shows the temporary folder of the machine it
  // was made on.
  if (d.defaultIsSystemTemp) return ".br\nDefault: the system's temporary folder (\\fB$TMPDIR\\fR, or \\fB/tmp\\fR).\n";
  // An empty bold argument would print nothing, so the missing text is put into words.
  if (d.defaultText.empty()) return ".br\nDefault: empty.\n";
  return ".br\nDefault:\n" + boldLine(d.defaultText);
}

// Splits at newlines and leaves them out. Empty lines in between are kept, but a final newline
// starts no further line: "a\nb\n" and "a\nb" both give two lines, and an empty text gives none. A
// carriage return stays part of its line.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A half-open range of offsets into the page: the body runs from bodyBegin up to, not including,
// bodyEnd, and both marker lines lie outside it. The two are equal when nothing stands between the
// markers.
struct MarkerLines {
  std::size_t bodyBegin = 0;  // offset after the begin marker's line
  std::size_t bodyEnd = 0;    // offset of the end marker's line
};

// Where the marker lines stand, when each is there exactly once and in order.
std::optional<MarkerLines> markersOf(std::string_view page) {
  std::optional<std::size_t> begin, end;
  int beginCount = 0, endCount = 0;
  std::size_t at = 0;
  // A marker counts when it is the whole line; one with a trailing space or an indent is ordinary
  // text.
  for (const std::string& line : lines(page)) {
    if (line == kManualKeysBegin) {
      ++beginCount;
      begin = at;
    } else if (line == kManualKeysEnd) {
      ++endCount;
      end = at;
    }
    // Keeps the offset at the start of the next line; the 1 is the newline that lines() dropped.
    at += line.size() + 1;
  }
  // The counts are tested first, so both offsets are known to be set when they are compared. A
  // repeated marker is refused because it would be unclear which text to replace.
  if (beginCount != 1 || endCount != 1 || *end < *begin) return std::nullopt;
  MarkerLines m;
  // Steps over the marker and its newline: a 20-character marker at offset 100 gives a body that
  // begins at 121.
  m.bodyBegin = std::min(page.size(), *begin + kManualKeysBegin.size() + 1);
  m.bodyEnd = *end;
  return m;
}

}  // namespace

// Escapes one line of plain text for troff: a backslash becomes \e, and a hyphen becomes \-, so
// that options print with a real minus sign. Double quotes pass unchanged; boldLine() deals with
// them where they matter.
std::string troffText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A point or an apostrophe at the start of a line would make troff read it as a request; the
  // zero-width \& prevents that, so ".wav" becomes "\&.wav". It is added after the loop, which
  // would otherwise escape its backslash. Just the start of the whole text is checked, so a text
  // of several lines must be passed line by line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string settingsManualText() {
  std::string out;
  std::string_view section;
  for (const SettingDefinition& d : settingDefinitions()) {
    // A heading is written whenever the section differs from the previous key's, so the keys of a
    // section must stand together in the reading order or its heading would be repeated.
    if (d.section != section) {
      section = d.section;
      out += ".SS \"[" + troffText(section) + "]\"\n";
    }
    // .TP takes the next input line as the entry's tag, so the key and its kind must share that
    // one line.
    out += ".TP\n\\fB" + troffText(d.key) + "\\fR (" + kindText(d.kind) + ")\n";
    // A key without a row is still listed with its kind, values and default; undescribedSettings()
    // names it.
    if (const KeyDescription* description = descriptionOf(d.section, d.key)) out += troffText(description->text) + "\n";
    out += valuesText(d);
    out += defaultText(d);
  }
  return out;
}

// The keys of the table that have no row in kDescriptions, in reading order; an empty result means
// that each has one.
std::vector<std::string> undescribedSettings() {
  std::vector<std::string> keys;
  for (const SettingDefinition& d : settingDefinitions())
    if (!descriptionOf(d.section, d.key)) keys.push_back(keyName(d.section, d.key));
  return keys;
}

// The reverse check: rows whose key the table does not have. A key renamed in the table alone
// shows up in both lists, with its old name here and its new one in undescribedSettings().
std::vector<std::string> describedUnknownSettings() {
  // Fetched once before the loop, since each call returns a new vector.
  const std::vector<SettingDefinition> definitions = settingDefinitions();
  std::vector<std::string> keys;
  for (const KeyDescription& k : kDescriptions) {
    const bool known = std::any_of(definitions.begin(), definitions.end(), [&k](const SettingDefinition& d) {
      return d.section == k.section && d.key == k.key;
    });
    if (!known) keys.push_back(keyName(k.section, k.key));
  }
  return keys;
}

// A copy of the text between the markers, in a form that can be compared directly with
// settingsManualText(). No value means that the markers are missing, repeated or in the wrong
// order; an empty string means that they are there with nothing between them.
std::optional<std::string> settingsManualOf(std::string_view page) {
  const std::optional<MarkerLines> m = markersOf(page);
  if (!m) return std::nullopt;
  return std::string(page.substr(m->bodyBegin, m->bodyEnd - m->bodyBegin));
}

std::optional<std::string> withSettingsManual(std::string_view page) {
  const std::optional<MarkerLines> m = markersOf(page);
  if (!m) return std::nullopt;
  // The first part ends after the begin marker's line and the last part starts with the end
  // marker, so both survive and the page can be updated again. The new text ends with a newline,
  // which keeps the end marker on a line of its own, where markersOf() can find it.
  return std::string(page.substr(0, m->bodyBegin)) + settingsManualText() + std::string(page.substr(m->bodyEnd));
}

}  // namespace scorch
