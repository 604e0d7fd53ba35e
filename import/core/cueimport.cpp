#include "import/core/cueimport.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "disc/model/timetext.h"
#include "import/model/cuesheet.h"
#include "import/model/textlines.h"
#include "platform/model/paths.h"
#include "platform/model/wholefile.h"
#include "readers/formats.h"
#include "texts/model/stringtable.h"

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

std::string failureMessage(const CueImportPlan& plan, const std::string& sheet, int room, std::size_t trackCount,
                           const StringTable& strings) {
  const std::string where = strings.text(TextId::CueSheetWord) + " \"" + sheet + "\", " +
                            strings.text(TextId::CueLineWord) + " " + std::to_string(plan.line) + ": ";
  switch (plan.failure) {
    case CueFailure::FileMissing: return strings.text(TextId::ReferencedFileNotFound, {plan.file});
    case CueFailure::NoLength: return strings.text(TextId::ReferencedFileNoLength, {plan.file});
    case CueFailure::TooManyTracks:
      return strings.text(TextId::CueTooManyTracks, {std::to_string(trackCount), std::to_string(room)});
    case CueFailure::BadTime: return where + strings.text(TextId::CueNotATime) + " \"" + plan.detail + "\"";
    case CueFailure::NoIndex: return where + strings.text(TextId::CueNoIndex);
    case CueFailure::NoFile: return where + strings.text(TextId::CueTrackBeforeFile);
    case CueFailure::IndexOutOfOrder: return where + strings.text(TextId::CueIndexOutOfOrder);
    case CueFailure::None: break;
  }
  return {};
}

// A file of data sectors that is not raw audio.
bool holdsData(const CueSheet& sheet, std::size_t file) {
  return isDataFileType(sheet.fileTypes[file]) && !isRawAudioFile(sheet, file);
}

// Every audio FILE that is not there takes its namesake beside it, which is decoded like
// any audio file.
void takeNamesakes(CueSheet& sheet) {
  for (std::size_t i = 0; i < sheet.files.size(); ++i) {
    if (holdsData(sheet, i)) continue;
    std::string file = fileOrNamesake(sheet.files[i]);
    if (file == sheet.files[i]) continue;
    sheet.files[i] = std::move(file);
    sheet.fileTypes[i] = "WAVE";
  }
}

// The tracks of a read sheet; `path` names it in messages.
CueImport importSheet(CueSheet sheet, const std::string& path, int trackCount, int maxTracks,
                      const StringTable& strings, const LengthOfFile& lengthOfFile) {
  CueImport result;
  // An audio track in a file of data sectors cannot be decoded: the sheet is refused by
  // naming that file. Data tracks themselves are left out below.
  for (const CueTrack& track : sheet.tracks) {
    if (!track.isAudio() || track.file < 0) continue;
    const auto i = static_cast<std::size_t>(track.file);
    if (holdsData(sheet, i)) {
      result.message = strings.text(TextId::CueNamesDataFile, {path, sheet.files[i], sheet.fileTypes[i]});
      result.messageIsError = true;
      return result;
    }
  }
  if (sheet.tracks.empty()) {
    result.message = strings.text(TextId::CueHoldsNoTrack, {path});
    result.messageIsError = true;
    return result;
  }
  result.artist = sheet.performer;
  result.title = sheet.title;
  result.catalog = sheet.catalog;
  result.discMessage = sheet.message;

  CueFileQueries files;
  files.exists = isExistingFile;
  files.lengthOfFile = [&lengthOfFile](const std::string& file, const std::string& ext) {
    const std::optional<std::int32_t> seconds = lengthOfFile(file, ext);
    return seconds ? std::to_string(*seconds) : std::string();
  };
  CueImportPlan plan = planCueImport(sheet, trackCount + 1, maxTracks, files);
  if (plan.failure != CueFailure::None) {
    result.message = failureMessage(plan, path, maxTracks - trackCount,
                                    plan.tracks.size() + sheet.tracks.size() - plan.dataTracks.size(), strings);
    result.messageIsError = true;
    result.noRoom = plan.failure == CueFailure::TooManyTracks;
    return result;
  }
  if (!plan.dataTracks.empty()) {
    result.notice = strings.text(TextId::CueDataTracksLeftOut) + " \"" + path + "\":";
    for (const int number : plan.dataTracks) result.notice += " " + twoDigits(number);
  }
  if (plan.tracks.empty()) {
    result.message = strings.text(TextId::CueHoldsNoAudioTrack, {path});
    result.messageIsError = true;
    return result;
  }
  result.tracks = std::move(plan.tracks);
  return result;
}

// The sheet at `path`, read; nullopt with the message when it cannot be read.
std::optional<CueSheet> readSheetAt(const std::string& path, const StringTable* strings, std::string* message) {
  std::string bytes;
  std::string error;
  switch (readSheet(path, bytes, error)) {
    case ReadResult::Ok: break;
    case ReadResult::NotFound:
      if (strings) *message = strings->text(TextId::CannotFindFile) + " \"" + path + "\"";
      return std::nullopt;
    case ReadResult::CannotOpen:
      if (strings) *message = strings->text(TextId::CannotOpenFile) + " \"" + path + "\"";
      return std::nullopt;
    case ReadResult::ReadError:
      if (strings) *message = strings->text(TextId::FileReadError) + error;
      return std::nullopt;
  }
  CueSheet sheet = parseCueSheet(decodeCueSheetText(bytes), folderOfPath(path));
  takeNamesakes(sheet);
  return sheet;
}

}  // namespace

CueImport readCueSheetImport(const std::string& path, int trackCount, int maxTracks, const StringTable& strings,
                             const LengthOfFile& lengthOfFile) {
  std::string message;
  std::optional<CueSheet> sheet = readSheetAt(path, &strings, &message);
  if (!sheet) {
    CueImport result;
    result.message = message;
    return result;
  }
  return importSheet(std::move(*sheet), path, trackCount, maxTracks, strings, lengthOfFile);
}

std::optional<CueImport> readCarriedCueSheetImport(const std::string& text, const std::string& carrier, int trackCount,
                                                   int maxTracks, const StringTable& strings,
                                                   const LengthOfFile& lengthOfFile) {
  CueSheet sheet = parseCueSheet(text, folderOfPath(carrier));
  if (sheet.files.size() > 1 || sheet.tracks.empty()) return std::nullopt;
  // Every track plays the carrier, decoded as audio whatever type the FILE line gave.
  sheet.files = {carrier};
  sheet.fileTypes = {"WAVE"};
  for (CueTrack& track : sheet.tracks) {
    track.file = 0;
    if (!track.index00.empty()) track.index00File = 0;
    if (!track.index01.empty()) track.index01File = 0;
  }
  return importSheet(std::move(sheet), carrier, trackCount, maxTracks, strings, lengthOfFile);
}

std::optional<ListSheet> readListSheet(const std::string& path) {
  const std::optional<CueSheet> sheet = readSheetAt(path, nullptr, nullptr);
  if (!sheet || !isListSheet(*sheet)) return std::nullopt;
  ListSheet list;
  list.artist = sheet->performer;
  list.title = sheet->title;
  list.catalog = sheet->catalog;
  list.message = sheet->message;
  list.parts = listSheetParts(*sheet);
  return list;
}

CueImport importListPart(const ListSheetPart& part, const std::string& path, int trackCount, int maxTracks,
                         const StringTable& strings, const LengthOfFile& lengthOfFile) {
  return importSheet(part.sheet, path, trackCount, maxTracks, strings, lengthOfFile);
}

std::string fileOrNamesake(const std::string& path) {
  if (isExistingFile(path)) return path;
  const std::string folder = folderOfPath(path);
  const std::string base = baseNameOf(listedFileNameOf(path));
  if (base.empty() || path.find('\0') != std::string::npos) return path;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder.empty() ? std::string(".") : folder), ec);
  if (ec) return path;
  // Candidates by how well their base name matches (0 exactly, 1 but for letter case),
  // then by name.
  std::vector<std::pair<int, std::string>> found;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const std::string ext = lowerAscii(extensionOf(name));
    if (fileTypeOf(ext).kind != FileKind::Audio) continue;
    const std::string candidateBase = baseNameOf(name);
    const int match = candidateBase == base ? 0 : lowerAscii(candidateBase) == lowerAscii(base) ? 1 : -1;
    if (match < 0 || !isExistingFile(folder + name)) continue;
    found.emplace_back(match, name);
  }
  if (found.empty()) return path;
  std::sort(found.begin(), found.end());
  return folder + found.front().second;
}

std::optional<CueSheetFiles> cueSheetAudioFiles(const std::string& path) {
  const std::optional<CueSheet> sheet = readSheetAt(path, nullptr, nullptr);
  if (!sheet) return std::nullopt;
  CueSheetFiles out;
  out.allThere = true;
  for (std::size_t i = 0; i < sheet->files.size(); ++i) {
    if (holdsData(*sheet, i)) continue;
    out.files.push_back(sheet->files[i]);
    out.allThere = out.allThere && isExistingFile(sheet->files[i]);
  }
  out.allThere = out.allThere && !out.files.empty();
  return out;
}

}  // namespace scorch
