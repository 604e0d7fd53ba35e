#include "import/model/cuesheet.h"

#include "app/model/timetext.h"
#include "import/model/textlines.h"
#include "platform/model/paths.h"

namespace scorch {

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string CueFileName(std::string_view line, std::string_view folder) {
  std::string_view name;
  const std::size_t open = line.find('"');
  if (open != std::string_view::npos) {
    const std::size_t close = line.find('"', open + 1);
    if (close != std::string_view::npos) name = line.substr(open + 1, close - open - 1);
  }
  return ResolveListedPath(name, folder);
}

CueSheet ParseCueSheet(std::string_view text, std::string_view folder) {
  CueSheet sheet;
  for (const std::string& line : SplitTextLines(text)) {
    const std::size_t len = Utf8Length(line);
    CueTrack* track = sheet.Tracks.empty() ? nullptr : &sheet.Tracks.back();
    if (startsWith(line, "CA")) {
      sheet.Catalog = Utf8LastChars(line, 13);
    } else if (startsWith(line, "PE")) {
      sheet.Performer = Utf8Chars(line, 12, len - 1);
    } else if (startsWith(line, "TI")) {
      sheet.Title = Utf8Chars(line, 8, len - 1);
    } else if (startsWith(line, "FI")) {
      sheet.Files.push_back(CueFileName(line, folder));
    } else if (startsWith(line, "  TR")) {
      sheet.Tracks.emplace_back();
    } else if (!track) {
      continue;
    } else if (startsWith(line, "    TI")) {
      track->Title = Utf8Chars(line, 12, len - 1);
    } else if (startsWith(line, "    PE")) {
      track->Performer = Utf8Chars(line, 16, len - 1);
    } else if (startsWith(line, "    IS")) {
      track->Isrc = Utf8LastChars(line, 12);
    } else if (startsWith(line, "    PR")) {
      track->Pregap = Utf8LastChars(line, 8);
    } else if (startsWith(line, "    INDEX 00")) {
      track->Index00 = Utf8LastChars(line, 8);
    } else if (startsWith(line, "    INDEX 01")) {
      track->Index01 = Utf8LastChars(line, 8);
    }
  }
  return sheet;
}

CueImportPlan PlanCueImport(const CueSheet& sheet, int first, int maxTracks, const std::string& previousSource,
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

  const std::size_t count = sheet.Tracks.size();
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
    const CueTrack& t = sheet.Tracks[k];
    Planned& p = planned[k];
    p.index00 = t.Index00.empty() ? t.Index01 : t.Index00;
    p.index01 = t.Index01;
    if (k < sheet.Files.size())
      p.source = sheet.Files[k];
    else if (!sheet.Files.empty())
      p.source = sheet.Files.front();
  }
  if (count > 0) planned.front().index00 = "00:00:00";

  const std::string lastFile = sheet.Files.empty() ? std::string() : sheet.Files.back();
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
      secs = text.empty() ? -1 : StrToInt(text);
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
  const std::string end = TwoDigits(lastSecs / 60) + ":" + TwoDigits(lastSecs % 60) + ":00";

  try {
    for (std::size_t k = 0; k < count; ++k) {
      const CueTrack& t = sheet.Tracks[k];
      const Planned& p = planned[k];
      const bool isLast = k + 1 == count;
      const std::string& next00 = isLast ? end : planned[k + 1].index00;
      Track track;
      track.sourceFile = p.source;
      track.fileType = lowerAscii(extensionOf(p.source));
      track.title = t.Title;
      track.performer = t.Performer;
      track.isrc = t.Isrc;
      track.index00 = Frames::fromText(p.index00);
      track.length = Frames::fromText(next00) - *track.index00;
      track.index01 = Frames::fromText(p.index01);
      track.pregapLength = *track.index01 - *track.index00;
      if (!t.Pregap.empty()) track.pregap = Frames::fromText(t.Pregap);
      // The length in seconds drops the frames of both ends, as the sheet's times read.
      const std::int32_t lengthSecs = TimeToSecs(next00) - TimeToSecs(p.index00);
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
