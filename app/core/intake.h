// Taking files in: the drop, the dispatch of each path through the table of file types,
// the admission of each audio format, cue sheet and playlist imports. Everything taken in
// goes into the disc model; what the user must be told goes to the observer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/model/disc.h"
#include "import/core/cueimport.h"
#include "readers/formats.h"
#include "readers/readerset.h"
#include "runner/core/decoderprogram.h"
#include "settings/model/settings.h"

namespace scorch {

class StringTable;

// Why a file of a drop did not become a track.
enum class SkipReason {
  NotStereo,
  UnknownType,
  Unreadable,
  DamagedHeader,
  ListFull,
  TooLarge,
  NotPlaylist,
  DsdAudio,
  TooShort,
  NoAudioTrack,
  EmptyPlaylist,
  UnknownCompression,
  EmptyFolder,     // a dropped folder that holds no audio file and no cue sheet
  DecoderMissing,  // the detail names the program, and its Debian package or its setting
  OldMusepack,
  FfmpegMissing,  // FFmpeg's libraries, which read the file's format, are not installed
};

struct SkippedFile {
  SkippedFile(std::string path, SkipReason reason, std::string detail = {})
      : path(std::move(path)), reason(reason), detail(std::move(detail)) {}
  std::string path;
  SkipReason reason;
  std::string detail;  // more about the reason, when there is more to say (a parser's message)
  friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

// One message listing the skipped files with their reasons, in the table's language; at
// most `maxLines` files are named, the rest are counted.
std::string skippedFilesMessage(const std::vector<SkippedFile>& skipped, const StringTable& strings,
                                std::size_t maxLines = 20);

// Where a file lies on its album, as its tags say: 0 where they say nothing.
struct AlbumPlace {
  int disc = 0;
  int track = 0;
  friend bool operator==(const AlbumPlace&, const AlbumPlace&) = default;
};

// The order of a folder's files on the disc, given the places of the files in the natural
// order of their names: by disc (a file without a disc number counts as the first disc's),
// then by track number (files without one after those with), then by name.
std::vector<std::size_t> albumOrder(const std::vector<AlbumPlace>& places);

// What the intake tells the window (or the command line): messages, and the start and end
// of a long list operation, around which the window shows its wait window.
class IntakeObserver {
 public:
  virtual ~IntakeObserver() = default;
  // A failure the user must see (a file that cannot be opened, a failed import).
  virtual void errorRaised(const std::string& message) = 0;
  // A message of the program's own (a string-table text).
  virtual void messageRaised(const std::string& message) { errorRaised(message); }
  // The files of one drop (or of a playlist or the command line) that were not taken in;
  // told once, at the end of the drop, and only when there are any.
  virtual void filesSkipped(const std::vector<SkippedFile>& skipped) { (void)skipped; }
  virtual void longOperationStarted() {}
  virtual void longOperationFinished() {}
};

class Intake {
 public:
  Intake(Disc& disc, const StringTable& strings, IntakeObserver& observer)
      : disc_(disc), strings_(strings), observer_(observer) {}
  Intake(const Intake&) = delete;
  Intake& operator=(const Intake&) = delete;

  // One drop: its files sorted by the user's locale ignoring case and dispatched in that
  // order, then its folders in natural order, each taken in as takeFolder does. A file that
  // cannot be taken in is skipped and the drop goes on; the skipped files are told once, at
  // the end.
  void drop(std::vector<std::string> paths);

  // A dropped folder, as people drop an album from a file manager: its audio files and
  // those of its subfolders (kMaxFolderDepth levels down; a folder reached again through a
  // link is taken once), each folder's own first, then its subfolders in natural order.
  // Each folder's tracks are ordered by disc number, then track number (from the tags; a
  // file without one after those with), then name in natural order ("2" before "10"); the
  // files are read once, and ordered after reading. A cue sheet whose files are all there
  // gives its tracks instead of those files, before the folder's other files (a second sheet
  // of the same files adds nothing). Hidden files, pictures, logs, playlists and other files
  // are passed over quietly; a folder that holds no audio file and no cue sheet is noted as
  // skipped. The wait window is up meanwhile.
  static constexpr int kMaxFolderDepth = 4;

  // Routes one path by its lower-case extension. Nothing is thrown: a file that cannot be
  // read is noted as skipped.
  void dispatchFile(const std::string& path, const std::string& ext);

  // Whether a dropped web page is renamed after its title (the window does so). Without,
  // the observer is told the name a drop on the window would give it, and no file changes.
  void setRenamesWebPages(bool renames) { renamesWebPages_ = renames; }

  // The decoder templates of the settings, which must outlive the intake: a file whose
  // decoder program is not installed is not taken in. Without them (tests of the readers
  // alone) every decoder counts as installed.
  void setDecoderTemplates(const DecoderTemplates* templates) { templates_ = templates; }

  // Imports a cue sheet named on the command line; errors are shown.
  void importCueSheet(const std::string& path);

  // The playing time of an audio file in whole seconds (a half rounds up), read by the
  // reader of its lower-case extension's row, as the list counts it; nullopt for types cue
  // sheets cannot measure and files the reader rejects or cannot open.
  std::optional<std::int32_t> lengthOfFile(const std::string& path, const std::string& ext);

  // The list Scorch saved that the last drop opened into an empty list, when all of it
  // came in; read once.
  std::optional<std::string> takeOpenedList();

  // How deep playlists are nested right now (0 outside any playlist).
  int playlistDepth() const { return playlistDepth_; }

  Disc& disc() { return disc_; }
  const ReaderSet& readers() const { return readers_; }

 private:
  // Notes a file that was not taken in.
  void skip(const std::string& path, SkipReason reason, std::string detail = {});
  // A file that cannot be opened is unreadable, one that opens but is not understood damaged.
  void skipUnreadableOrDamaged(const std::string& path);

  // Admits one audio file through its format's row: the row's reader reads it, the row's
  // checks refuse what the list cannot take, and its tag order names the track. A file that
  // carries a cue sheet (an image with its sheet inside) gives the sheet's tracks.
  void admit(const std::string& path, const std::string& ext, const AudioFormatRow& row);

  // What admission read, waiting to go into the list: a track, or a cue sheet, and where
  // the track lies on its album, for the order of a folder.
  struct Admitted {
    std::string path;
    Track track;  // the file as one track
    TrackNames names;
    std::optional<std::string> carriedSheet;  // the sheet the file carries, when it has one
    std::optional<TagFields> imageTags;       // then the first tag it has, which names the image
    bool isCueSheet = false;                  // a cue sheet file: `path` is imported
    AlbumPlace place;
  };
  // Appends what admission read: the track, the tracks of the sheet it carries, or those of
  // the cue sheet file. While a folder is read, it is kept for later instead.
  void take(Admitted admitted);
  // The tracks of a sheet the file carries. False when the sheet describes no image of that
  // file (it names several files): the file then comes in as one track.
  bool takeCarriedSheet(const Admitted& admitted);
  // The result of a cue sheet's import, with its codes checked: appended, or what went
  // wrong told. True when the tracks came in.
  bool takeCueImport(CueImport result, const std::string& path);
  // Gives the tracks of a sheet the decoders their files were read to need; false (and the
  // sheet noted as skipped) when one of them is not installed.
  bool takeDecoders(std::vector<Track>& tracks, const std::string& path);
  // Leaves out the codes of a cue import that cdrdao would refuse and tells the user what
  // the import has to say; false when it failed.
  bool checkCodes(CueImport& result, const std::string& path);
  // The disc values of a cue sheet or a saved list; `wholeDisc`: it begins the list.
  void takeDiscValues(const std::optional<std::string>& artist, const std::optional<std::string>& title,
                      const std::optional<std::string>& catalog, const std::optional<std::string>& message,
                      bool wholeDisc);
  // A saved list: its files of their own admitted, its cue sheets' tracks imported.
  void importList(const ListSheet& list, const std::string& path);
  // One audio file admitted as a track, not put into the list (what it may carry is left
  // aside); nothing, with the file noted as skipped, when it cannot be.
  std::optional<Track> admitAlone(const std::string& path);
  void takeFolder(const std::string& path);
  // Whether the program of `decoder`'s template is missing; when it is, what the skipped
  // files message says of it (the program, and the Debian package of a default template or
  // the setting that names it). nullopt (no decoder needed) is never missing.
  std::optional<std::string> missingDecoder(std::optional<Decoder> decoder);

  void dispatchOrThrow(const std::string& path, const std::string& ext);
  void importCueSheetFile(const std::string& path);
  void importPlaylist(const std::string& path, FileKind kind);
  void takeWebPage(const std::string& path);

  Disc& disc_;
  const StringTable& strings_;
  IntakeObserver& observer_;
  ReaderSet readers_;
  const DecoderTemplates* templates_ = nullptr;
  // Per template, whether its program is installed, found once per drop (with the
  // program's folders found once, at the drop's first decoder).
  std::map<std::string, bool> installed_;
  std::optional<DecoderCheck> decoderCheck_;
  // The decoders of the files a cue sheet's import measured, by path.
  std::map<std::string, std::optional<Decoder>> measuredDecoders_;
  int playlistDepth_ = 0;
  bool renamesWebPages_ = true;
  // Playlists read in this drop, and those refused for going past the limit.
  int playlistsRead_ = 0;
  int playlistsRefused_ = 0;
  std::vector<SkippedFile> skipped_;
  // While a folder is read, what admission read waits here to be ordered.
  std::vector<Admitted>* gathered_ = nullptr;
  std::optional<std::string> openedList_;
};

}  // namespace scorch
