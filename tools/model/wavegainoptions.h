// The command line of the wavegain tool:
//   wavegain (-a | -r) [-y] [-e] [-c X] [-l LIST] [-d N] [-g X] [-t] FILE...
// parsed as a pure function, so the program and the tests see the same rules.
#pragma once

#include <string>
#include <vector>

#include "tools/model/extragain.h"
#include "tools/model/loudness.h"

namespace scorch {

enum class GainMode { Track, Album };

// Requantisation to 16 bits after the gain: plain rounding, TPDF dither alone, or TPDF
// dither with light, medium or heavy noise shaping (-d 1 .. 4).
enum class DitherMode { None = 0, Tpdf = 1, ShapedLight = 2, ShapedMedium = 3, ShapedHeavy = 4 };

struct WaveGainOptions {
  GainMode mode = GainMode::Track;
  bool apply = false;  // -y
  DitherMode dither = DitherMode::None;
  double extraGainDb = 0.0;                                   // -g, -20 .. +12
  bool limiter = false;                                       // -t
  LoudnessStandard standard = LoudnessStandard::ReplayGain1;  // -e: EBU R128
  double truePeakCeilingDb = -1.0;                            // -c, -20 .. 0
  std::string gainList;                                       // -l: the list of given gains
  std::vector<std::string> files;
};

struct WaveGainCommandLine {
  enum class Outcome { Run, Help, UsageError };
  Outcome outcome = Outcome::UsageError;
  WaveGainOptions options;
  std::string error;  // for UsageError: what is wrong, naming the option or value
};

// `args` without the program name. Options come before the files; "--" ends them. -d, -g,
// -c and -l take their value as the next argument or attached ("-d3", "-g-2.5"); the -g and
// -c values are decimal numbers with a point or a comma. -h / --help anywhere asks for the usage text.
WaveGainCommandLine parseWaveGainCommandLine(const std::vector<std::string>& args);

// The text -h prints.
std::string waveGainUsage();

}  // namespace scorch
