// The track table: the program's one model of the disc being prepared.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace scorch {

struct TTrackRecord {
  std::string SourceFile;
  std::string WavFile;
  std::string Title;
  std::string Performer;
  std::string Isrc;
  std::string Index00;
  std::string Index01;
  std::int32_t LengthFrames = 0;
  std::int32_t LengthSecs = 0;
  std::int32_t PregapFrames = 0;
  std::int32_t LastCueTrack = 0;
  std::string Pregap;
  std::string FileType;
  std::int32_t LameDelay = 0;
  std::int32_t LamePadding = 0;
  std::int32_t StreamSamples = 0;

  bool isEmpty() const;
  bool operator==(const TTrackRecord&) const = default;
};

// Entries 1 to kMaxTracks hold tracks; entry 0 is never used; entry kMaxTracks + 1 is
// room for the cue import's sentinel.
class TrackTable {
 public:
  static constexpr int kMaxTracks = 101;

  TTrackRecord& operator[](int i) { return entries_.at(static_cast<std::size_t>(i)); }
  const TTrackRecord& operator[](int i) const { return entries_.at(static_cast<std::size_t>(i)); }

  int TrackCount = 0;

  bool full() const { return TrackCount >= kMaxTracks; }
  void EmptyEntry(int i) { (*this)[i] = TTrackRecord{}; }
  // Every entry empty and no tracks.
  void reset();

 private:
  std::array<TTrackRecord, kMaxTracks + 2> entries_{};
};

}  // namespace scorch
