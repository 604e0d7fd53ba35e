#include "import/model/cuesheet.h"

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

CueSheet parseCueSheet(std::string_view text, std::string_view folder) {
  CueSheet sheet;
  std::vector<bool> ownPerformer;
  for (const std::string& line : splitTextLines(text)) {
    std::string_view rest;
    const std::string command = upperAscii(firstWord(line, &rest));
    CueTrack* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
    if (command == "FILE") {
      sheet.files.push_back(cueFileName(line, folder));
      sheet.fileTypes.push_back(cueFileType(line));
    } else if (command == "TRACK") {
      sheet.tracks.emplace_back();
      ownPerformer.push_back(false);
    } else if (!track) {
      // Commands before the first TRACK describe the disc.
      if (command == "CATALOG")
        sheet.catalog = std::string(firstWord(rest));
      else if (command == "PERFORMER")
        sheet.performer = std::string(quotedOrWord(rest));
      else if (command == "TITLE")
        sheet.title = std::string(quotedOrWord(rest));
    } else if (command == "TITLE") {
      track->title = std::string(quotedOrWord(rest));
    } else if (command == "PERFORMER") {
      track->performer = std::string(quotedOrWord(rest));
      ownPerformer.back() = true;
    } else if (command == "ISRC") {
      track->isrc = std::string(firstWord(rest));
    } else if (command == "PREGAP") {
      track->pregap = std::string(firstWord(rest));
    } else if (command == "INDEX") {
      std::string_view time;
      const std::string_view number = firstWord(rest, &time);
      if (number == "00" || number == "0") track->index00 = std::string(firstWord(time));
      if (number == "01" || number == "1") track->index01 = std::string(firstWord(time));
    }
  }
  // A track without a PERFORMER of its own is the disc performer's.
  if (sheet.performer)
    for (std::size_t k = 0; k < sheet.tracks.size(); ++k)
      if (!ownPerformer[k]) sheet.tracks[k].performer = *sheet.performer;
  return sheet;
}

CueImportPlan planCueImport(const CueSheet& sheet, int first, int maxTracks, const std::string& previousSource,
                            const CueFileQueries& files) {
  CueImportPlan plan;
  plan.first = first;
  const auto fail = [&plan](CueFailure failure, std::string file = {}, std::string detail = {}) {
    plan.failure = failure;
    plan.file = std::move(file);
    plan.detail = std::move(detail);
    plan.tracks.clear();
    return plan;
  };

  const std::size_t count = sheet.tracks.size();
  if (count > 0) {
    const long long lastNumber = static_cast<long long>(first) - 1 + static_cast<long long>(count);
    if (first < 1 || lastNumber > maxTracks) return fail(CueFailure::TooManyTracks);
  }

  // Files to tracks: the k-th FILE goes with the k-th track; tracks beyond the last FILE
  // play the first one. Index times are kept as the sheet wrote them until they are read.
  struct Planned {
    std::string source, index00, index01;
  };
  std::vector<Planned> planned(count);
  for (std::size_t k = 0; k < count; ++k) {
    const CueTrack& t = sheet.tracks[k];
    Planned& p = planned[k];
    p.index00 = t.index00.empty() ? t.index01 : t.index00;
    p.index01 = t.index01;
    if (k < sheet.files.size())
      p.source = sheet.files[k];
    else if (!sheet.files.empty())
      p.source = sheet.files.front();
  }
  if (count > 0) planned.front().index00 = "00:00:00";

  const std::string lastFile = sheet.files.empty() ? std::string() : sheet.files.back();
  if (!files.exists(lastFile)) return fail(CueFailure::FileMissing, lastFile);
  if (count == 0) return plan;

  // Seconds of a file, or a failure.
  const auto wholeFile = [&files](const std::string& path, std::int32_t& secs, CueFailure& failure) {
    if (!files.exists(path)) {
      failure = CueFailure::FileMissing;
      return false;
    }
    const std::string text = files.lengthOfFile(path, lowerAscii(extensionOf(path)));
    try {
      secs = text.empty() ? -1 : strToInt(text);
    } catch (const ConversionError&) {
      secs = -1;
    }
    if (secs < 0) {
      failure = CueFailure::NoLength;
      return false;
    }
    return true;
  };

  std::int32_t lastSecs = 0;
  CueFailure failure = CueFailure::None;
  if (!wholeFile(lastFile, lastSecs, failure)) return fail(failure, lastFile);
  // The end of the last track: the length of the sheet's last file.
  const std::string end = twoDigits(lastSecs / 60) + ":" + twoDigits(lastSecs % 60) + ":00";

  try {
    for (std::size_t k = 0; k < count; ++k) {
      const CueTrack& t = sheet.tracks[k];
      const Planned& p = planned[k];
      const bool isLast = k + 1 == count;
      const std::string& next00 = isLast ? end : planned[k + 1].index00;
      Track track;
      track.sourceFile = p.source;
      track.fileType = lowerAscii(extensionOf(p.source));
      track.title = t.title;
      track.performer = t.performer;
      track.isrc = t.isrc;
      track.index00 = Frames::fromText(p.index00);
      track.length = Frames::fromText(next00) - *track.index00;
      track.index01 = Frames::fromText(p.index01);
      track.pregapLength = *track.index01 - *track.index00;
      if (!t.pregap.empty()) track.pregap = Frames::fromText(t.pregap);
      // The length in seconds drops the frames of both ends, as the sheet's times read.
      const std::int32_t lengthSecs = timeToSecs(next00) - timeToSecs(p.index00);
      const std::string& prevSource = k == 0 ? previousSource : planned[k - 1].source;
      const std::string nextSource = isLast ? std::string() : planned[k + 1].source;
      track.seconds = lengthSecs;
      if (!(lengthSecs > 0 && (p.source == nextSource || p.source == prevSource))) {
        // The track counts as its whole file.
        if (!wholeFile(p.source, track.seconds, failure)) return fail(failure, p.source);
      }
      plan.tracks.push_back(std::move(track));
    }
  } catch (const ConversionError& error) {
    return fail(CueFailure::BadTime, {}, error.what());
  }
  plan.tracks.back().lastOfCueSheet = true;
  return plan;
}

}  // namespace scorch
