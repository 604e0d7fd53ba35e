#include "import/core/cueimport.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/intake.h"
#include "import/model/cuesheet.h"
#include "import/model/textlines.h"
#include "platform/model/paths.h"
#include "platform/model/wholefile.h"

namespace scorch {

namespace {

// A cue sheet is a small text file; anything far larger is not read into memory.
constexpr std::size_t kMaxSheetBytes = 16u << 20;

enum class ReadResult { Ok, NotFound, CannotOpen, ReadError };

ReadResult readSheet(const std::string& path, std::string& bytes, std::string& error) {
  WholeFile file = readWholeFile(path, kMaxSheetBytes);
  bytes = std::move(file.bytes);
  error = file.error;
  switch (file.status) {
    case WholeFile::Status::Ok: return ReadResult::Ok;
    case WholeFile::Status::NotFound: return ReadResult::NotFound;
    case WholeFile::Status::CannotOpen: return ReadResult::CannotOpen;
    case WholeFile::Status::TooLarge:
    case WholeFile::Status::ReadError: break;
  }
  return ReadResult::ReadError;
}

// A path holding a NUL byte names no file (the system would look at the path cut short).
bool isExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && path.find('\0') == std::string::npos &&
         std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

template <class Reader>
std::string lengthText(Reader& reader, const std::string& path) {
  try {
    reader.load(path);
  } catch (const std::exception&) {
    reader.clear();
    return {};
  }
  if (!reader.isValid()) return {};
  return std::to_string(Intake::roundSeconds(reader.lengthSeconds()));
}

std::string failureMessage(const CueImportPlan& plan, int room, std::size_t trackCount) {
  switch (plan.failure) {
    case CueFailure::FileMissing:
      return "Referenced file \"" + plan.file + "\" not found!";
    case CueFailure::NoLength:
      return "Cannot read the playing time of referenced file \"" + plan.file + "\"!";
    case CueFailure::TooManyTracks:
      return "The cue sheet has " + std::to_string(trackCount) + " tracks, but the track list has room for only " +
             std::to_string(room) + " more!";
    case CueFailure::BadTime:
      return plan.detail;
    case CueFailure::None:
      break;
  }
  return {};
}

}  // namespace

std::string LengthOfFile(Intake& intake, const std::string& path, const std::string& ext) {
  ReaderSet& r = intake.readers();
  if (ext == ".aac") return lengthText(r.aac, path);
  if (ext == ".flac") return lengthText(r.flac, path);
  if (ext == ".ape" || ext == ".mac" || ext == ".apl") return lengthText(r.monkey, path);
  if (ext == ".mp3" || ext == ".mp2" || ext == ".mp1") return lengthText(r.mpegAudio, path);
  if (ext == ".mpc" || ext == ".mp+" || ext == ".mpp") return lengthText(r.musepack, path);
  if (ext == ".ofr") return lengthText(r.optimFrog, path);
  if (ext == ".ogg") return lengthText(r.oggVorbis, path);
  if (ext == ".wav") return lengthText(r.wav, path);
  if (ext == ".wv") return lengthText(r.wavPack, path);
  if (ext == ".shn") return "59";
  return {};
}

void ImportCueSheet(Intake& intake, const std::string& path) {
  AppState& state = intake.state();
  TrackListView& view = intake.view();
  // Tracks of a cue sheet point into each other's files and index times, so the list keeps
  // its order until Clear however the sheet came in (dropped, listed or named at start).
  state.FixedOrder = true;
  view.setFixedOrder(true);

  std::string bytes;
  std::string error;
  switch (readSheet(path, bytes, error)) {
    case ReadResult::Ok:
      break;
    case ReadResult::NotFound:
      view.showMessage(state.Strings.GetLangText(36));
      return;
    case ReadResult::CannotOpen:
      view.showMessage(state.Strings.GetLangText(37));
      return;
    case ReadResult::ReadError:
      view.showMessage(state.Strings.GetLangText(38) + error);
      return;
  }

  const CueSheet sheet = ParseCueSheet(DecodeTextFile(bytes), FolderOfPath(path));
  // The disc values stay even when the import is abandoned below.
  if (sheet.Performer) view.setArtistText(*sheet.Performer);
  if (sheet.Title) view.setTitleText(*sheet.Title);
  if (sheet.Catalog) state.CatalogNumber = *sheet.Catalog;

  const int first = state.TrackCount() + 1;
  CueFileQueries files;
  files.exists = isExistingFile;
  files.lengthOfFile = [&intake](const std::string& file, const std::string& ext) {
    return LengthOfFile(intake, file, ext);
  };
  const CueImportPlan plan =
      PlanCueImport(sheet, first, TrackTable::kMaxTracks, state.Tracks[first - 1].SourceFile, files);
  if (plan.failure != CueFailure::None) {
    view.showError(failureMessage(plan, TrackTable::kMaxTracks - state.TrackCount(), sheet.Tracks.size()));
    return;
  }

  for (std::size_t k = 0; k < plan.entries.size(); ++k) {
    const TTrackRecord& planned = plan.entries[k];
    TTrackRecord* entry =
        intake.appendTrack(planned.SourceFile, planned.FileType, planned.Title, planned.Performer, plan.seconds[k]);
    if (!entry) break;  // cannot happen: the plan was checked against the table's size
    *entry = planned;
  }
}

}  // namespace scorch
