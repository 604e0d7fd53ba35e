// The program-wide values: the track table with its counters and the disc-wide flags.
// The main window owns one AppState and hands it to the code that needs it, so every
// test can start from a fresh one.
#pragma once

#include <cstdint>
#include <string>

#include "app/model/tracktable.h"
#include "settings/model/stringtable.h"

namespace scorch {

struct AppState {
  TrackTable Tracks;
  std::int32_t DiscSeconds = 0;
  bool ReburnReady = false;
  std::string LastGainMode = "NO";
  std::string CatalogNumber;
  // The system's temporary folder with a trailing "/", read once at start.
  std::string SystemTempPath;
  // The temporary folder the user chose (setting Temp); the job directory lies inside it.
  std::string TempFolder;
  std::int32_t DecodePosition = 0;
  // After a cue sheet came in, rows keep their order until the next Clear.
  bool FixedOrder = false;

  // The writer and language values held by the program rather than by a control.
  std::string WriterId;
  std::string LanguageName = "English";
  bool UseSpti = false;
  std::string DeviceLockPrefix;

  // Every text the windows show: the built-in English table and the language file's.
  StringTable Strings;

  // TempFolder (or the system's temporary folder) + "scorch_temp/".
  std::string jobDirectory() const;

  int& TrackCount() { return Tracks.TrackCount; }
  int TrackCount() const { return Tracks.TrackCount; }
};

}  // namespace scorch
