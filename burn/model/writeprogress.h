// What the progress window takes from cdrdao's write output, and its second counter: which
// lines are hidden, the writing speed, the time estimate and what each timer tick shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scorch {

// cdrdao's greeting and notices that the progress log leaves out: lines containing
// "Cdrdao version", "SCSI interface library", "Paranoia DAE library", "Using libscg version",
// "Using driver:", "Process can be aborted", or "Check " followed by the address of cdrdao's
// home page (http://cdrdao.sourceforge.net/..., also with https).
bool isWriteBannerLine(std::string_view line);

// A line the progress log shows: not empty and not a banner line.
bool isShownWriteLine(std::string_view line);

// True for the line that reports the real writing speed ("Starting write at speed 16...").
bool isWriteSpeedLine(std::string_view line);

// The two characters before the last three of the line, blanks removed ("16" in
// "Starting write at speed 16...", "8" for speed 8); empty for a line shorter than five.
std::string writeSpeedField(std::string_view line);

// The speed in "Starting write at speed 16...": writeSpeedField as a whole number. Empty when
// it is not a whole number above 0; the caller reports "'<field>' is not a valid integer value".
std::optional<int> parseWriteSpeed(std::string_view line);

// The estimated writing time in seconds: (discSeconds + 180) div speed + 16. A speed below
// 1 counts as 1.
int estimateSeconds(int discSeconds, int speed);

// position * 100 div maximum; 0 when the maximum is 0 (or below).
int progressPercent(int position, int maximum);

// What one tick of the progress timer shows for `elapsedSeconds` of an `estimate`.
struct ProgressTick {
  bool stopTimer = false;   // the count has reached the estimate: this is the last tick
  int position = 0;         // the gauge's position (the gauge's maximum is the estimate)
  int percent = 0;
  std::string estimated;    // mm:ss
  std::string elapsed;      // mm:ss
  std::string remaining;    // mm:ss
  std::string applicationTitle;  // "Scorch - 50%"
  std::string captionSuffix;     // " - 50%", after the window's caption text
};

// One tick; the caller counts elapsedSeconds up by one afterwards.
ProgressTick progressTick(int elapsedSeconds, int estimate);

}  // namespace scorch
