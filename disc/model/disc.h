// The disc being prepared: the ordered list of tracks with their typed times, the disc's
// artist, title and catalog number, the derived length, the fixed-order flag and the burn
// flags. Every way of bringing audio in, the list commands and the burn read and change
// only this model; the windows show it and are told of every change through DiscObserver.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/model/frames.h"
#include "platform/model/fileidentity.h"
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
  std::string fileType;      // the source's extension in lower case with its dot
  std::int32_t seconds = 0;  // what the track adds to the disc length; the Length column

  // Filled only for tracks that came from a cue sheet.
  std::string isrc;               // as the sheet gives it; only a valid code reaches the disc
  std::optional<Frames> index00;  // where the track begins in the file of its first piece
  std::optional<Frames> index01;  // INDEX 01 in sourceFile
  std::optional<Frames> pregap;   // a PREGAP line's length: silence before the track's audio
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

  // The ReplayGain values the source's tags give (the tracks of an image carry the image's),
  // and the album its tags name: a burn that takes the tags' gains uses an album gain only
  // when every track has one of the same album.
  ReplayGainTags replayGain;
  std::string album;

  bool fromCueSheet() const { return !pieces.empty(); }
  // Every source file the track plays, in order, each once.
  std::vector<std::string> sourceFiles() const;
  bool operator==(const Track&) const = default;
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
  // The disc length, the artist / title fields or the fixed-order flag changed.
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
  // A new track makes the last write unfit for writing again.
  bool append(Track track);
  bool append(std::vector<Track> tracks);
  // Removes the given rows (0-based, any order, duplicates and rows out of range ignored).
  void remove(std::vector<int> rows);
  // Moves the selected rows (1-based, as when the drag started) onto the drop target row
  // (1-based; 0 or out of range: below the last row). Returns false when nothing moved.
  bool move(std::vector<int> selectedRows, int targetRow);
  // Back to the start state: no tracks, empty fields, not in fixed order, nothing to write again.
  void clear();

  // What the burn records on a track: its decoded file, and the identity of the source it
  // was made from.
  void setWavFile(int index, std::string wavFile);
  void setDecoded(int index, std::string wavFile, std::optional<FileIdentity> from);
  void setLameTrim(int index, LameTrim trim);

  // The disc's length in whole seconds: the sum of its tracks' seconds.
  std::int32_t seconds() const { return seconds_; }

  const std::string& artist() const { return artist_; }
  const std::string& title() const { return title_; }
  const std::string& catalog() const { return catalog_; }
  void setArtist(std::string artist);
  void setTitle(std::string title);
  void setCatalog(std::string catalog);
  // Admission fills a field only while it is empty, so a value the user typed stays.
  void offerArtist(const std::string& artist);
  void offerTitle(const std::string& title);

  // After a cue sheet came in, rows keep their order until the next clear.
  bool fixedOrder() const { return fixedOrder_; }
  void setFixedOrder(bool fixed);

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
  template <class F>
  void notify(F&& f) {
    for (DiscObserver* o : observers_) f(*o);
  }

  std::vector<Track> tracks_;
  std::int32_t seconds_ = 0;
  std::string artist_, title_, catalog_;
  bool fixedOrder_ = false;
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
