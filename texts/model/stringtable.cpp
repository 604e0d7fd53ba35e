#include "texts/model/stringtable.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/model/paths.h"
#include "platform/model/text.h"
#include "platform/model/wholefile.h"

namespace scorch {

namespace {

// The text after the first four characters of a line (empty when it has fewer).
std::string dropFourChars(std::string_view utf8) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (chars == 4) return std::string(utf8.substr(i));
      ++chars;
    }
  }
  return {};
}

bool isEntry(std::string_view line) { return !line.empty() && line.front() >= '0' && line.front() <= '9'; }

void sortLines(std::vector<std::string>& lines, const StringTable::Compare& compare) {
  const StringTable::Compare& cmp = compare ? compare : StringTable::Compare(&StringTable::compareCaseless);
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
}

}  // namespace

const std::array<std::string_view, StringTable::kTextCount>& StringTable::builtInTexts() {
  static constexpr std::array<std::string_view, kTextCount> texts = {
      /*   0 */ "English",
      /*   1 */ "Scorch",
      /*   2 */ "Artist",
      /*   3 */ "Title",
      /*   4 */ "Scorch",
      /*   5 */ "Writing Speed",
      /*   6 */ "Eject",
      /*   7 */ "CD Length:",
      /*   8 */ "Clear",
      /*   9 */ "Add",
      /*  10 */ "Remove",
      /*  11 */ "Disc Info",
      /*  12 */ "Erase CD-RW",
      /*  13 */ "Unlock Drive",
      /*  14 */ "Settings",
      /*  15 */ "On Top",
      /*  16 */ "About",
      /*  17 */ "Quit",
      /*  18 */ "Track",
      /*  19 */ "Name",
      /*  20 */ "Length",
      /*  21 */ "Scorch Baby Scorch!!!",
      /*  22 */ "Speeed",
      /*  23 */ "Check this if you want the CD to be ejected after the scorching",
      /*  24 */ "Well, Length IS Important",
      /*  25 */ "Nah, Don't Want None Of That",
      /*  26 */ "Guess What...",
      /*  27 */ "Try this if something went wrong and you cannot eject the tray",
      /*  28 */ "\"Set Me Up, Before You Go-Go...\"",
      /*  29 */ "Toggles Always On Top",
      /*  30 */ "Blah, Blah...",
      /*  31 */ "Exit - Push",
      /*  32 */ "Drop Files Here",
      /*  33 */ "Scorching...",
      /*  34 */ "Please wait.",
      /*  35 */ "Processing files, please wait.",
      /*  36 */ "Cannot find the file!",
      /*  37 */ "Cannot open the file!",
      /*  38 */ "Error reading from file: ",
      /*  39 */ "Device not ready!",
      /*  40 */ "Finished processing file #",
      /*  41 */ "Decoding file #",
      /*  42 */ " of ",
      /*  43 */ " total.",
      /*  44 */ "Scorching",
      /*  45 */ "Finished!",
      /*  46 */ "Settings",
      /*  47 */ "OK",
      /*  48 */ "Cancel",
      /*  49 */ "Default",
      /*  50 */ "Writer",
      /*  51 */ "Temp Directory",
      /*  52 */ "Language",
      /*  53 */ "Progress",
      /*  54 */ "Disc Info",
      /*  55 */ "Erase CD-RW",
      /*  56 */ "Are you sure you want to erase the CD-RW?",
      /*  57 */ "Quick-Erase",
      /*  58 */ "Yeaaah",
      /*  59 */ "Oh No",
      /*  60 */ "Please Choose The Temp Folder",
      /*  61 */ "About",
      /*  62 */ "This program is free software: you may use, copy and pass it on at no charge.",
      /*  63 */ "Please see the readme file for details.",
      /*  64 */ "Got It!",
      /*  65 */ "Please select a writer first!",
      /*  66 */ "Estimated Time:",
      /*  67 */ "Elapsed Time:",
      /*  68 */ "Remaining Time:",
      /*  69 */ "Pre-Processing",
      /*  70 */ "Before scorching you can apply these changes to the files",
      /*  71 */ "ReplayGain",
      /*  72 */
      "Check this if you want to apply ReplayGain on the tracks.\r\nThis is done by running WaveGain.exe on the "
      "temporary wav files.\r\nThe advantage of this is that this way it can be used on all tracks\r\nregardless of "
      "the format.\r\n\r\nPlease remember that some formats support ReplayGain directly\r\nfrom the decoding command "
      "line, you just have to set it up\r\nin the Settings. The disadvantage of that is that not all "
      "formats\r\nsupport this and that it obviously won't work for wav files :).",
      /*  73 */ "Album adjustment",
      /*  74 */ "Track adjustment",
      /*  75 */ "Pick the type of ReplayGain",
      /*  76 */ "Extras",
      /*  77 */ "Some extras for yuo, for now only teh VIDuzuri",
      /*  78 */ "Open File",
      /*  79 */ "Save File",
      /*  80 */ "Undo",
      /*  81 */ "File",
      /*  82 */ "None",
      /*  83 */ "Apply These Changes To The CUE Sheet:",
      /*  84 */ "Replace",
      /*  85 */ "Case SeNsItIvE",
      /*  86 */ "Change file paths to file name only (e.g. \"C:\\track.wav\" to \"track.wav\")",
      /*  87 */ "Make it so!",
      /*  88 */ "Line",
      /*  89 */ "Col",
      /*  90 */ "Modified",
      /*  91 */ "ReplayGaining...",
      /*  92 */ "Copy List To Clipboard",
      /*  93 */ "General",
      /*  94 */ "Decoders",
      /*  95 */ "Additional Gain:",
      /*  96 */ "6dB Hard Limiter",
      /*  97 */ "Dither",
      /*  98 */ "without Noise Shaping",
      /*  99 */ "with Light Noise Shaping",
      /* 100 */ "with Medium Noise Shaping",
      /* 101 */ "with Heavy Noise Shaping",
      /* 102 */ "Split Into Tracks - Create a separate .cue file for each track",
      /* 103 */ "Play",
      /* 104 */ "Select All",
      /* 105 */ "Delete",
      /* 106 */ "Close CD",
      /* 107 */
      "If you uncheck this, the CD will not be closed.\r\nThat means a multisession CD will be created.\r\nIt is "
      "possible to append another session to such a disk,\r\ne.g. to add some data files.",
      /* 108 */ "CD-TEXT",
      /* 109 */ "Convert Files To Windows Format (CR/LF Line Endings)",
      /* 110 */ "Writing failed!",
      /* 111 */ "Cannot create the folder for the decoded files:",
      /* 112 */ "Decoding failed: track ",
      /* 113 */ "the decoder wrote no file",
      /* 114 */ "the decoder ended with exit code ",
      /* 115 */ "the decoder was stopped.",
      /* 116 */ "Its last words:",
      /* 117 */ "Scorch cannot decode this type of file.",
      /* 118 */ "it cannot be made CD audio:",
      /* 119 */ "No CD writer was found.",
      /* 120 */ "Unlocking the drive failed!",
      /* 121 */ "ReplayGain failed, the disc was not written.",
      /* 122 */ "Not enough room in the temp folder for the decoded files (MB needed / free):",
      /* 123 */ "The list is longer than 80 minutes and may not fit on the disc. Burn it anyway?",
      /* 124 */ "The cue sheet has been changed. Save the changes?",
      /* 125 */ "These files were not added:",
      /* 126 */ "more than two channels",
      /* 127 */ "unknown type",
      /* 128 */ "cannot be read",
      /* 129 */ "damaged header",
      /* 130 */ "the list is full",
      /* 131 */ "More files not added:",
      /* 132 */ "Audio files",
      /* 133 */ "Cue sheets",
      /* 134 */ "Playlists",
      /* 135 */ "All files",
      /* 136 */ "Add files",
      /* 137 */ "not 44.1 kHz audio",
      /* 138 */ "larger than 16 MB, not read",
      /* 139 */ "not a valid playlist",
      /* 140 */ "The playlists name each other too often: %1 more were not read after %2.",
      /* 141 */ "Skipped in the playlist \"%1\", not files on this computer:",
      /* 142 */ "Not renamed: the web page \"%1\" (a drop on the window renames it \"%2\").",
      /* 143 */ "Cannot create file \"%1\".",
      /* 144 */ "Cannot open file \"%1\".",
      /* 145 */ "A file name cannot hold the character \"/\".",
      /* 146 */ "None of the files given can be written to a disc.",
      /* 147 */ "DSD audio",
      /* 148 */ "RF64 is not read",
      /* 149 */ "too short to hold audio",
      /* 150 */ "no audio track",
      /* 151 */ "lists no files",
      /* 152 */ "the decoded file is shorter than the source.",
      /* 153 */ "the decoded file is longer than the source.",
      /* 154 */ "Expected:",
      /* 155 */ "Decoded:",
      /* 156 */ "Decoder command:",
      /* 157 */ "the source is missing or is no longer a regular file.",
      /* 158 */ "the decoder program was not found:",
      /* 159 */ "Check this decoder in Settings, Decoders:",
      /* 160 */ "No CD writer is chosen. Choose one in the settings.",
      /* 161 */ "A CD holds at most 99 tracks; the list has",
      /* 162 */ "Tracks shorter than 4 seconds cannot be written:",
      /* 163 */ "The list is longer than the disc in the writer holds (list / disc):",
      /* 164 */ "The list is longer than any CD holds (at most 99:59):",
      /* 165 */ "The catalog number is not 13 digits and is left out:",
      /* 166 */ "These ISRC codes are not of the form CCOOOYYSSSSS and are left out:",
      /* 167 */ "The write was stopped, the disc is unusable.",
      /* 168 */ "The disc being written will be unusable. Stop the write anyway?",
      /* 169 */ "Scorch quits when the write has ended.",
      /* 170 */ "Stopping the write, please wait...",
      /* 171 */ "Failed!",
      /* 172 */ "A second signal stops the write at once; the disc is then unusable.",
      /* 173 */ "Cancelled: the files begun are removed.",
      /* 174 */ "The decoded files are kept in",
      /* 175 */ "Writing an audio CD",
      /* 176 */ "Gapless",
      /* 177 */ "Cue sheet",
      /* 178 */ "line",
      /* 179 */ "this is no time mm:ss:ff:",
      /* 180 */ "the track has neither INDEX 01 nor INDEX 00.",
      /* 181 */ "the track stands before the first FILE line.",
      /* 182 */ "the index lies before an earlier one, or the track before it holds no audio.",
      /* 183 */ "Data tracks left out of the cue sheet",
      /* 184 */ "This file exists already. Replace it?",
      /* 185 */ "The disc was erased.",
      /* 186 */ "Erasing failed:",
      /* 187 */ "Erasing the disc, please wait. Elapsed time:",
      /* 188 */ "No program is set to play play lists, so nothing was played. The play list is:",
      /* 189 */
      "The tracks of a cue sheet keep their order together: they move as one, and a key does not delete them. "
      "Delete in the list menu removes them; Undo (Ctrl+Z) brings back what was removed.",
      /* 190 */ "Move Up",
      /* 191 */ "Move Down",
      /* 192 */ "All supported files",
      /* 193 */ "Cannot start %1: %2",
      /* 194 */ "Cannot start %1: %2 is still running.",
      /* 195 */ "Cannot start a tool: the command line names no program.",
      /* 196 */ "Simulate",
      /* 197 */
      "Check this to run the whole burn with the laser off: the disc stays blank and the list stays ready for the real "
      "write.",
      /* 198 */ "Simulation finished",
      /* 199 */ "Performer",
      /* 200 */ "free",
      /* 201 */ "too long by",
      /* 202 */ "Cannot create the link \"%1\" to \"%2\". %3",
      /* 203 */ "The track has no WAV file.",
      /* 204 */ "The job folder's path is too long.",
      /* 205 */ "The name is taken by the link to \"%1\".",
      /* 206 */ "Referenced file \"%1\" not found!",
      /* 207 */ "Cannot read the playing time of referenced file \"%1\"!",
      /* 208 */ "The cue sheet has %1 tracks, but the track list has room for only %2 more!",
      /* 209 */ "The cue sheet \"%1\" names a data file, \"%2\" (%3); Scorch writes audio tracks only.",
      /* 210 */ "The cue sheet \"%1\" holds no track.",
      /* 211 */ "The cue sheet \"%1\" holds no audio track.",
      /* 212 */ "Cannot convert \"%1\": %2.",
      /* 213 */ "unsupported sample format (%1)",
      /* 214 */ "%1 channels; only mono and stereo can be made into CD audio",
      /* 215 */ "the file holds no audio",
      /* 216 */ "it is too long for one WAV file of CD audio",
      /* 217 */ "the resampler could not be set up (%1)",
      /* 218 */ "Cannot write file \"%1\".",
      /* 219 */ "Some settings in \"%1\" are not valid and were set to their defaults:",
      /* 220 */
      "Cannot read the settings file \"%1\" (%2). Scorch runs with the default settings and leaves the file as it is.",
      /* 221 */ "No decoder is free.",
      /* 222 */ "cannot open the file (%1)",
      /* 223 */ "not a WAV file",
      /* 224 */ "a damaged WAV file (its format chunk is cut short)",
      /* 225 */ "a damaged WAV file (it has no format chunk)",
      /* 226 */ "a WAV file without audio data",
      /* 227 */ "a damaged WAV file (it claims 0 channels)",
      /* 228 */ "a damaged WAV file (it claims a sample rate of 0)",
      /* 229 */ "the file could not be read to its end",
      /* 230 */ "the resampler stopped taking samples",
      /* 231 */ "The decoded file of \"%1\" is missing or cannot be read: \"%2\".",
      /* 232 */ "The cue sheet's times lie beyond the end of \"%1\" (%2).",
      /* 233 */ "Unable to write to %1",
      /* 234 */ "the resampler failed (%1)",
      /* 235 */ "Writing the disc image",
      /* 236 */ "The disc image is written.",
      /* 237 */ "Writing the disc image failed:",
      /* 238 */ "Write to:",
      /* 239 */ "CD writer",
      /* 240 */ "Image file",
      /* 241 */
      "Where the disc goes: to the CD writer, or into a disc image (NAME.bin with NAME.cue and NAME.toc) to burn later "
      "or on another computer with any burning program.",
      /* 242 */ "Save the disc image",
      /* 243 */ "Disc image (cue sheet)",
      /* 244 */ "These files exist already. Replace them?",
      /* 245 */
      "No CD writer was found. Scorch can write the disc into an image file instead (BIN/CUE with a TOC file), to burn "
      "it later or on another computer. Write to an image file?",
      /* 246 */ "No CD writer is chosen. Write the disc into an image file instead?",
      /* 247 */ "Audio CD",
      /* 248 */ "A cue sheet cannot name a file whose name holds a double quote (\"). Please choose another name:",
      /* 249 */ "The image files exist already; Scorch does not replace them:",
      /* 250 */ "The folder for the disc image does not exist:",
      /* 251 */ "Not enough room in the folder of the disc image (MB needed / free):",
      /* 252 */ "Cannot read \"%1\" for the disc image.",
      /* 253 */ "\"%1\" is not CD audio.",
      /* 254 */ "compressed in a form that is not read",
      /* 255 */ "the %1 file is damaged (its format chunk is missing or cut short)",
      /* 256 */ "the %1 file holds no audio data",
      /* 257 */ "holds no audio files",
      /* 258 */ "Add Folder",
      /* 259 */ "Add a folder",
      /* 260 */ "[%1] %2: %3",
      /* 261 */ "'%1' is not one of the values this setting takes (%2)",
      /* 262 */ "'%1' is not a number of decibels from %2 to %3",
      /* 263 */ "Checking the disc in the writer...",
      /* 264 */ "These tracks cannot be decoded:",
      /* 265 */ "The folder for the disc image cannot be written:",
      /* 266 */ "the file changed after the burn was checked; burn again to use it as it is now.",
      /* 267 */ "The cancel came too late: the disc image was already being put in place, and it is written.",
      /* 268 */ "The additional gain \"%1\" is not a number of decibels from %2 to %3 (Settings, ReplayGain).",
      /* 269 */ "its decoder program is not installed",
      /* 270 */ "%1, from the Debian package %2",
      /* 271 */ "%1, which Debian does not package",
      /* 272 */ "%1, as Settings, Decoders names it for %2",
      /* 273 */ "Musepack of stream version 4 to 6, which no decoder in Debian decodes",
      /* 274 */ "AAC and MP4",
      /* 275 */ "Monkey's Audio",
      /* 276 */ "FLAC",
      /* 277 */ "MP3, MP2 and MP1",
      /* 278 */ "Musepack",
      /* 279 */ "OptimFROG",
      /* 280 */ "Ogg Vorbis",
      /* 281 */ "Shorten",
      /* 282 */ "WavPack",
      /* 283 */ "Opus",
      /* 284 */ "Apple Lossless (ALAC in MP4)",
      /* 285 */ "Other formats",
      /* 286 */
      "The command that decodes each kind of file into a WAV file: %s stands for the file, %d for the WAV file to "
      "write.",
      /* 287 */ "Also the MP4 files faad cannot decode: fragmented ones, and those whose first track is a video.",
      /* 288 */ "Files: %1",
      /* 289 */ "FFmpeg's libraries, which read this format, are not installed (Debian package libavformat59)",
      /* 290 */
      "A cue sheet cannot name this file: its name holds a double quote, a backslash or a line break, or is not UTF-8.",
      /* 291 */ "Save List",
      /* 292 */ "Save the track list as a cue sheet",
      /* 293 */ "Undo",
      /* 294 */ "Redo",
      /* 295 */ "Track Properties",
      /* 296 */ "The track list has changes that are not saved. Save them before Scorch quits?",
      /* 297 */ "Track Properties",
      /* 298 */ "Track %1",
      /* 299 */ "Disc",
      /* 300 */ "Songwriter",
      /* 301 */ "Composer",
      /* 302 */ "Arranger",
      /* 303 */ "Message",
      /* 304 */ "ISRC",
      /* 305 */ "Pause before the track",
      /* 306 */ "Catalog number",
      /* 307 */ "Silence before the track, as mm:ss:ff (minutes, seconds and frames of 1/75 second).",
      /* 308 */ "Besides, %1 of the cue sheet's audio lies before the track's index 1.",
      /* 309 */
      "The ISRC must be 12 characters: 5 letters or digits (country and owner), then 7 digits (year and recording).",
      /* 310 */ "The catalog number must be 13 digits.",
      /* 311 */ "The pause must be a time mm:ss:ff (minutes, seconds below 60, frames below 75).",
      /* 312 */
      "The disc's catalog number (UPC/EAN, 13 digits), written to the disc; clear it for a disc that has none.",
      /* 313 */ "The catalog number \"%1\" is not 13 digits: correct it or clear it.",
      /* 314 */ "Copies",
      /* 315 */ "How many discs to write. After each disc the tray opens and Scorch asks for the next blank one.",
      /* 316 */
      "Disc %1 of %2 is written. Put a blank disc into the writer for the next one and choose OK, or Cancel to stop.",
      /* 317 */ "Writing disc %1 of %2.",
      /* 318 */ "Disc %1 of %2 is written.",
      /* 319 */ "%1 of %2 discs written.",
      /* 320 */ "Press Enter once the blank disc is in the writer, or Ctrl-D to stop.",
      /* 321 */
      "F2 or a double click on a title or performer edits it; Track Properties (Alt+Enter) shows every CD-TEXT item "
      "and the pause.",
      /* 322 */ "Loudness",
      /* 323 */ "Gains from:",
      /* 324 */ "ReplayGain 1 (measured)",
      /* 325 */ "EBU R128 / ReplayGain 2 (measured)",
      /* 326 */ "the files' own ReplayGain tags",
      /* 327 */ "Files without tags:",
      /* 328 */ "True peak ceiling (dBTP):",
      /* 329 */ "ReplayGain from the files' tags: tracks %1.",
      /* 330 */ "ReplayGain measured with %1: tracks %2.",
      /* 331 */ "Album gain from the files' tags: %1 dB (tracks %2).",
      /* 332 */ "Not every track carries an album gain of one album: the album is measured with %1.",
      /* 333 */ "The true-peak ceiling \"%1\" is not a number of decibels from %2 to %3 (Settings, ReplayGain).",
  };
  return texts;
}

StringTable::StringTable() : defaultTexts(builtInTexts().begin(), builtInTexts().end()) {}

std::string StringTable::text(int n) const {
  if (n < 0) return {};
  const auto index = static_cast<std::size_t>(n);
  std::string text;
  if (index < loadedTexts.size())
    text = dropFourChars(loadedTexts[index]);
  else if (index < defaultTexts.size())
    text = defaultTexts[index];
  if (n == 72 || n == 107) {
    std::string broken;
    for (char c : text) {
      if (c == '|')
        broken += kLineBreak;
      else
        broken += c;
    }
    text = std::move(broken);
  }
  return text;
}

namespace {

std::string filled(const std::string& pattern, const std::vector<std::string_view>& values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const auto number = static_cast<std::size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && number < values.size()) {
      out += values[number];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

std::string StringTable::text(TextId id, std::initializer_list<std::string_view> values) const {
  return filled(text(id), std::vector<std::string_view>(values));
}

std::string StringTable::text(const Message& message) const {
  std::vector<std::string> parts;
  parts.reserve(message.parts.size());
  for (const Message& part : message.parts) parts.push_back(text(part));
  std::vector<std::string_view> values(message.values.begin(), message.values.end());
  values.insert(values.end(), parts.begin(), parts.end());
  const std::string pattern = text(message.id);
  std::string out = filled(pattern, values);
  // Parts beyond the text's highest placeholder follow it after a blank, as the detail does
  // (or each on a line of its own).
  std::size_t placeholders = 0;
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
    if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9')
      placeholders = std::max<std::size_t>(placeholders, static_cast<std::size_t>(pattern[i + 1] - '0'));
  for (std::size_t i = std::max(placeholders, message.values.size()); i < values.size(); ++i)
    out += (message.partsOnLines ? "\n" : " ") + std::string(values[i]);
  // A detail of lines of its own starts on the next line; any other follows after a blank.
  if (!message.detail.empty()) out += (message.detail.front() == '\n' ? "" : " ") + message.detail;
  return out;
}

void StringTable::loadLanguageText(std::string_view bytes) {
  loadedTexts.clear();
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    if (isEntry(line)) loadedTexts.push_back(legacyToUtf8(line));
    // A line ends with CR LF, LF or CR.
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  sortLines(loadedTexts, compare_);
}

bool StringTable::loadLanguageFile(const std::string& languageFolder, const std::string& languageName) {
  loadedTexts.clear();
  const WholeFile file = readWholeFile(languageFilePath(languageFolder, languageName), SIZE_MAX / 2);
  if (!file.ok()) return false;
  const std::string& bytes = file.bytes;
  loadLanguageText(bytes);
  return true;
}

void StringTable::setCompare(Compare compare) { compare_ = std::move(compare); }

std::string StringTable::languageFilePath(const std::string& languageFolder, const std::string& languageName) {
  return withTrailingSlash(languageFolder) + languageName + ".lng";
}

int StringTable::compareCaseless(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string> StringTable::languageNames(const std::string& languageFolder, const Compare& compare) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(languageFolder, ec);
  if (ec) return names;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    constexpr std::string_view ext = ".lng";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
    names.push_back(name.substr(0, name.size() - ext.size()));
  }
  // Directory order is arbitrary: settle ties by bytes so the list is always the same.
  std::sort(names.begin(), names.end());
  sortLines(names, compare);
  return names;
}

std::string StringTable::ownLanguageName(const std::string& languageFolder, const std::string& languageName) {
  StringTable table;
  if (!table.loadLanguageFile(languageFolder, languageName) || table.loadedTexts.empty()) return languageName;
  const std::string name = table.text(TextId::LanguageName);
  return name.empty() ? languageName : name;
}

StringTable::LanguageChoices StringTable::languageChoices(const std::string& languageFolder,
                                                          const std::string& languageName, const Compare& compare) {
  LanguageChoices choices;
  choices.entries = languageNames(languageFolder, compare);
  choices.enabled = !choices.entries.empty();
  if (!choices.enabled) choices.entries = {"English"};
  for (std::size_t i = 0; i < choices.entries.size(); ++i) {
    if (choices.entries[i] == languageName) {
      choices.selected = static_cast<int>(i);
      break;
    }
  }
  return choices;
}

}  // namespace scorch
