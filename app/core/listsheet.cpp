#include "app/core/listsheet.h"

#include <algorithm>
#include <cstdint>

#include "burn/model/discimage.h"
#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "platform/model/paths.h"
#include "platform/model/text.h"
#include "readers/formats.h"

namespace scorch {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The texts go through the image's rules for cue sheet strings, in this one place.
std::string quoted(const std::string& text) { return cueString(text); }

bool nameable(const std::string& path) {
  return isValidUtf8(path) && path.find_first_of("\"\\\r\n") == std::string::npos && !path.empty();
}

// The type word of a FILE line: what cue readers expect of the file.
std::string fileType(const Track& track, const std::string& file) {
  if (track.rawCdAudio && file == track.sourceFile) return "BINARY";
  const std::string ext = lowerAscii(extensionOf(file));
  if (ext == ".mp3") return "MP3";
  if (ext == ".aif" || ext == ".aiff" || ext == ".aifc") return "AIFF";
  return "WAVE";
}

// Where a track's audio ends: in a file at a frame, or at the end of the file.
struct End {
  std::string file;
  std::optional<Frames> at;  // none: the end of the file
};

End endOf(const Track& track) {
  const TrackPiece& last = track.pieces.back();
  if (!last.length) return {last.file, std::nullopt};
  return {last.file, last.start + *last.length};
}

// Whether `next` goes on where `track` ends in the sheet's audio: in the same file at the
// same frame, or at the start of the file that follows one it plays to its end.
bool followsOn(const Track& track, const Track& next) {
  const End end = endOf(track);
  const TrackPiece& first = next.pieces.front();
  if (end.at) return first.file == end.file && first.start == *end.at;
  return first.start == Frames(0);
}

class Writer {
 public:
  Writer(const Disc& disc, const std::string& sheetPath) : disc_(disc), folder_(folderOf(sheetPath)) {}

  ListSheetText text() {
    ListSheetText out;
    if (isValidCatalog(disc_.catalog())) line("CATALOG " + disc_.catalog());
    if (!disc_.artist().empty()) line("PERFORMER " + quoted(disc_.artist()));
    if (!disc_.title().empty()) line("TITLE " + quoted(disc_.title()));
    if (!disc_.message().empty()) line("REM MESSAGE " + quoted(disc_.message()));
    int sheet = 0;
    int lastGroup = 0;
    for (int k = 0; k < disc_.trackCount(); ++k) {
      const Track& track = disc_.track(k);
      for (const std::string& file : track.sourceFiles())
        if (!nameable(file)) {
          out.unnameable = file;
          return out;
        }
      if (!track.fromCueSheet()) {
        ownFile(k);
        continue;
      }
      // A cue sheet's tracks: one part as long as they follow on from each other.
      if (track.group == 0 || track.group != lastGroup) ++sheet;
      const bool partBegins = track.group == 0 || track.group != lastGroup || !followsOn(disc_.track(k - 1), track);
      const bool partEnds = k + 1 == disc_.trackCount() || disc_.track(k + 1).group != track.group ||
                            track.group == 0 || !disc_.track(k + 1).fromCueSheet() ||
                            !followsOn(track, disc_.track(k + 1));
      lastGroup = track.group;
      sheetTrack(k, sheet, partBegins, partEnds);
    }
    out.text = std::move(text_);
    return out;
  }

 private:
  void line(const std::string& text) {
    text_ += text;
    text_ += kLineEnd;
  }

  std::string name(const std::string& file) const {
    if (!folder_.empty() && file.compare(0, folder_.size(), folder_) == 0 && file.size() > folder_.size())
      return file.substr(folder_.size());
    return file;
  }

  void fileLine(const Track& track, const std::string& file) {
    line("FILE " + quoted(name(file)) + " " + fileType(track, file));
  }

  void texts(int k, const std::string& origin) {
    const Track& track = disc_.track(k);
    line("  TRACK " + twoDigits(k + 1) + " AUDIO");
    line("    REM SCORCH " + origin);
    if (!track.title.empty()) line("    TITLE " + quoted(track.title));
    // A track without a PERFORMER line is the disc performer's.
    if (!track.performer.empty() || !disc_.artist().empty()) line("    PERFORMER " + quoted(track.performer));
    if (!track.songwriter.empty()) line("    SONGWRITER " + quoted(track.songwriter));
    if (!track.composer.empty()) line("    REM COMPOSER " + quoted(track.composer));
    if (!track.arranger.empty()) line("    REM ARRANGER " + quoted(track.arranger));
    if (!track.message.empty()) line("    REM MESSAGE " + quoted(track.message));
    if (!track.isrc.empty()) line("    ISRC " + track.isrc);
    if (track.pause().count() > 0) line("    PREGAP " + track.pause().text());
  }

  void ownFile(int k) {
    const Track& track = disc_.track(k);
    fileLine(track, track.sourceFile);
    texts(k, "FILE");
    line("    INDEX 01 00:00:00");
  }

  void sheetTrack(int k, int sheet, bool partBegins, bool partEnds) {
    const Track& track = disc_.track(k);
    const TrackPiece& first = track.pieces.front();
    // A part starts with a FILE line of its own; a track goes on in the file the one before
    // it ended in, or starts the file after it.
    if (partBegins || !endOfLast_) fileLine(track, first.file);
    if (partBegins && first.start != Frames(0)) {
      texts(k, "SHEET " + std::to_string(sheet));
      line("    REM SCORCH BEGIN " + first.start.text());
    } else {
      texts(k, "SHEET " + std::to_string(sheet));
    }
    const Frames index01 = track.index01.value_or(first.start);
    bool indexWritten = false;
    if (first.file == track.sourceFile && index01 == first.start) {
      line("    INDEX 01 " + index01.text());
      indexWritten = true;
    } else {
      line("    INDEX 00 " + first.start.text());
      if (first.file == track.sourceFile) {
        line("    INDEX 01 " + index01.text());
        indexWritten = true;
      }
    }
    for (std::size_t i = 1; i < track.pieces.size(); ++i) {
      fileLine(track, track.pieces[i].file);
      if (!indexWritten && track.pieces[i].file == track.sourceFile) {
        line("    INDEX 01 " + index01.text());
        indexWritten = true;
      }
    }
    const End end = endOf(track);
    if (partEnds && end.at) line("    REM SCORCH END " + end.at->text());
    endOfLast_ = end.at.has_value();
  }

  const Disc& disc_;
  const std::string folder_;
  std::string text_;
  bool endOfLast_ = false;
};

}  // namespace

ListSheetText listSheetText(const Disc& disc, const std::string& sheetPath) { return Writer(disc, sheetPath).text(); }

}  // namespace scorch
