#include "import/model/cuesheet.h"

#include <filesystem>
#include <system_error>

#include <algorithm>

#include "disc/model/timetext.h"
#include "import/model/textlines.h"
#include "platform/model/paths.h"

namespace scorch {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The first word of `text` (blanks and tabs separate words) and what follows it.
std::string_view firstWord(std::string_view text, std::string_view* rest = nullptr) {
  text = trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  if (rest) *rest = trimmed(text.substr(end));
  return text.substr(0, end);
}

// A command's value: the text between the line's first and last double quote when it has
// two, so that titles holding quotes keep them; else the next word.
std::string_view quotedOrWord(std::string_view rest) {
  const std::size_t open = rest.find('"');
  const std::size_t close = rest.rfind('"');
  if (open != std::string_view::npos && close > open) return rest.substr(open + 1, close - open - 1);
  std::string_view word = firstWord(rest);
  if (!word.empty() && word.front() == '"') word.remove_prefix(1);  // a quote never closed
  return word;
}

// An ISRC as it is printed, with hyphens between its parts (CC-OOO-YY-SSSSS), is the code
// of those parts joined; anything else stays as it is (and is checked as it stands).
std::string isrcWithoutHyphens(std::string_view code) {
  if (code.size() != 15) return std::string(code);
  std::string joined;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const bool between = i == 2 || i == 6 || i == 9;
    if ((code[i] == '-') != between) return std::string(code);
    if (!between) joined += code[i];
  }
  return joined;
}

}  // namespace

std::string cueFileName(std::string_view line, std::string_view folder) {
  std::string_view rest;
  firstWord(line, &rest);  // FILE
  // The type (WAVE, MP3, ...) follows an unquoted name as a word of its own.
  return resolveListedPath(quotedOrWord(rest), folder);
}

std::string cueFileType(std::string_view line) {
  std::string_view rest;
  firstWord(line, &rest);
  const std::size_t close = rest.rfind('"');
  if (rest.find('"') != std::string_view::npos && close != std::string_view::npos && close > rest.find('"'))
    rest = rest.substr(close + 1);
  else
    firstWord(rest, &rest);
  return upperAscii(firstWord(rest));
}

bool isDataFileType(std::string_view type) { return type == "BINARY" || type == "MOTOROLA"; }

bool isRawAudioFile(const CueSheet& sheet, std::size_t file) {
  if (file >= sheet.fileTypes.size() || sheet.fileTypes[file] != "BINARY") return false;
  bool any = false;
  for (const CueTrack& track : sheet.tracks) {
    if (track.file != static_cast<int>(file)) continue;
    if (!track.isAudio()) return false;
    any = true;
  }
  return any;
}

std::string rawAudioSeconds(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::path(path), ec);
  if (ec) return {};
  return std::to_string(bytes / 176400);
}

namespace {
// A file whose sectors are data: a BINARY or MOTOROLA file that is not raw audio.
bool holdsData(const CueSheet& sheet, std::size_t file) {
  return isDataFileType(sheet.fileTypes[file]) && !isRawAudioFile(sheet, file);
}
}  // namespace

CueSheet parseCueSheet(std::string_view text, std::string_view folder) {
  CueSheet sheet;
  std::vector<bool> ownPerformer;
  int lineNumber = 0;
  for (const std::string& line : splitTextLines(text)) {
    ++lineNumber;
    std::string_view rest;
    const std::string command = upperAscii(firstWord(line, &rest));
    CueTrack* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
    const int currentFile = static_cast<int>(sheet.files.size()) - 1;
    if (command == "FILE") {
      sheet.files.push_back(cueFileName(line, folder));
      sheet.fileTypes.push_back(cueFileType(line));
    } else if (command == "TRACK") {
      CueTrack& added = sheet.tracks.emplace_back();
      std::string_view type;
      const std::string_view number = firstWord(rest, &type);
      added.number = 0;
      for (const char c : number) {
        if (c < '0' || c > '9' || added.number > 999) {
          added.number = 0;
          break;
        }
        added.number = added.number * 10 + (c - '0');
      }
      added.type = upperAscii(firstWord(type));
      added.line = lineNumber;
      added.file = currentFile;
      ownPerformer.push_back(false);
    } else if (!track) {
      // Commands before the first TRACK describe the disc.
      if (command == "CATALOG")
        sheet.catalog = std::string(quotedOrWord(rest));
      else if (command == "PERFORMER")
        sheet.performer = std::string(quotedOrWord(rest));
      else if (command == "TITLE")
        sheet.title = std::string(quotedOrWord(rest));
      else if (command == "REM" && upperAscii(firstWord(rest, &rest)) == "MESSAGE")
        sheet.message = std::string(quotedOrWord(rest));
    } else if (command == "TITLE") {
      track->title = std::string(quotedOrWord(rest));
    } else if (command == "PERFORMER") {
      track->performer = std::string(quotedOrWord(rest));
      ownPerformer.back() = true;
    } else if (command == "SONGWRITER") {
      track->songwriter = std::string(quotedOrWord(rest));
    } else if (command == "REM") {
      const std::string what = upperAscii(firstWord(rest, &rest));
      if (what == "COMPOSER") track->composer = std::string(quotedOrWord(rest));
      if (what == "ARRANGER") track->arranger = std::string(quotedOrWord(rest));
      if (what == "MESSAGE") track->message = std::string(quotedOrWord(rest));
      if (what == "SCORCH") {
        std::string_view value;
        const std::string mark = upperAscii(firstWord(rest, &value));
        if (mark == "FILE") track->listOrigin = "FILE";
        if (mark == "SHEET") track->listOrigin = "SHEET " + std::string(firstWord(value));
        if (mark == "BEGIN") {
          track->begin = std::string(firstWord(value));
          track->beginLine = lineNumber;
        }
        if (mark == "END") {
          track->end = std::string(firstWord(value));
          track->endLine = lineNumber;
        }
      }
    } else if (command == "ISRC") {
      track->isrc = isrcWithoutHyphens(quotedOrWord(rest));
      track->isrcLine = lineNumber;
    } else if (command == "PREGAP") {
      track->pregap = std::string(firstWord(rest));
      track->pregapLine = lineNumber;
    } else if (command == "INDEX") {
      std::string_view time;
      const std::string_view number = firstWord(rest, &time);
      if (number == "00" || number == "0") {
        track->index00 = std::string(firstWord(time));
        track->index00File = currentFile;
        track->index00Line = lineNumber;
      }
      if (number == "01" || number == "1") {
        track->index01 = std::string(firstWord(time));
        track->index01File = currentFile;
        track->index01Line = lineNumber;
      }
    }
  }
  // A track without a PERFORMER of its own is the disc performer's.
  if (sheet.performer)
    for (std::size_t k = 0; k < sheet.tracks.size(); ++k)
      if (!ownPerformer[k]) sheet.tracks[k].performer = *sheet.performer;
  return sheet;
}

namespace {

// A place in the sheet's audio: a file (its number among the FILE lines) and frames from
// its start. A file's end and the next file's start are the same place on the disc.
struct CuePosition {
  int file = 0;
  Frames frame;
  auto operator<=>(const CuePosition&) const = default;
};

// mm:ss:ff with two or more digits of minutes, seconds below 60 and frames below 75.
std::optional<Frames> cueTime(std::string_view text) {
  std::int32_t parts[3] = {0, 0, 0};
  int part = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == ':') {
      if (digits == 0 || ++part > 2) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits == 0 || parts[1] > 59 || parts[2] > 74) return std::nullopt;
  return Frames((parts[0] * 60 + parts[1]) * Frames::kPerSecond + parts[2]);
}

}  // namespace

CueImportPlan planCueImport(const CueSheet& sheet, int first, int maxTracks, const CueFileQueries& files) {
  CueImportPlan plan;
  plan.first = first;
  const auto fail = [&plan](CueFailure failure, int line, std::string file = {}, std::string detail = {}) {
    plan.failure = failure;
    plan.line = line;
    plan.file = std::move(file);
    plan.detail = std::move(detail);
    plan.tracks.clear();
    return plan;
  };

  // Data tracks are left out; the audio tracks come in.
  std::vector<const CueTrack*> audio;
  for (const CueTrack& t : sheet.tracks) {
    if (t.isAudio())
      audio.push_back(&t);
    else
      plan.dataTracks.push_back(t.number);
  }
  const std::size_t count = audio.size();
  if (count > 0) {
    const long long lastNumber = static_cast<long long>(first) - 1 + static_cast<long long>(count);
    if (first < 1 || lastNumber > maxTracks) return fail(CueFailure::TooManyTracks, 0);
  }

  // Where each track begins and where its index 1 lies.
  struct Planned {
    CuePosition begin, index1;
    std::optional<Frames> pregap;
  };
  std::vector<Planned> planned(count);
  for (std::size_t k = 0; k < count; ++k) {
    const CueTrack& t = *audio[k];
    Planned& p = planned[k];
    if (t.file < 0) return fail(CueFailure::NoFile, t.line);
    std::optional<Frames> at00, at01;
    if (!t.index00.empty() && !(at00 = cueTime(t.index00)))
      return fail(CueFailure::BadTime, t.index00Line, {}, t.index00);
    if (!t.index01.empty() && !(at01 = cueTime(t.index01)))
      return fail(CueFailure::BadTime, t.index01Line, {}, t.index01);
    if (!t.pregap.empty() && !(p.pregap = cueTime(t.pregap)))
      return fail(CueFailure::BadTime, t.pregapLine, {}, t.pregap);
    if (!at00 && !at01) return fail(CueFailure::NoIndex, t.line);
    const CuePosition pos00{t.index00File, at00.value_or(Frames(0))};
    const CuePosition pos01{t.index01File, at01.value_or(Frames(0))};
    p.begin = at00 ? pos00 : pos01;
    p.index1 = at01 ? pos01 : pos00;
    if (at00 && at01 && pos01 < pos00) return fail(CueFailure::IndexOutOfOrder, t.index01Line);
    if (k > 0 && !(planned[k - 1].index1 < p.begin))
      return fail(CueFailure::IndexOutOfOrder, at00 ? t.index00Line : t.index01Line);
  }

  // The audio files, each with its length; every one must exist and have a playing time.
  // A sheet with no FILE line still needs one.
  std::vector<int> audioFiles;
  for (std::size_t i = 0; i < sheet.files.size(); ++i)
    if (!holdsData(sheet, i)) audioFiles.push_back(static_cast<int>(i));
  if (audioFiles.empty()) return fail(CueFailure::FileMissing, 0, sheet.files.empty() ? "" : sheet.files.back());
  std::vector<std::int32_t> fileFrames(sheet.files.size(), 0);
  for (const int i : audioFiles) {
    const std::string& path = sheet.files[static_cast<std::size_t>(i)];
    if (!files.exists(path)) return fail(CueFailure::FileMissing, 0, path);
    const std::string text = isRawAudioFile(sheet, static_cast<std::size_t>(i))
                                 ? rawAudioSeconds(path)
                                 : files.lengthOfFile(path, lowerAscii(extensionOf(path)));
    std::int32_t secs = -1;
    try {
      secs = text.empty() ? -1 : strToInt(text);
    } catch (const ConversionError&) {
      secs = -1;
    }
    if (secs < 0 || secs > 24 * 3600) return fail(CueFailure::NoLength, 0, path);
    fileFrames[static_cast<std::size_t>(i)] = secs * Frames::kPerSecond;
  }
  if (count == 0) return plan;

  // The first track begins at the start of the sheet's audio, or where a part of a saved
  // list says; the last ends at the end of the last file, or where the part says.
  std::optional<Frames> begin, ending;
  const CueTrack& front = *audio.front();
  const CueTrack& back = *audio.back();
  if (!front.begin.empty() && !(begin = cueTime(front.begin)))
    return fail(CueFailure::BadTime, front.beginLine, {}, front.begin);
  if (!back.end.empty() && !(ending = cueTime(back.end))) return fail(CueFailure::BadTime, back.endLine, {}, back.end);
  planned.front().begin = CuePosition{audioFiles.front(), begin.value_or(Frames(0))};
  if (planned.front().index1 < planned.front().begin) planned.front().index1 = planned.front().begin;
  const Frames lastFileEnd(fileFrames[static_cast<std::size_t>(audioFiles.back())]);
  const CuePosition end{audioFiles.back(), ending ? std::min(*ending, lastFileEnd) : lastFileEnd};
  if (!(planned.back().index1 < end) && ending) return fail(CueFailure::IndexOutOfOrder, back.endLine);

  // Places on the disc, in frames from the start of the sheet's audio, the files' lengths
  // taken to the second: the lengths the list shows.
  std::vector<std::int64_t> fileStart(sheet.files.size() + 1, 0);
  for (std::size_t i = 0; i < sheet.files.size(); ++i) fileStart[i + 1] = fileStart[i] + fileFrames[i];
  const auto onDisc = [&](const CuePosition& p) {
    return std::clamp<std::int64_t>(fileStart[static_cast<std::size_t>(p.file)] + p.frame.count(), 0, fileStart.back());
  };
  const auto secondsAt = [&](const CuePosition& p) { return onDisc(p) / Frames::kPerSecond; };

  for (std::size_t k = 0; k < count; ++k) {
    const CueTrack& t = *audio[k];
    const Planned& p = planned[k];
    const bool isLast = k + 1 == count;
    const CuePosition until = isLast ? end : planned[k + 1].begin;
    Track track;
    track.sourceFile = sheet.files[static_cast<std::size_t>(p.index1.file)];
    track.fileType = lowerAscii(extensionOf(track.sourceFile));
    track.rawCdAudio = isRawAudioFile(sheet, static_cast<std::size_t>(p.index1.file));
    track.title = t.title;
    track.performer = t.performer;
    track.songwriter = t.songwriter;
    track.composer = t.composer;
    track.arranger = t.arranger;
    track.message = t.message;
    track.isrc = t.isrc;  // the intake checks it and names a code that is not valid
    track.index00 = p.begin.frame;
    track.index01 = p.index1.frame;
    track.pregap = p.pregap;
    track.pregapLength = Frames(static_cast<std::int32_t>(onDisc(p.index1) - onDisc(p.begin)));
    // The pieces from the beginning to the next track's beginning, over the audio files
    // between them.
    for (int f = p.begin.file; f <= until.file; ++f) {
      if (holdsData(sheet, static_cast<std::size_t>(f))) continue;
      TrackPiece piece;
      piece.file = sheet.files[static_cast<std::size_t>(f)];
      piece.start = f == p.begin.file ? p.begin.frame : Frames(0);
      if (f == until.file) {
        if (isLast && !ending) {
          track.pieces.push_back(piece);  // to the end of the last file
          break;
        }
        if (until.frame <= piece.start) break;
        piece.length = until.frame - piece.start;
      }
      track.pieces.push_back(piece);
    }
    // The seconds as the track will be burned, from the whole seconds of its two ends on the
    // disc, so that the tracks' seconds add up to the files' seconds.
    track.seconds = static_cast<std::int32_t>(std::max<std::int64_t>(0, secondsAt(until) - secondsAt(p.begin)));
    plan.tracks.push_back(std::move(track));
  }
  return plan;
}

}  // namespace scorch
