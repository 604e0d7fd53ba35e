// Taking files in: the drop, the dispatch by extension, and the admission of each audio
// format into the track table and the track list; Clear and the running disc length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/appstate.h"
#include "app/core/readerset.h"
#include "app/core/tracklistview.h"

namespace scorch {

class Intake {
 public:
  Intake(AppState& state, TrackListView& view) : state_(state), view_(view) {}
  Intake(const Intake&) = delete;
  Intake& operator=(const Intake&) = delete;

  // One drop: folders are left out, the rest sorted by the user's locale ignoring case and
  // dispatched in that order. An error raised while a file is taken in is shown and ends
  // the drop; what was admitted before it stays.
  void drop(std::vector<std::string> paths);

  // Routes one path by its lower-case extension.
  void DispatchFile(const std::string& path, const std::string& ext);

  // The admission routines, one per audio format; each reaches the table only through
  // appendTrack.
  void AddWav(const std::string& path, const std::string& ext);
  void AddOgg(const std::string& path, const std::string& ext);
  void AddFlac(const std::string& path, const std::string& ext);
  void AddApe(const std::string& path, const std::string& ext);
  void AddOfr(const std::string& path, const std::string& ext);
  void AddShn(const std::string& path, const std::string& ext);
  void AddWv(const std::string& path, const std::string& ext);
  void AddAac(const std::string& path, const std::string& ext);
  void AddMp4(const std::string& path, const std::string& ext);
  void AddMpc(const std::string& path, const std::string& ext);
  void AddMp3(const std::string& path, const std::string& ext);

  // Playlists hand every path they list back to DispatchFile; this bounds how deep
  // playlists may name other playlists (a list that names itself ends).
  int playlistDepth = 0;

  // Adds a signed number of seconds to the disc length and shows it.
  void AddToLength(std::int32_t delta);
  // Deletes every file in the job directory; the directory stays.
  void DeleteJobFiles();
  // The Clear command: an empty list and table, as at start.
  void Clear();

  AppState& state() { return state_; }
  TrackListView& view() { return view_; }
  ReaderSet& readers() { return readers_; }

  // The admission steps every format shares once its file passed the checks: a new row
  // and entry numbered TrackCount + 1 with the title, performer, type and seconds given.
  // Returns the new entry, or nullptr when the table is full (the file is skipped).
  TTrackRecord* appendTrack(const std::string& path, const std::string& ext, const std::string& title,
                            const std::string& performer, std::int32_t seconds);
  // Fills the disc Artist / Title field only while it is empty.
  void offerDiscArtist(const std::string& artist);
  void offerDiscTitle(const std::string& title);

  // A reader's fractional playing time rounded to whole seconds, a half rounding up.
  static std::int32_t roundSeconds(double seconds);

 private:
  AppState& state_;
  TrackListView& view_;
  ReaderSet readers_;
};

}  // namespace scorch
