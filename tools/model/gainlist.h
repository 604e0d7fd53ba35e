// Gains handed to the wavegain tool instead of measured: a burn that takes the gains stored
// in its files' ReplayGain tags writes them into a list, and the tool applies them without
// reading the files to measure them.
//
// The list is text, one entry a line; blank lines and lines starting with "#" are skipped:
//   track GAIN PEAK FILE    the gain of one file, in track mode
//   album GAIN PEAK         the album's gain, in album mode, for every file
// GAIN is in dB ("-3.21", "+1.5"), PEAK the largest magnitude as a fraction of full scale
// ("0.98765", as the tags hold it; above 1 for a true peak past full scale) or "-" when
// there is none. FILE is the rest of the line, as the tool's command line names the file.
// The fields are separated by blanks or tabs; a line may end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scorch {

struct GivenGain {
  double gainDb = 0.0;
  std::optional<double> peak;
};

struct GainList {
  std::optional<GivenGain> album;
  struct Track {
    std::string file;
    GivenGain gain;
  };
  std::vector<Track> tracks;  // in the list's order, each file once
};

// Gains and peaks a list may give; anything outside is taken for damage.
constexpr double kMostGivenGainDb = 100.0;
constexpr double kHighestGivenPeak = 100.0;

struct GainListResult {
  bool ok = false;
  GainList list;
  std::string problem;  // "line N: WHAT" when not ok
};

GainListResult parseGainList(std::string_view text);

// Whether a line of the list can name the file: not empty, no line break or NUL in it, no
// blank at its start and no CR at its end.
bool listableFileName(std::string_view file);

// The text of a list that parseGainList reads back as `list` (the numbers exactly); nothing
// when a file name cannot be listed.
std::optional<std::string> gainListText(const GainList& list);

}  // namespace scorch
