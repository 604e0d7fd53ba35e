// The ReplayGain stage's command line and the lines of the tool's output the burn shows.
// The wavegain tool measures the decoded files and changes their volume in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/model/toolcommand.h"

namespace scorch {

// The options of one kind of adjustment (album or track), as the settings hold them.
struct GainOptions {
  bool dither = false;
  int ditherType = 0;  // 0..3: without, light, medium, heavy noise shaping
  bool additionalGain = false;
  std::string gainText;  // decibels, passed on as the user typed them
  bool hardLimiter = false;
};

// What the tool measures with and what it is given: EBU R128 instead of ReplayGain 1 (-e),
// the true-peak ceiling in dB as the settings hold it (-c, left out at the tool's own -1.0),
// and the list of gains taken from the files' tags (-l, none when empty).
struct GainChoices {
  bool ebuR128 = false;
  std::string truePeakCeiling;
  std::string gainList;
};

// The files the tool works on: sorted and free of duplicates without regard to letter case,
// each without leading and trailing blanks. Tracks that share one decoded file name it once.
std::vector<std::string> gainFileList(const std::vector<std::string>& wavFiles);

// wavegain (-a | -r) -y [-d N] [-g GAIN] [-t] FILE...: album or track adjustment, applied to
// the files. The display text reads "wavegain -a -y -d 3  "a.wav" "b.wav"": the options each
// followed by a blank, then every file with a blank before it, in double quotes.
ToolCommand wavegainCommand(bool album, const GainOptions& options, const std::vector<std::string>& wavFiles);
// With the choices after -y: "wavegain -a -y -e -c -2.0 -l "LIST" -d 3  "a.wav"".
ToolCommand wavegainCommand(bool album, const GainOptions& options, const std::vector<std::string>& wavFiles,
                            const GainChoices& choices);

// A line of the tool's output the progress window shows: one that contains "Recommended" or
// "WaveGain". Shown with runs of blanks collapsed and without blanks at either end.
bool isShownGainLine(std::string_view line);
std::string shownGainLine(std::string_view line);

}  // namespace scorch
