#include "disc/model/disc.h"

#include <algorithm>
#include <limits>

namespace scorch {

namespace {
void sortUnique(std::vector<int>& rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}
}  // namespace

std::vector<std::string> Track::sourceFiles() const {
  std::vector<std::string> files;
  if (pieces.empty()) files.push_back(sourceFile);
  for (const TrackPiece& piece : pieces)
    if (std::find(files.begin(), files.end(), piece.file) == files.end()) files.push_back(piece.file);
  return files;
}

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
  for (const Track& t : tracks_) sum += t.seconds;
  const std::int32_t seconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  if (seconds == seconds_) return;
  seconds_ = seconds;
  notify([](DiscObserver& o) { o.discLengthChanged(); });
}

bool Disc::append(Track track) {
  std::vector<Track> one;
  one.push_back(std::move(track));
  return append(std::move(one));
}

bool Disc::append(std::vector<Track> tracks) {
  const int count = static_cast<int>(tracks.size());
  if (count == 0) return true;
  if (count > room()) return false;
  const int first = trackCount();
  notify([&](DiscObserver& o) { o.tracksAboutToBeInserted(first, count); });
  for (Track& t : tracks) tracks_.push_back(std::move(t));
  reburnReady_ = false;
  notify([&](DiscObserver& o) { o.tracksInserted(first, count); });
  recountSeconds();
  return true;
}

void Disc::remove(std::vector<int> rows) {
  sortUnique(rows);
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= trackCount(); }), rows.end());
  if (rows.empty()) return;
  // Rows go from the last to the first, each as its own change, so views keep the rows
  // that stay (and their selection) in place.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int r = *it;
    notify([&](DiscObserver& o) { o.tracksAboutToBeRemoved(r, 1); });
    tracks_.erase(tracks_.begin() + r);
    if (r < decodePosition_) --decodePosition_;
    notify([&](DiscObserver& o) { o.tracksRemoved(r, 1); });
  }
  // The last write holds the removed tracks: the next burn writes a new TOC file.
  reburnReady_ = false;
  recountSeconds();
}

std::vector<int> movedOrder(int count, const std::vector<int>& selectedRows, int targetRow) {
  // Rows are followed by identity while a copy of each selected row (from the last to the
  // first) is inserted at the target and the row it was copied from is removed: moving up,
  // before row T; moving down, after position T - m with m rows already moved.
  std::vector<int> ids(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
  const auto positionOf = [&](int id) { return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()); };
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

bool Disc::move(std::vector<int> selectedRows, int targetRow) {
  const int count = trackCount();
  sortUnique(selectedRows);
  selectedRows.erase(
      std::remove_if(selectedRows.begin(), selectedRows.end(), [&](int r) { return r < 1 || r > count; }),
      selectedRows.end());
  if (selectedRows.empty() || count == 0) return false;
  const int target = (targetRow < 1 || targetRow > count) ? count : targetRow;
  const std::vector<int> order = movedOrder(count, selectedRows, target);

  notify([](DiscObserver& o) { o.tracksAboutToBeReordered(); });
  std::vector<Track> reordered;
  reordered.reserve(tracks_.size());
  int firstChanged = count;
  for (int k = 0; k < count; ++k) {
    const int from = order[static_cast<std::size_t>(k)] - 1;
    if (from != k) firstChanged = std::min(firstChanged, k);
    reordered.push_back(std::move(tracks_[static_cast<std::size_t>(from)]));
  }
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
  seconds_ = 0;
  artist_.clear();
  title_.clear();
  catalog_.clear();
  fixedOrder_ = false;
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

void Disc::setWavFile(int index, std::string wavFile) {
  tracks_.at(static_cast<std::size_t>(index)).wavFile = std::move(wavFile);
}

void Disc::setDecoded(int index, std::string wavFile, std::optional<FileIdentity> from) {
  Track& track = tracks_.at(static_cast<std::size_t>(index));
  track.wavFile = std::move(wavFile);
  track.decodedFrom = from;
}

std::unique_ptr<Disc> Disc::copy() const {
  auto disc = std::make_unique<Disc>();
  disc->tracks_ = tracks_;
  disc->seconds_ = seconds_;
  disc->artist_ = artist_;
  disc->title_ = title_;
  disc->catalog_ = catalog_;
  disc->fixedOrder_ = fixedOrder_;
  disc->reburnReady_ = reburnReady_;
  disc->lastGainMode_ = lastGainMode_;
  disc->lastGainSource_ = lastGainSource_;
  disc->decodePosition_ = decodePosition_;
  return disc;
}

void Disc::setLameTrim(int index, LameTrim trim) { tracks_.at(static_cast<std::size_t>(index)).lame = trim; }

void Disc::setArtist(std::string artist) {
  if (artist == artist_) return;
  artist_ = std::move(artist);
  notify([](DiscObserver& o) { o.discFieldsChanged(); });
}

void Disc::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  notify([](DiscObserver& o) { o.discFieldsChanged(); });
}

void Disc::setCatalog(std::string catalog) { catalog_ = std::move(catalog); }

void Disc::offerArtist(const std::string& artist) {
  if (artist_.empty()) setArtist(artist);
}

void Disc::offerTitle(const std::string& title) {
  if (title_.empty()) setTitle(title);
}

void Disc::setFixedOrder(bool fixed) {
  if (fixed == fixedOrder_) return;
  fixedOrder_ = fixed;
  notify([](DiscObserver& o) { o.fixedOrderChanged(); });
}

}  // namespace scorch
