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
    plan.entries.clear();
    plan.seconds.clear();
    return plan;
  };

  const std::size_t count = sheet.Tracks.size();
  if (count > 0) {
    const long long lastNumber = static_cast<long long>(first) - 1 + static_cast<long long>(count);
    if (first < 1 || lastNumber > maxTracks) return fail(CueFailure::TooManyTracks);
  }

  // Files to tracks: the k-th FILE goes with the k-th track; tracks beyond the last FILE
  // play the first one.
  for (std::size_t k = 0; k < count; ++k) {
    const CueTrack& t = sheet.Tracks[k];
    TTrackRecord e;
    e.Title = t.Title;
    e.Performer = t.Performer;
    e.Isrc = t.Isrc;
    e.Pregap = t.Pregap;
    e.Index00 = t.Index00.empty() ? t.Index01 : t.Index00;
    e.Index01 = t.Index01;
    if (k < sheet.Files.size())
      e.SourceFile = sheet.Files[k];
    else if (!sheet.Files.empty())
      e.SourceFile = sheet.Files.front();
    e.FileType = lowerAscii(extensionOf(e.SourceFile));
    plan.entries.push_back(std::move(e));
  }
  if (count > 0) plan.entries.front().Index00 = "00:00:00";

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
      TTrackRecord& e = plan.entries[k];
      const bool isLast = k + 1 == count;
      const std::string& next00 = isLast ? end : plan.entries[k + 1].Index00;
      e.LengthFrames = TimeToFrames(next00) - TimeToFrames(e.Index00);
      e.LengthSecs = TimeToSecs(next00) - TimeToSecs(e.Index00);
      e.PregapFrames = TimeToFrames(e.Index01) - TimeToFrames(e.Index00);
      const std::string& prevSource = k == 0 ? previousSource : plan.entries[k - 1].SourceFile;
      const std::string nextSource = isLast ? std::string() : plan.entries[k + 1].SourceFile;
      std::int32_t secs = e.LengthSecs;
      if (!(e.LengthSecs > 0 && (e.SourceFile == nextSource || e.SourceFile == prevSource))) {
        // The track counts as its whole file.
        if (!wholeFile(e.SourceFile, secs, failure)) return fail(failure, e.SourceFile);
      }
      plan.seconds.push_back(secs);
    }
  } catch (const ConversionError& error) {
    return fail(CueFailure::BadTime, {}, error.what());
  }
  plan.entries.back().LastCueTrack = first + static_cast<int>(count) - 1;
  return plan;
}

}  // namespace scorch
