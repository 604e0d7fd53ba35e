// The disc being prepared: the ordered list of tracks with their typed times and CD-TEXT, the
// disc's artist, title, catalog number and message, the derived length, which tracks keep
// their order together (those of one cue sheet) and the burn flags. Every way of bringing audio in, the list commands
// and the burn read and change only this model; the windows show it and are told of every change through DiscObserver.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/model/frames.h"
#include "platform/model/fileidentity.h"
#include "readers/audioreader.h"
#include "readers/replaygaintags.h"

namespace scorch {

// The encoder delay and padding from an MP3's LAME info frame, and the stream's length in
// samples: what the decoding stage needs to trim the decoded file. All 0 when the file has
// no qualifying frame.
struct LameTrim {
  std::int32_t delay = 0;
  std::int32_t padding = 0;
  std::int32_t streamSamples = 0;
  bool operator==(const LameTrim&) const = default;
};

// One stretch of a source file that a track plays.
struct TrackPiece {
  std::string file;              // the source file
  Frames start;                  // from the start of the file
  std::optional<Frames> length;  // none: to the end of the file
  // The decoder the file was measured to need when it is not its file type's (decoderOf).
  std::optional<Decoder> decoder{};
  bool operator==(const TrackPiece&) const = default;
};

struct Track {
  std::string sourceFile;  // full path of the source audio file (a cue track's INDEX 01 lies in it)
  std::string wavFile;     // the decoded WAV file of the last burn, empty before
  // The source's identity when `wavFile` was made from it (a WAV used where it is: when it
  // was last looked at); a source that differs now is decoded again.
  std::optional<FileIdentity> decodedFrom;
  std::string title;  // also the Name column's text
  std::string performer;
  // The other CD-TEXT items of the track; empty: none.
  std::string songwriter;
  std::string composer;
  std::string arranger;
  std::string message;
  std::string fileType;  // the source's extension in lower case with its dot
  // The track's audio in whole seconds, as admission or the cue import counted it; with its
  // pause (shownSeconds) what it adds to the disc length and the Length column.
  std::int32_t seconds = 0;
  // The decoder program that turns the source into WAV, as the file was read when it was
  // taken in (an MP4 file holding ALAC needs another than faad); nullopt: its file type's.
  // Asked through decoderOf, never directly.
  std::optional<Decoder> decoder{};

  // Filled only for tracks that came from a cue sheet.
  std::string isrc;               // as the sheet gives it; only a valid code reaches the disc
  std::optional<Frames> index00;  // where the track begins in the file of its first piece
  std::optional<Frames> index01;  // INDEX 01 in sourceFile
  // The pause before the track: silence before its audio (a cue sheet's PREGAP, or set by
  // the user); none or 0: no pause.
  std::optional<Frames> pregap;
  // The track's audio from its beginning (its pregap included) to the next track's
  // beginning, in order; a pregap in an earlier file makes a piece of its own.
  std::vector<TrackPiece> pieces;
  // Frames from the track's beginning to INDEX 01 (where the pregap spans files, with the
  // files' lengths taken to the second).
  Frames pregapLength;

  LameTrim lame;  // MP3 only
  // The source is raw CD audio (a disc image's BINARY file named by its cue sheet): 16-bit
  // little-endian stereo samples at 44.1 kHz without a header.
  bool rawCdAudio = false;
  // The tracks of one cue sheet share a group number and keep their order together; 0: a
  // track of its own, which moves freely.
  int group = 0;

  // The ReplayGain values the source's tags give (the tracks of an image carry the image's),
  // and the album its tags name: a burn that takes the tags' gains uses an album gain only
  // when every track has one of the same album.
  ReplayGainTags replayGain;
  std::string album;

  bool fromCueSheet() const { return !pieces.empty(); }
  // The pause before the track in frames (0 without one).
  Frames pause() const { return pregap && pregap->count() > 0 ? *pregap : Frames(0); }
  // Every source file the track plays, in order, each once.
  std::vector<std::string> sourceFiles() const;
  bool operator==(const Track&) const = default;
};

// The decoder that turns `file`, the track's source or the file of one of its pieces, into
// WAV: the one the file was read to need when it came in, else its file type's; nullopt
// for a file that needs none (WAV). Every decoder the burn runs is looked up here.
std::optional<Decoder> decoderOf(const Track& track, const std::string& file);
inline std::optional<Decoder> decoderOf(const Track& track) { return decoderOf(track, track.sourceFile); }
// The seconds a track adds to the disc and shows in its Length column: its audio and the
// pause before it, the pause rounded to the nearest second.
std::int32_t shownSeconds(const Track& track);

// What the user edits on a track: its CD-TEXT, its ISRC and the pause before it.
struct TrackEdit {
  std::string title;
  std::string performer;
  std::string songwriter;
  std::string composer;
  std::string arranger;
  std::string message;
  std::string isrc;
  Frames pause;
  bool operator==(const TrackEdit&) const = default;
};
TrackEdit trackEditOf(const Track& track);

// What the user edits on the disc as a whole.
struct DiscEdit {
  std::string title;
  std::string performer;
  std::string catalog;
  std::string message;
  bool operator==(const DiscEdit&) const = default;
};

// The ReplayGain choice of a burn: none, the album adjustment or the track adjustment.
enum class GainMode { None, Album, Track };

// What changed, for the views that show the disc.
class DiscObserver {
 public:
  virtual ~DiscObserver() = default;
  // Rows first..first+count-1 are about to be inserted / were inserted.
  virtual void tracksAboutToBeInserted(int /*first*/, int /*count*/) {}
  virtual void tracksInserted(int /*first*/, int /*count*/) {}
  virtual void tracksAboutToBeRemoved(int /*first*/, int /*count*/) {}
  virtual void tracksRemoved(int /*first*/, int /*count*/) {}
  // The order changed (a move): every row may show another track now.
  virtual void tracksAboutToBeReordered() {}
  virtual void tracksReordered() {}
  // The texts or the pause of rows first..first+count-1 changed.
  virtual void tracksChanged(int /*first*/, int /*count*/) {}
  // The disc length, the disc's fields (artist, title, catalog number, message) or whether
  // some tracks keep their order changed.
  virtual void discLengthChanged() {}
  virtual void discFieldsChanged() {}
  virtual void fixedOrderChanged() {}
  // The disc was cleared: no tracks, empty fields, flags as at start.
  virtual void discCleared() {}
};

class Disc {
 public:
  // Tracks on one disc's list; a file that arrives when the list is full is skipped.
  static constexpr int kMaxTracks = 101;

  // What the list holds, apart from what a burn left on it: the tracks (without their
  // decoded files) and the disc's fields. Undo and redo go back to such a state; two states
  // that compare equal make the same disc.
  struct Contents {
    std::vector<Track> tracks;
    std::string artist, title, catalog, message;
    // The fields the user typed, which a cue sheet does not replace.
    bool artistTyped = false, titleTyped = false, catalogTyped = false;
    // The last group number given to a cue sheet's tracks.
    int lastGroup = 0;
    bool operator==(const Contents& other) const;
  };

  Disc() = default;
  Disc(const Disc&) = delete;
  Disc& operator=(const Disc&) = delete;

  // A disc of its own with this one's tracks, fields, order flag and burn memory, and no
  // observers: what a burn works from while the list may change.
  std::unique_ptr<Disc> copy() const;

  void addObserver(DiscObserver* observer);
  void removeObserver(DiscObserver* observer);

  // Tracks, 0-based.
  int trackCount() const { return static_cast<int>(tracks_.size()); }
  bool full() const { return trackCount() >= kMaxTracks; }
  const Track& track(int index) const { return tracks_.at(static_cast<std::size_t>(index)); }
  const std::vector<Track>& tracks() const { return tracks_; }
  // Room left on the list.
  int room() const { return kMaxTracks - trackCount(); }

  // Appends tracks at the end; returns false (and adds nothing) when they do not all fit.
  // A new track makes the last write unfit for writing again. `keepTogether`: the tracks
  // of one cue sheet, which point into each other's files: they get a group number of
  // their own and keep their order together.
  bool append(Track track);
  bool append(std::vector<Track> tracks, bool keepTogether = false);
  // Removes the given rows (0-based, any order, duplicates and rows out of range ignored).
  void remove(std::vector<int> rows);
  // Moves the selected rows (1-based, as when the drag started) onto the drop target row
  // (1-based; 0 or out of range: below the last row). The tracks of a cue sheet move
  // together and in their order: a selected row takes its whole group along, and a drop
  // onto a group's row goes before the group (moving up) or after it (moving down).
  // Returns false when no selected row is on the list.
  bool move(std::vector<int> selectedRows, int targetRow);
  // The order move() would give: for each new position, the 1-based row it takes its track
  // from. The rows in their order when nothing would move.
  std::vector<int> moveOrder(std::vector<int> selectedRows, int targetRow) const;
  // The target row (1-based) that moves the selected rows (1-based) one place up or down,
  // past the neighbouring track or cue sheet; nothing when they cannot move that way.
  std::optional<int> stepTarget(std::vector<int> selectedRows, bool up) const;
  // The selected rows (1-based) with every row of the groups they touch, ascending.
  std::vector<int> withGroups(std::vector<int> selectedRows) const;
  // Back to the start state: no tracks, empty fields, not in fixed order, nothing to write again.
  void clear();

  // The user's edits of a track: its CD-TEXT, ISRC and pause; of its title or performer
  // alone; of the disc's fields as a whole.
  void editTrack(int index, const TrackEdit& edit);
  void setTrackTitle(int index, std::string title);
  void setTrackPerformer(int index, std::string performer);
  void editDisc(const DiscEdit& edit);
  DiscEdit discEdit() const;

  // What the burn records on a track: its decoded file, and the identity of the source it
  // was made from.
  void setWavFile(int index, std::string wavFile);
  void setDecoded(int index, std::string wavFile, std::optional<FileIdentity> from);
  void setLameTrim(int index, LameTrim trim);

  // The disc's length in whole seconds: the sum of its tracks' shown seconds.
  std::int32_t seconds() const { return seconds_; }

  const std::string& artist() const { return artist_; }
  const std::string& title() const { return title_; }
  const std::string& catalog() const { return catalog_; }
  // The disc's CD-TEXT message; empty: none.
  const std::string& message() const { return message_; }
  void setArtist(std::string artist);
  void setTitle(std::string title);
  void setCatalog(std::string catalog);
  void setMessage(std::string message);
  // What the user types into a field: it stays when a cue sheet comes in later (an empty
  // field is one a sheet may fill).
  void enterArtist(std::string artist);
  void enterTitle(std::string title);
  void enterCatalog(std::string catalog);
  bool artistTyped() const { return artistTyped_; }
  bool titleTyped() const { return titleTyped_; }
  bool catalogTyped() const { return catalogTyped_; }
  // What a cue sheet gives: taken unless the user typed the field.
  void takeArtist(std::string artist);
  void takeTitle(std::string title);
  void takeCatalog(std::string catalog);
  // Admission fills a field only while it is empty, so a value the user typed stays.
  void offerArtist(const std::string& artist);
  void offerTitle(const std::string& title);

  // Some tracks keep their order together: the list holds a cue sheet's tracks.
  bool fixedOrder() const;
  // Some rows can change places: the list holds more than one track or cue sheet.
  bool canReorder() const { return blocks().size() > 1; }
  // The rows of the track's group (0-based, first and count): the track alone when it
  // belongs to none.
  std::pair<int, int> groupRows(int index) const;

  // The list's contents, and the list set back to such contents (undo, redo). Setting them
  // back forgets what the last burn decoded: the next burn decodes afresh.
  Contents contents() const;
  void restore(Contents contents);

  // The burn's memory of the last write: whether its decoded files and TOC file still fit
  // the list (so the next burn writes again without decoding), the ReplayGain choice it was
  // made with, and how many leading tracks have been decoded.
  bool reburnReady() const { return reburnReady_; }
  void setReburnReady(bool ready) { reburnReady_ = ready; }
  GainMode lastGainMode() const { return lastGainMode_; }
  void setLastGainMode(GainMode mode) { lastGainMode_ = mode; }
  // What else shaped the gained files (where their gains came from, the true-peak ceiling),
  // as the burn words it; files made otherwise are not written again.
  const std::string& lastGainSource() const { return lastGainSource_; }
  void setLastGainSource(std::string source) { lastGainSource_ = std::move(source); }
  int decodePosition() const { return decodePosition_; }
  void setDecodePosition(int position) { decodePosition_ = position; }

 private:
  void recountSeconds();
  // Tells the observers that the fields (and perhaps the order flag) changed.
  void fieldsChanged();
  void notifyFixedOrder(bool before);
  // The rows as blocks that move as one: (first row, count), 0-based, in order.
  std::vector<std::pair<int, int>> blocks() const;
  template <class F>
  void notify(F&& f) {
    for (DiscObserver* o : observers_) f(*o);
  }

  std::vector<Track> tracks_;
  std::int32_t seconds_ = 0;
  std::string artist_, title_, catalog_, message_;
  bool artistTyped_ = false, titleTyped_ = false, catalogTyped_ = false;
  int lastGroup_ = 0;
  bool reburnReady_ = false;
  GainMode lastGainMode_ = GainMode::None;
  std::string lastGainSource_;
  int decodePosition_ = 0;
  std::vector<DiscObserver*> observers_;
};

// The order the rows take when `selectedRows` (1-based, ascending, unique, in range) are
// dragged onto `targetRow` (1-based, in range) of `count` rows: the 1-based row each new
// position takes its track from.
std::vector<int> movedOrder(int count, const std::vector<int>& selectedRows, int targetRow);

}  // namespace scorch
