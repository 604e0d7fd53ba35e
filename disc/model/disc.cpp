/*
 * Keeps a disc's ordered track list with its texts, length and burn state, and tells registered
 * observers when the list or the fields change. List changes are bracketed: observers hear one
 * call while the old rows still stand and another once the new ones do, and length and fixed order
 * are worked out again where they may have changed. A move is first computed as a list of source
 * rows, with grouped tracks folded into blocks, and only then applied, so it can be tried without
 * touching the list. Functions that move or select rows count from 1, those that append, edit or
 * remove count from 0. contents() and restore() carry the list's state for undo, while copy()
 * takes the burn state along too.
 */
#include "disc/model/disc.h"

#include <algorithm>
#include <limits>

#include "platform/model/paths.h"
#include "readers/formats.h"

namespace scorch {

namespace {
// std::unique drops only neighbouring duplicates, so the sort has to come first.
void sortUnique(std::vector<int>& rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// A track as the list holds it, without what a burn recorded on it.
Track withoutBurnMemory(Track track) {
  // The two go together: decodedFrom describes the source wavFile was made from and means nothing
  // without it.
  track.wavFile.clear();
  track.decodedFrom.reset();
  return track;
}
}  // namespace

// Files come in the order of first use: pieces from a, b, a give a, b. A track without pieces
// plays its sourceFile alone; with pieces, only their files count.
std::vector<std::string> Track::sourceFiles() const {
  std::vector<std::string> files;
  if (pieces.empty()) files.push_back(sourceFile);
  for (const TrackPiece& piece : pieces)
    if (std::find(files.begin(), files.end(), piece.file) == files.end()) files.push_back(piece.file);
  return files;
}

// The first answer wins: the track's own decoder if the file is its source, then the first piece
// of that file with a decoder, then the file type's. A source file without a decoder of its own
// still goes through the pieces.
std::optional<Decoder> decoderOf(const Track& track, const std::string& file) {
  if (file == track.sourceFile && track.decoder) return track.decoder;
  for (const TrackPiece& piece : track.pieces)
    if (piece.file == file && piece.decoder) return piece.decoder;
  return fileTypeOf(lowerAscii(extensionOf(file))).decoder;
}

// Adding half a second of frames before the integer division rounds the pause to the nearest
// second: at 75 frames a second, 37 frames give 74 / 75 = 0 and 38 give 75 / 75 = 1. The sum is
// made in 64 bits and clamped, so it can't wrap.
std::int32_t shownSeconds(const Track& track) {
  const std::int64_t pause = (std::int64_t{track.pause().count()} + Frames::kPerSecond / 2) / Frames::kPerSecond;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{track.seconds} + pause,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The pause is read through pause(), so a missing pregap and one of 0 give equal edits.
TrackEdit trackEditOf(const Track& track) {
  TrackEdit edit;
  edit.title = track.title;
  edit.performer = track.performer;
  edit.songwriter = track.songwriter;
  edit.composer = track.composer;
  edit.arranger = track.arranger;
  edit.message = track.message;
  edit.isrc = track.isrc;
  edit.pause = track.pause();
  return edit;
}

// lastGroup is left out of the comparison, as it only steers later numbering.
bool Disc::Contents::operator==(const Contents& other) const {
  // The group numbers themselves say nothing; which tracks share one does.
  if (tracks.size() != other.tracks.size()) return false;
  // Pairs of group numbers, this side's and the other's, that must match one to one. Groups 3, 3,
  // 5 equal 7, 7, 9; against 7, 7, 7 the third row fails because 7 is already paired with 3, and
  // 3, 3, 3 against 7, 7, 9 fails because 3 is already paired with 7.
  std::vector<std::pair<int, int>> groups;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    Track a = tracks[k];
    Track b = other.tracks[k];
    if ((a.group == 0) != (b.group == 0)) return false;
    if (a.group != 0) {
      const auto known = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == a.group; });
      if (known == groups.end()) {
        if (std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.second == b.group; })) return false;
        groups.emplace_back(a.group, b.group);
      } else if (known->second != b.group) {
        return false;
      }
    }
    // The groups have been compared above, so they are blanked in the copies to let the plain
    // track comparison judge the rest.
    a.group = b.group = 0;
    if (!(a == b)) return false;
  }
  return artist == other.artist && title == other.title && catalog == other.catalog && message == other.message &&
         artistTyped == other.artistTyped && titleTyped == other.titleTyped && catalogTyped == other.catalogTyped;
}

// Null and an observer already registered are ignored, so nobody is told twice. The disc keeps
// bare pointers: an observer must be removed before it is destroyed, and not from inside a
// callback, since notify() is then walking this vector.
void Disc::addObserver(DiscObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void Disc::removeObserver(DiscObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Disc::recountSeconds() {
  // Saturating, so that absurd header values can never overflow the sum.
  std::int64_t sum = 0;
  for (const Track& t : tracks_) sum += shownSeconds(t);
  const std::int32_t seconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  // Observers hear of the length only when it differs, so callers can recount after any change
  // without checking first.
  if (seconds == seconds_) return;
  seconds_ = seconds;
  notify([](DiscObserver& o) { o.discLengthChanged(); });
}

// Worked out from the groups at each call, so there is no flag to keep in step. A single track
// appended with keepTogether counts as well.
bool Disc::fixedOrder() const {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.group != 0; });
}

// `before` must be read from fixedOrder() before the tracks are changed, or the difference is
// lost.
void Disc::notifyFixedOrder(bool before) {
  if (fixedOrder() != before) notify([](DiscObserver& o) { o.fixedOrderChanged(); });
}

bool Disc::append(Track track) {
  std::vector<Track> one;
  one.push_back(std::move(track));
  return append(std::move(one));
}

// An empty list succeeds without telling observers anything. The room check comes before any
// change, so a refusal leaves the list and the group counter as they were.
bool Disc::append(std::vector<Track> tracks, bool keepTogether) {
  const int count = static_cast<int>(tracks.size());
  if (count == 0) return true;
  if (count > room()) return false;
  const bool wasFixed = fixedOrder();
  // Counting up gives each kept-together batch a number unlike the ones before it, so two sheets
  // side by side don't merge into one block.
  const int group = keepTogether ? ++lastGroup_ : 0;
  const int first = trackCount();
  notify([&](DiscObserver& o) { o.tracksAboutToBeInserted(first, count); });
  for (Track& t : tracks) {
    t.group = group;
    tracks_.push_back(std::move(t));
  }
  reburnReady_ = false;
  notify([&](DiscObserver& o) { o.tracksInserted(first, count); });
  recountSeconds();
  notifyFixedOrder(wasFixed);
  return true;
}

// Duplicates must go before the loop, since a row named twice would also take the track that slid
// into its place.
void Disc::remove(std::vector<int> rows) {
  sortUnique(rows);
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= trackCount(); }), rows.end());
  if (rows.empty()) return;
  const bool wasFixed = fixedOrder();
  // Rows go from the last to the first, each as its own change, so views keep the rows
  // that stay (and their selection) in place.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int r = *it;
    notify([&](DiscObserver& o) { o.tracksAboutToBeRemoved(r, 1); });
    tracks_.erase(tracks_.begin() + r);
    // decodePosition_ counts leading decoded tracks, so only a removal before it moves it. With
    // position 3, removing rows 1 and 4 leaves it alone for row 4 and brings it to 2 for row 1.
    if (r < decodePosition_) --decodePosition_;
    notify([&](DiscObserver& o) { o.tracksRemoved(r, 1); });
  }
  // The last write holds the removed tracks: the next burn writes a new TOC file.
  reburnReady_ = false;
  recountSeconds();
  notifyFixedOrder(wasFixed);
}

// Needs at least one selected row, as front() is read. Of 5 rows, 2 and 4 dragged onto 1 give 2,
// 4, 1, 3, 5; rows 1 and 2 dragged onto 4 give 3, 4, 1, 2, 5. Going from last to first keeps the
// selected rows in their own order.
std::vector<int> movedOrder(int count, const std::vector<int>& selectedRows, int targetRow) {
  // Rows are followed by identity while a copy of each selected row (from the last to the
  // first) is inserted at the target and the row it was copied from is removed: moving up,
  // before row T; moving down, after position T - m with m rows already moved.
  std::vector<int> ids(static_cast<std::size_t>(count));
  // Identities start at 1 so that the negative used for a copy differs from the original; 0 would
  // be its own negative.
  for (int i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
  const auto positionOf = [&](int id) { return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()); };
  // A target between selected rows counts as moving down, because only the first selected row is
  // compared.
  const bool up = targetRow < selectedRows.front();
  int moved = 0;
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it, ++moved) {
    const int copyId = -*it;  // stands for the copy until the original is gone
    const int insertAt = std::clamp(up ? targetRow - 1 : targetRow - moved, 0, static_cast<int>(ids.size()));
    ids.insert(ids.begin() + insertAt, copyId);
    ids.erase(ids.begin() + positionOf(*it));
    ids[static_cast<std::size_t>(positionOf(copyId))] = *it;
  }
  return ids;
}

// Jumps from block to block. For a valid row groupRows() returns at least one row, so the loop
// gets ahead.
std::vector<std::pair<int, int>> Disc::blocks() const {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < trackCount();) {
    const std::pair<int, int> rows = groupRows(k);
    out.push_back(rows);
    k = rows.first + rows.second;
  }
  return out;
}

// Spreads outward from the row while its neighbours have the same number: with groups 0, 4, 4, 4,
// 0, row 2 gives first 1 and count 3. This relies on a group's rows being adjacent. A row off the
// list gives count 0.
std::pair<int, int> Disc::groupRows(int index) const {
  if (index < 0 || index >= trackCount()) return {index, 0};
  const int group = track(index).group;
  if (group == 0) return {index, 1};
  int first = index;
  int last = index;
  while (first > 0 && track(first - 1).group == group) --first;
  while (last + 1 < trackCount() && track(last + 1).group == group) ++last;
  return {first, last - first + 1};
}

// With groups 0, 4, 4, 4, 0, selecting row 3 gives 2, 3, 4. Two selected rows of one group add the
// same rows twice, hence the final sortUnique().
std::vector<int> Disc::withGroups(std::vector<int> selectedRows) const {
  std::vector<int> rows;
  for (const int r : selectedRows) {
    if (r < 1 || r > trackCount()) continue;
    const auto [first, count] = groupRows(r - 1);
    for (int k = first; k < first + count; ++k) rows.push_back(k + 1);
  }
  sortUnique(rows);
  return rows;
}

std::vector<int> Disc::moveOrder(std::vector<int> selectedRows, int targetRow) const {
  const int count = trackCount();
  std::vector<int> identity(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) identity[static_cast<std::size_t>(k)] = k + 1;
  sortUnique(selectedRows);
  selectedRows.erase(
      std::remove_if(selectedRows.begin(), selectedRows.end(), [&](int r) { return r < 1 || r > count; }),
      selectedRows.end());
  if (selectedRows.empty() || count == 0) return identity;
  const int target = (targetRow < 1 || targetRow > count) ? count : targetRow;
  // The rows as blocks (a track, or a cue sheet's tracks), moved as the rows of a list of
  // blocks would be.
  const std::vector<std::pair<int, int>> all = blocks();
  // For each row, the 1-based number of its block. Groups 0, 4, 4, 0 give 1, 2, 2, 3, so dragging
  // row 3 onto row 1 moves block 2 onto block 1: block order 2, 1, 3, which unfolds to rows 2, 3,
  // 1, 4.
  std::vector<int> blockOf(static_cast<std::size_t>(count));
  for (std::size_t b = 0; b < all.size(); ++b)
    for (int k = all[b].first; k < all[b].first + all[b].second; ++k)
      blockOf[static_cast<std::size_t>(k)] = static_cast<int>(b) + 1;
  std::vector<int> selectedBlocks;
  for (const int r : selectedRows) selectedBlocks.push_back(blockOf[static_cast<std::size_t>(r - 1)]);
  sortUnique(selectedBlocks);
  const int targetBlock = blockOf[static_cast<std::size_t>(target - 1)];
  const std::vector<int> order = movedOrder(static_cast<int>(all.size()), selectedBlocks, targetBlock);
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (const int b : order) {
    const auto [first, n] = all[static_cast<std::size_t>(b - 1)];
    for (int k = first; k < first + n; ++k) rows.push_back(k + 1);
  }
  return rows;
}

std::optional<int> Disc::stepTarget(std::vector<int> selectedRows, bool up) const {
  // Widening to whole groups first makes the row beside the selection belong to another block, not
  // to the selected group itself.
  selectedRows = withGroups(std::move(selectedRows));
  if (selectedRows.empty()) return std::nullopt;
  // One place up: onto the track or cue sheet above the first selected row; one place
  // down: onto the one below the last, as a drop there puts them.
  const int target = up ? selectedRows.front() - 1 : selectedRows.back() + 1;
  if (target < 1 || target > trackCount()) return std::nullopt;
  // Tries the move and reports a target only if some row would change. A selection with gaps
  // closes up: rows 1 and 3 of 4 free tracks, stepped down, give 2, 4, 1, 3.
  const std::vector<int> order = moveOrder(selectedRows, target);
  for (std::size_t k = 0; k < order.size(); ++k)
    if (order[k] != static_cast<int>(k) + 1) return target;
  return std::nullopt;
}

bool Disc::move(std::vector<int> selectedRows, int targetRow) {
  const int count = trackCount();
  if (std::none_of(selectedRows.begin(), selectedRows.end(), [&](int r) { return r >= 1 && r <= count; })) return false;
  const std::vector<int> order = moveOrder(std::move(selectedRows), targetRow);
  // First 0-based position that gets another track; `count` means none does.
  int firstChanged = count;
  for (int k = 0; k < count; ++k)
    if (order[static_cast<std::size_t>(k)] != k + 1) firstChanged = std::min(firstChanged, k);
  // A drop that leaves every row in place is still a move, as rows inserted again.
  if (firstChanged == count) {
    reburnReady_ = false;
    return true;
  }

  // The order names each row exactly once, so moving the tracks out loses none. Length and groups
  // stay the same, so neither is announced.
  notify([](DiscObserver& o) { o.tracksAboutToBeReordered(); });
  std::vector<Track> reordered;
  reordered.reserve(tracks_.size());
  for (int k = 0; k < count; ++k)
    reordered.push_back(std::move(tracks_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)]));
  tracks_ = std::move(reordered);
  // The moved rows count as inserted ones: the next burn writes the new order, and decoding
  // goes on from the first row that changed.
  reburnReady_ = false;
  decodePosition_ = std::min(decodePosition_, firstChanged);
  notify([](DiscObserver& o) { o.tracksReordered(); });
  return true;
}

void Disc::clear() {
  if (!tracks_.empty()) {
    const int count = trackCount();
    notify([&](DiscObserver& o) { o.tracksAboutToBeRemoved(0, count); });
    tracks_.clear();
    notify([&](DiscObserver& o) { o.tracksRemoved(0, count); });
  }
  // The fields are reset directly, not through the setters, so observers are told once, after the
  // whole disc is back at its start. lastGroup_ is kept, and numbering goes on from there.
  seconds_ = 0;
  artist_.clear();
  title_.clear();
  catalog_.clear();
  message_.clear();
  artistTyped_ = titleTyped_ = catalogTyped_ = false;
  reburnReady_ = false;
  lastGainMode_ = GainMode::None;
  lastGainSource_.clear();
  decodePosition_ = 0;
  notify([](DiscObserver& o) {
    o.discLengthChanged();
    o.discFieldsChanged();
    o.fixedOrderChanged();
    o.discCleared();
  });
}

// An index off the list throws. An edit equal to the present state ends early without a
// notification, and the pregap is rewritten only if the pause differs; a pause of 0 or less is
// stored as none.
void Disc::editTrack(int index, const TrackEdit& edit) {
  Track& track = tracks_.at(static_cast<std::size_t>(index));
  if (trackEditOf(track) == edit) return;
  // The decoded files stay good: the TOC file, which is made anew for every write, takes
  // the new texts and pause.
  if (edit.pause != track.pause())
    track.pregap = edit.pause.count() > 0 ? std::optional<Frames>(edit.pause) : std::nullopt;
  track.title = edit.title;
  track.performer = edit.performer;
  track.songwriter = edit.songwriter;
  track.composer = edit.composer;
  track.arranger = edit.arranger;
  track.message = edit.message;
  track.isrc = edit.isrc;
  notify([&](DiscObserver& o) { o.tracksChanged(index, 1); });
  // The pause is part of the shown seconds, so a new one can change the disc's length.
  recountSeconds();
}

// Starts from the track's present values, so the other texts and the pause pass through unchanged.
void Disc::setTrackTitle(int index, std::string title) {
  TrackEdit edit = trackEditOf(track(index));
  edit.title = std::move(title);
  editTrack(index, edit);
}

void Disc::setTrackPerformer(int index, std::string performer) {
  TrackEdit edit = trackEditOf(track(index));
  edit.performer = std::move(performer);
  editTrack(index, edit);
}

DiscEdit Disc::discEdit() const { return DiscEdit{title_, artist_, catalog_, message_}; }

void Disc::editDisc(const DiscEdit& edit) {
  if (edit == discEdit()) return;
  // Only fields that differ go through the enter functions. Otherwise changing just the message
  // would mark a title taken from a cue sheet as typed, and later sheets could no longer replace
  // it.
  if (edit.performer != artist_) enterArtist(edit.performer);
  if (edit.title != title_) enterTitle(edit.title);
  if (edit.catalog != catalog_) enterCatalog(edit.catalog);
  setMessage(edit.message);
}

// Leaves decodedFrom as it was and tells no observer; setDecoded() sets both.
void Disc::setWavFile(int index, std::string wavFile) {
  tracks_.at(static_cast<std::size_t>(index)).wavFile = std::move(wavFile);
}

void Disc::setDecoded(int index, std::string wavFile, std::optional<FileIdentity> from) {
  Track& track = tracks_.at(static_cast<std::size_t>(index));
  track.wavFile = std::move(wavFile);
  track.decodedFrom = from;
}

// Members are copied one by one because the copy constructor is deleted, so a member added to the
// class has to be added here as well. observers_ is left out on purpose: changes to the copy must
// not reach the views.
std::unique_ptr<Disc> Disc::copy() const {
  auto disc = std::make_unique<Disc>();
  disc->tracks_ = tracks_;
  disc->seconds_ = seconds_;
  disc->artist_ = artist_;
  disc->title_ = title_;
  disc->catalog_ = catalog_;
  disc->message_ = message_;
  disc->artistTyped_ = artistTyped_;
  disc->titleTyped_ = titleTyped_;
  disc->catalogTyped_ = catalogTyped_;
  disc->lastGroup_ = lastGroup_;
  disc->reburnReady_ = reburnReady_;
  disc->lastGainMode_ = lastGainMode_;
  disc->lastGainSource_ = lastGainSource_;
  disc->decodePosition_ = decodePosition_;
  return disc;
}

// Reburn flag, gain choice and decode position are not part of this state.
Disc::Contents Disc::contents() const {
  Contents c;
  c.tracks.reserve(tracks_.size());
  for (const Track& t : tracks_) c.tracks.push_back(withoutBurnMemory(t));
  c.artist = artist_;
  c.title = title_;
  c.catalog = catalog_;
  c.message = message_;
  c.artistTyped = artistTyped_;
  c.titleTyped = titleTyped_;
  c.catalogTyped = catalogTyped_;
  c.lastGroup = lastGroup_;
  return c;
}

void Disc::restore(Contents contents) {
  if (contents.tracks.empty()) {
    // clear() announces an emptied disc first; the fields are then filled below and announced
    // again, since a state without tracks can still hold texts.
    clear();
  } else {
    const bool wasFixed = fixedOrder();
    if (!tracks_.empty()) {
      const int count = trackCount();
      notify([&](DiscObserver& o) { o.tracksAboutToBeRemoved(0, count); });
      tracks_.clear();
      notify([&](DiscObserver& o) { o.tracksRemoved(0, count); });
    }
    const int count = static_cast<int>(contents.tracks.size());
    notify([&](DiscObserver& o) { o.tracksAboutToBeInserted(0, count); });
    tracks_ = std::move(contents.tracks);
    notify([&](DiscObserver& o) { o.tracksInserted(0, count); });
    notifyFixedOrder(wasFixed);
  }
  artist_ = std::move(contents.artist);
  title_ = std::move(contents.title);
  catalog_ = std::move(contents.catalog);
  message_ = std::move(contents.message);
  artistTyped_ = contents.artistTyped;
  titleTyped_ = contents.titleTyped;
  catalogTyped_ = contents.catalogTyped;
  // The counter never goes back: after numbers up to 3, restoring a state that knew only 1 keeps
  // 3, and the next sheet gets 4.
  lastGroup_ = std::max(lastGroup_, contents.lastGroup);
  // The decoded files of another state of the list are not trusted: decoded afresh.
  reburnReady_ = false;
  decodePosition_ = 0;
  for (Track& t : tracks_) t = withoutBurnMemory(std::move(t));
  recountSeconds();
  notify([](DiscObserver& o) { o.discFieldsChanged(); });
}

void Disc::setLameTrim(int index, LameTrim trim) { tracks_.at(static_cast<std::size_t>(index)).lame = trim; }

void Disc::fieldsChanged() {
  notify([](DiscObserver& o) { o.discFieldsChanged(); });
}

// An equal value is dropped silently, and the typed flag is left to the enter functions. The other
// field setters work the same way.
void Disc::setArtist(std::string artist) {
  if (artist == artist_) return;
  artist_ = std::move(artist);
  fieldsChanged();
}

void Disc::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  fieldsChanged();
}

void Disc::setCatalog(std::string catalog) {
  if (catalog == catalog_) return;
  catalog_ = std::move(catalog);
  fieldsChanged();
}

void Disc::setMessage(std::string message) {
  if (message == message_) return;
  message_ = std::move(message);
  fieldsChanged();
}

void Disc::enterArtist(std::string artist) {
  // Set before the text so that observers told by setArtist() already see the new flag. Entering
  // an empty text releases the field to cue sheets again.
  artistTyped_ = !artist.empty();
  setArtist(std::move(artist));
}

void Disc::enterTitle(std::string title) {
  titleTyped_ = !title.empty();
  setTitle(std::move(title));
}

void Disc::enterCatalog(std::string catalog) {
  catalogTyped_ = !catalog.empty();
  setCatalog(std::move(catalog));
}

// Replaces any value that wasn't typed, even with an empty one, whereas offerArtist() fills only
// an empty field. An offered A gives way to a taken B, and a later offer of C leaves B.
void Disc::takeArtist(std::string artist) {
  if (!artistTyped_) setArtist(std::move(artist));
}

void Disc::takeTitle(std::string title) {
  if (!titleTyped_) setTitle(std::move(title));
}

void Disc::takeCatalog(std::string catalog) {
  if (!catalogTyped_) setCatalog(std::move(catalog));
}

void Disc::offerArtist(const std::string& artist) {
  if (artist_.empty()) setArtist(artist);
}

void Disc::offerTitle(const std::string& title) {
  if (title_.empty()) setTitle(title);
}

}  // namespace scorch
