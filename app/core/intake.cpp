#include "app/core/intake.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "import/core/cueimport.h"
#include "import/core/playlistimport.h"
#include "platform/core/collate.h"
#include "platform/model/paths.h"
#include "readers/bytesource.h"
#include "texts/model/stringtable.h"
#include "texts/model/textid.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// Playlists may list playlists; a list that names itself, directly or through others, ends
// after this many levels. The dropped list is level 1.
constexpr int kMaxPlaylistNesting = 4;
// Playlists that name each other many times over would fan out without end: one drop reads
// at most this many.
constexpr int kMaxPlaylistsPerDrop = 256;

bool isPlaylist(FileKind kind) {
  return kind == FileKind::M3uPlaylist || kind == FileKind::PlsPlaylist || kind == FileKind::FplPlaylist ||
         kind == FileKind::XspfPlaylist;
}

}  // namespace

void Intake::drop(std::vector<std::string> paths) {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  files.reserve(paths.size());
  for (auto& path : paths) {
    std::error_code ec;
    if (path.find('\0') == std::string::npos && fs::is_directory(fs::path(path), ec))
      folders.push_back(std::move(path));
    else
      files.push_back(std::move(path));
  }
  sortForDrop(files);
  // A program installed since the last drop is found.
  installed_.clear();
  decoderCheck_.reset();
  playlistsRead_ = 0;
  playlistsRefused_ = 0;
  skipped_.clear();
  for (const auto& path : files) dispatchFile(path, lowerAscii(extensionOf(path)));
  if (!folders.empty()) {
    observer_.longOperationStarted();
    for (const std::size_t i : naturalOrder(folders)) takeFolder(folders[i]);
    observer_.longOperationFinished();
  }
  if (playlistsRefused_ > 0)
    observer_.errorRaised(strings_.text(TextId::PlaylistsTooDeep,
                                        {std::to_string(playlistsRefused_), std::to_string(kMaxPlaylistsPerDrop)}));
  if (!skipped_.empty()) observer_.filesSkipped(std::exchange(skipped_, {}));
}

void Intake::skip(const std::string& path, SkipReason reason, std::string detail) {
  skipped_.push_back({path, reason, std::move(detail)});
}

void Intake::skipUnreadableOrDamaged(const std::string& path) {
  std::error_code ec;
  const bool file = path.find('\0') == std::string::npos && fs::is_regular_file(fs::path(path), ec);
  skip(path, file && FileSource::open(path) ? SkipReason::DamagedHeader : SkipReason::Unreadable);
}

std::string skippedFilesMessage(const std::vector<SkippedFile>& skipped, const StringTable& strings,
                                std::size_t maxLines) {
  std::string message = strings.text(TextId::FilesNotAdded);
  for (std::size_t i = 0; i < skipped.size() && i < maxLines; ++i) {
    TextId reason = TextId::SkipUnknownType;
    switch (skipped[i].reason) {
      case SkipReason::NotStereo: reason = TextId::SkipNotStereo; break;
      case SkipReason::UnknownType: reason = TextId::SkipUnknownType; break;
      case SkipReason::Unreadable: reason = TextId::SkipUnreadable; break;
      case SkipReason::DamagedHeader: reason = TextId::SkipDamagedHeader; break;
      case SkipReason::ListFull: reason = TextId::SkipListFull; break;
      case SkipReason::TooLarge: reason = TextId::SkipTooLarge; break;
      case SkipReason::NotPlaylist: reason = TextId::SkipNotPlaylist; break;
      case SkipReason::DsdAudio: reason = TextId::SkipDsdAudio; break;
      case SkipReason::TooShort: reason = TextId::SkipTooShort; break;
      case SkipReason::NoAudioTrack: reason = TextId::SkipNoAudioTrack; break;
      case SkipReason::EmptyPlaylist: reason = TextId::SkipEmptyPlaylist; break;
      case SkipReason::UnknownCompression: reason = TextId::SkipUnknownCompression; break;
      case SkipReason::EmptyFolder: reason = TextId::SkipEmptyFolder; break;
      case SkipReason::DecoderMissing: reason = TextId::SkipDecoderMissing; break;
      case SkipReason::OldMusepack: reason = TextId::SkipOldMusepack; break;
      case SkipReason::FfmpegMissing: reason = TextId::SkipFfmpegMissing; break;
    }
    message += "\n" + skipped[i].path + ": " + strings.text(reason);
    if (!skipped[i].detail.empty()) message += " (" + skipped[i].detail + ")";
  }
  if (skipped.size() > maxLines)
    message += "\n" + strings.text(TextId::SkipMoreFiles) + " " + std::to_string(skipped.size() - maxLines);
  return message;
}

std::optional<std::string> Intake::missingDecoder(std::optional<Decoder> decoder) {
  if (!decoder || !templates_) return std::nullopt;
  const std::string& commandTemplate = (*templates_)[*decoder];
  const auto [known, inserted] = installed_.try_emplace(commandTemplate, false);
  if (inserted) {
    if (!decoderCheck_) decoderCheck_.emplace();
    known->second = decoderCheck_->installed(commandTemplate);
  }
  if (known->second) return std::nullopt;
  // A default template is put right by installing its package; the user's own template by
  // installing its program or changing the setting.
  const std::string program = decoderProgram(commandTemplate);
  if (commandTemplate != defaultSettings({}).decoders[*decoder])
    return strings_.text(TextId::DecoderOfSetting, {program, strings_.text(decoderNameText(*decoder))});
  const std::string_view package = defaultDecoderPackage(*decoder);
  if (package.empty()) return strings_.text(TextId::DecoderNotPackaged, {program});
  return strings_.text(TextId::DecoderInPackage, {program, package});
}

void Intake::dispatchFile(const std::string& path, const std::string& ext) {
  // One file that cannot be read must not cost the user the rest of the drop.
  try {
    dispatchOrThrow(path, ext);
  } catch (const std::exception&) {
    skipUnreadableOrDamaged(path);
  }
}

void Intake::dispatchOrThrow(const std::string& path, const std::string& ext) {
  const FileType& type = fileTypeOf(ext);
  switch (type.kind) {
    case FileKind::Audio:
      // Audio files need room on the list; when it is full the file is skipped like any
      // other file that cannot be admitted.
      if (disc_.full())
        skip(path, SkipReason::ListFull);
      else
        admit(path, ext, audioFormatRow(*type.format));
      return;
    case FileKind::CueSheet: importCueSheetFile(path); return;
    case FileKind::M3uPlaylist:
    case FileKind::PlsPlaylist:
    case FileKind::FplPlaylist:
    case FileKind::XspfPlaylist: importPlaylist(path, type.kind); return;
    case FileKind::WebPage: takeWebPage(path); return;
    case FileKind::Unknown:
      skip(path, SkipReason::UnknownType);  // any other extension is not taken in
      return;
  }
}

void Intake::importCueSheet(const std::string& path) {
  try {
    importCueSheetFile(path);
  } catch (const std::exception& e) {
    observer_.errorRaised(e.what());
  }
}

void Intake::importCueSheetFile(const std::string& path) {
  // The decoders each file was read to need, noted as the import measures the files.
  measuredDecoders_.clear();
  // A list Scorch saved gives its files and cue sheets back as they were.
  if (std::optional<ListSheet> list = readListSheet(path)) return importList(*list, path);
  // The tracks of a cue sheet point into each other's files and index times, so they keep
  // their order together until Clear however the sheet came in (dropped, listed or named
  // at start); the other tracks move freely around them.
  takeCueImport(
      readCueSheetImport(path, disc_.trackCount(), Disc::kMaxTracks, strings_,
                         [this](const std::string& file, const std::string& ext) { return lengthOfFile(file, ext); }),
      path);
}

bool Intake::checkCodes(CueImport& result, const std::string& path) {
  // cdrdao refuses a TOC file for one malformed code, after everything is decoded: such a
  // code is left out now and the user is told which.
  std::string invalidCodes;
  if (result.catalog && !result.catalog->empty() && !isValidCatalog(*result.catalog)) {
    invalidCodes = strings_.text(TextId::InvalidCatalog) + " \"" + *result.catalog + "\"";
    result.catalog.reset();
  }
  std::string invalidIsrcs;
  for (std::size_t k = 0; k < result.tracks.size(); ++k) {
    Track& track = result.tracks[k];
    if (track.isrc.empty() || isValidIsrc(track.isrc)) continue;
    invalidIsrcs += "\n" + twoDigits(disc_.trackCount() + static_cast<int>(k) + 1) + " \"" + track.isrc + "\"";
    track.isrc.clear();
  }
  if (!invalidIsrcs.empty())
    invalidCodes += (invalidCodes.empty() ? "" : "\n") + strings_.text(TextId::InvalidIsrc) + invalidIsrcs;
  if (!invalidCodes.empty()) observer_.messageRaised(path + ":\n" + invalidCodes);
  if (result.message.empty()) return true;
  if (result.messageIsError)
    observer_.errorRaised(result.message);
  else
    observer_.messageRaised(result.message);
  return false;
}

void Intake::takeDiscValues(const std::optional<std::string>& artist, const std::optional<std::string>& title,
                            const std::optional<std::string>& catalog, const std::optional<std::string>& message,
                            bool wholeDisc) {
  // What the user typed stays. The catalog number is shown beside them, where one that
  // does not fit a compilation can be cleared.
  if (artist) disc_.takeArtist(*artist);
  if (title) disc_.takeTitle(*title);
  if (catalog) disc_.takeCatalog(*catalog);
  // A message names a whole disc: taken from a sheet that begins the list.
  if (wholeDisc && message && disc_.message().empty()) disc_.setMessage(*message);
}

bool Intake::takeDecoders(std::vector<Track>& tracks, const std::string& path) {
  // Each file a sheet plays (a hidden track's own file too) is decoded by the decoder it
  // was read to need; a sheet one of whose files no installed program decodes is not taken.
  const auto measured = [this](const std::string& file) {
    const auto at = measuredDecoders_.find(file);
    return at == measuredDecoders_.end() ? std::nullopt : at->second;
  };
  for (Track& track : tracks) {
    track.decoder = measured(track.sourceFile);
    for (TrackPiece& piece : track.pieces) piece.decoder = measured(piece.file);
  }
  for (const Track& track : tracks)
    for (const std::string& file : track.sourceFiles())
      if (const auto missing = missingDecoder(decoderOf(track, file))) {
        skip(path, SkipReason::DecoderMissing, file + ": " + *missing);
        return false;
      }
  return true;
}

bool Intake::takeCueImport(CueImport result, const std::string& path) {
  const bool wholeDisc = disc_.trackCount() == 0;
  const bool ok = checkCodes(result, path);
  // The disc values stay even when the import is abandoned.
  takeDiscValues(result.artist, result.title, result.catalog, result.discMessage, wholeDisc);
  if (!ok || !takeDecoders(result.tracks, path)) return false;
  disc_.append(std::move(result.tracks), true);
  if (!result.notice.empty()) observer_.messageRaised(result.notice);
  return true;
}

void Intake::importList(const ListSheet& list, const std::string& path) {
  const bool wholeDisc = disc_.trackCount() == 0;
  bool complete = true;
  const LengthOfFile length = [this](const std::string& file, const std::string& ext) {
    return lengthOfFile(file, ext);
  };
  // The tracks of one cue sheet, gathered over its parts and appended together.
  std::vector<Track> sheet;
  std::string sheetOrigin;
  const auto appendSheet = [&] {
    if (!sheet.empty() && !disc_.append(std::move(sheet), true)) complete = false;
    sheet.clear();
  };
  for (const ListSheetPart& part : list.parts) {
    if (part.ownFile || part.origin != sheetOrigin) appendSheet();
    sheetOrigin = part.ownFile ? std::string() : part.origin;
    // A file of its own that is not there is one of the files the drop could not add,
    // named with the others in one message.
    if (part.ownFile && !part.sheet.files.empty()) {
      std::error_code ec;
      if (!fs::is_regular_file(fs::path(part.sheet.files.front()), ec)) {
        admitAlone(part.sheet.files.front());
        complete = false;
        continue;
      }
    }
    CueImport result = importListPart(part, path, disc_.trackCount() + static_cast<int>(sheet.size()), Disc::kMaxTracks,
                                      strings_, length);
    if (!checkCodes(result, path) || result.tracks.empty()) {
      complete = false;
      continue;
    }
    if (!part.ownFile) {
      if (!takeDecoders(result.tracks, path)) {
        complete = false;
        continue;
      }
      for (Track& track : result.tracks) sheet.push_back(std::move(track));
      continue;
    }
    // A file of its own comes in as a dropped file does, with the list's texts and pause.
    const Track& saved = result.tracks.front();
    std::optional<Track> track = admitAlone(saved.sourceFile);
    if (!track) {
      complete = false;
      continue;
    }
    track->title = saved.title;
    track->performer = saved.performer;
    track->songwriter = saved.songwriter;
    track->composer = saved.composer;
    track->arranger = saved.arranger;
    track->message = saved.message;
    track->isrc = saved.isrc;
    track->pregap = saved.pregap;
    if (!disc_.append(std::move(*track))) {
      skip(saved.sourceFile, SkipReason::ListFull);
      complete = false;
    }
  }
  appendSheet();
  takeDiscValues(list.artist, list.title, list.catalog, list.message, wholeDisc);
  if (wholeDisc && complete) openedList_ = path;
}

std::optional<Track> Intake::admitAlone(const std::string& path) {
  const std::string ext = lowerAscii(extensionOf(path));
  const FileType& type = fileTypeOf(ext);
  if (type.kind != FileKind::Audio) {
    skip(path, SkipReason::UnknownType);
    return std::nullopt;
  }
  // What admission reads waits here instead of going into the list: the file alone, not
  // a sheet it may carry, and no disc values offered.
  std::vector<Admitted> admitted;
  std::vector<Admitted>* const outer = std::exchange(gathered_, &admitted);
  dispatchFile(path, ext);
  gathered_ = outer;
  if (admitted.empty()) return std::nullopt;
  return std::move(admitted.front().track);
}

std::optional<std::string> Intake::takeOpenedList() { return std::exchange(openedList_, std::nullopt); }

void Intake::take(Admitted admitted) {
  if (gathered_) {
    gathered_->push_back(std::move(admitted));
    return;
  }
  if (admitted.isCueSheet) return importCueSheetFile(admitted.path);
  if (admitted.carriedSheet && takeCarriedSheet(admitted)) return;
  if (!disc_.append(std::move(admitted.track))) return skip(admitted.path, SkipReason::ListFull);
  disc_.offerArtist(admitted.names.discArtist);
  disc_.offerTitle(admitted.names.discTitle);
}

bool Intake::takeCarriedSheet(const Admitted& admitted) {
  const std::string& path = admitted.path;
  const std::int32_t seconds = admitted.track.seconds;
  // The carrier's length is known already; any other file the sheet might name is not.
  std::optional<CueImport> result = readCarriedCueSheetImport(
      *admitted.carriedSheet, path, disc_.trackCount(), Disc::kMaxTracks, strings_,
      [&path, seconds](const std::string& file, const std::string&) -> std::optional<std::int32_t> {
        if (file == path) return seconds;
        return std::nullopt;
      });
  if (!result) return false;
  const bool noRoom = result->noRoom;
  if (!result->message.empty() && !noRoom) {
    // A sheet that cannot be used costs the file nothing: it comes in whole, and the user
    // learns why its sheet was not.
    observer_.errorRaised(result->message);
    return false;
  }
  // The image's own tags name the disc and perform the tracks where its sheet does not.
  const bool sheetNamesArtist = result->artist.has_value();
  const bool sheetNamesTitle = result->title.has_value();
  const TagFields image = admitted.imageTags.value_or(TagFields{});
  for (Track& track : result->tracks) {
    if (track.performer.empty()) track.performer = image.artist;
    // The tracks play the image: its ReplayGain is theirs.
    track.replayGain = admitted.track.replayGain;
    track.album = result->title.value_or(image.album);
  }
  // The sheet's tracks play the carrying file, decoded as that file is.
  measuredDecoders_.clear();
  measuredDecoders_[path] = admitted.track.decoder;
  if (!takeCueImport(std::move(*result), path)) return true;
  if (!sheetNamesArtist) disc_.offerArtist(image.albumArtist.empty() ? image.artist : image.albumArtist);
  if (!sheetNamesTitle) disc_.offerTitle(image.album);
  return true;
}

void Intake::importPlaylist(const std::string& path, FileKind kind) {
  if (playlistDepth_ >= kMaxPlaylistNesting) return;
  if (playlistsRead_ >= kMaxPlaylistsPerDrop) {
    ++playlistsRefused_;
    return;
  }
  ++playlistsRead_;
  struct Level {
    Intake& intake;
    bool outermost;
    explicit Level(Intake& i) : intake(i), outermost(++i.playlistDepth_ == 1) {
      if (outermost) intake.observer_.longOperationStarted();
    }
    ~Level() {
      if (outermost) intake.observer_.longOperationFinished();
      --intake.playlistDepth_;
    }
  } level(*this);

  const PlaylistType type = kind == FileKind::M3uPlaylist    ? PlaylistType::M3u
                            : kind == FileKind::PlsPlaylist  ? PlaylistType::Pls
                            : kind == FileKind::XspfPlaylist ? PlaylistType::Xspf
                                                             : PlaylistType::Fpl;
  const PlaylistReading reading = readPlaylist(path, type);
  switch (reading.problem) {
    case PlaylistProblem::None: break;
    case PlaylistProblem::Unreadable: return skip(path, SkipReason::Unreadable);
    case PlaylistProblem::TooLarge: return skip(path, SkipReason::TooLarge);
    case PlaylistProblem::Invalid: return skip(path, SkipReason::NotPlaylist, reading.detail);
    case PlaylistProblem::Empty: return skip(path, SkipReason::EmptyPlaylist);
  }
  std::vector<std::string> remote;
  for (const std::string& entry : reading.paths) {
    // A path holding a NUL byte names no file (the system would read it cut short, as
    // another path), and a playlist that lists itself is not imported again from inside itself.
    if (entry.find('\0') != std::string::npos) continue;
    // A web address names nothing a CD can be made from here.
    if (uriKind(entry) == UriKind::OtherUri) {
      remote.push_back(entry);
      continue;
    }
    const std::string ext = lowerAscii(extensionOf(entry));
    if (isPlaylist(fileTypeOf(ext).kind)) {
      std::error_code ec;
      if (fs::equivalent(fs::path(entry), fs::path(path), ec) && !ec) continue;
    }
    dispatchFile(entry, ext);
  }
  if (!remote.empty()) {
    std::string message = strings_.text(TextId::RemoteEntriesSkipped, {path});
    for (const std::string& entry : remote) message += "\n" + entry;
    observer_.errorRaised(message);
  }
}

void Intake::takeWebPage(const std::string& path) {
  if (renamesWebPages_) return renameWebPage(path);
  const std::string target = webPageTarget(path);
  if (!target.empty()) observer_.messageRaised(strings_.text(TextId::WebPageNotRenamed, {path, target}));
}

}  // namespace scorch
