#include "import/core/cueimport.h"

#include <filesystem>
#include <system_error>


#include "texts/model/stringtable.h"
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

CueImport readCueSheetImport(const std::string& path, const std::string& previousSource, int trackCount, int maxTracks,
                         const StringTable& strings, const LengthOfFile& lengthOfFile) {
  CueImport result;
  std::string bytes;
  std::string error;
  switch (readSheet(path, bytes, error)) {
    case ReadResult::Ok:
      break;
    case ReadResult::NotFound:
      result.message = strings.text(TextId::CannotFindFile) + " \"" + path + "\"";
      return result;
    case ReadResult::CannotOpen:
      result.message = strings.text(TextId::CannotOpenFile) + " \"" + path + "\"";
      return result;
    case ReadResult::ReadError:
      result.message = strings.text(TextId::FileReadError) + error;
      return result;
  }

  const CueSheet sheet = parseCueSheet(decodeTextByLine(bytes), folderOfPath(path));
  // An audio CD plays audio files only: a data track's file is refused by name.
  for (std::size_t i = 0; i < sheet.fileTypes.size(); ++i) {
    const std::string& type = sheet.fileTypes[i];
    if (type == "BINARY" || type == "MOTOROLA") {
      result.message = "The cue sheet \"" + path + "\" names a data file, \"" + sheet.files[i] + "\" (" + type +
                       "); Scorch writes audio tracks only.";
      result.messageIsError = true;
      return result;
    }
  }
  if (sheet.tracks.empty()) {
    result.message = "The cue sheet \"" + path + "\" holds no track.";
    result.messageIsError = true;
    return result;
  }
  result.artist = sheet.performer;
  result.title = sheet.title;
  result.catalog = sheet.catalog;

  CueFileQueries files;
  files.exists = isExistingFile;
  files.lengthOfFile = [&lengthOfFile](const std::string& file, const std::string& ext) {
    const std::optional<std::int32_t> seconds = lengthOfFile(file, ext);
    return seconds ? std::to_string(*seconds) : std::string();
  };
  CueImportPlan plan = planCueImport(sheet, trackCount + 1, maxTracks, previousSource, files);
  if (plan.failure != CueFailure::None) {
    result.message = failureMessage(plan, maxTracks - trackCount, sheet.tracks.size());
    result.messageIsError = true;
    return result;
  }
  result.tracks = std::move(plan.tracks);
  return result;
}

}  // namespace scorch
