/*
 * Turns the argument list of the wavegain tool into one of three outcomes: help, a usage error
 * with its text, or a run with its options filled in. Options come first and end at "--" or at the
 * first argument that does not look like one; what follows is taken as file names. The first
 * mistake ends the parse, and the options collected so far are dropped.
 */
#include "tools/model/wavegainoptions.h"

namespace scorch {

namespace {

WaveGainCommandLine usageError(std::string text) {
  WaveGainCommandLine r;
  r.outcome = WaveGainCommandLine::Outcome::UsageError;
  r.error = std::move(text);
  return r;
}

}  // namespace

WaveGainCommandLine parseWaveGainCommandLine(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    // Help is looked for before the real parse, so it wins over mistakes elsewhere. It counts even
    // after file names or in the place of a value: "-l -h" shows the help. A "--" before it stops
    // the search.
    if (a == "-h" || a == "--help") {
      WaveGainCommandLine r;
      r.outcome = WaveGainCommandLine::Outcome::Help;
      return r;
    }
  }

  WaveGainOptions o;
  bool album = false;
  bool track = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    // A lone "-" and an empty argument end the options too; the empty one is refused below as a
    // file name. In "a.wav -y" the "-y" is therefore a second file.
    if (a.size() < 2 || a[0] != '-') break;  // the first file
    if (a == "-a") {
      album = true;
    } else if (a == "-r") {
      track = true;
    } else if (a == "-y") {
      o.apply = true;
    } else if (a == "-t") {
      o.limiter = true;
    } else if (a == "-e") {
      o.standard = LoudnessStandard::EbuR128;
    } else if (a.size() >= 2 && std::string_view("dgcl").find(a[1]) != std::string_view::npos) {
      const char letter = a[1];
      const std::string option = a.substr(0, 2);
      std::string value;
      // The value may be joined or separate: "-g3" and "-g 3" mean the same. A separate one is
      // taken whatever it starts with, which lets "-g -3" work.
      if (a.size() > 2) {
        value = a.substr(2);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usageError("option " + option + " needs a value");
      }
      if (letter == 'd') {
        if (value.size() != 1 || value[0] < '1' || value[0] > '4')
          return usageError("option -d needs 1, 2, 3 or 4, not \"" + value + "\"");
        // The digit becomes the enum's value, '3' giving 3, so DitherMode must be numbered as the
        // option is.
        o.dither = static_cast<DitherMode>(value[0] - '0');
      } else if (letter == 'g') {
        double gain = 0.0;
        if (!parseDecibels(value, gain))
          return usageError("option -g needs a number of decibels, not \"" + value + "\"");
        if (gain < kLowestExtraGainDb || gain > kHighestExtraGainDb)
          return usageError("option -g " + value + " is outside -20 .. +12 dB");
        o.extraGainDb = gain;
      } else if (letter == 'c') {
        double ceiling = 0.0;
        if (!parseDecibels(value, ceiling))
          return usageError("option -c needs a number of dBTP, not \"" + value + "\"");
        if (ceiling < kLowestTruePeakCeilingDb || ceiling > kHighestTruePeakCeilingDb)
          return usageError("option -c " + value + " is outside -20 .. 0 dBTP");
        o.truePeakCeilingDb = ceiling;
      } else {
        // Joined text has at least one character, so this catches a separate empty argument.
        if (value.empty()) return usageError("option -l needs the name of a gain list");
        o.gainList = value;
      }
    } else {
      return usageError("unknown option " + a);
    }
  }
  // Checked after the loop, so the order of the two does not matter. With neither given, track
  // mode applies.
  if (album && track) return usageError("options -a and -r exclude each other");
  o.mode = album ? GainMode::Album : GainMode::Track;
  for (; i < args.size(); ++i) {
    if (args[i].empty()) return usageError("an empty file name");
    o.files.push_back(args[i]);
  }
  if (o.files.empty()) return usageError("no WAV files given");

  WaveGainCommandLine r;
  r.outcome = WaveGainCommandLine::Outcome::Run;
  r.options = std::move(o);
  return r;
}

// The ranges are written out here and in the error texts, so a changed limit constant needs both
// changed with it.
std::string waveGainUsage() {
  return "Usage: wavegain (-a | -r) [-y] [-e] [-c X] [-l LIST] [-d N] [-g X] [-t] FILE...\n"
         "Measures 16-bit PCM WAV files with ReplayGain and, with -y, changes their volume in place.\n"
         "  -a      album mode: all files measured as one album, one gain for all\n"
         "  -r      track mode (the default): each file gets its own gain\n"
         "  -y      apply the gain to the files (without it: measure and report only)\n"
         "  -e      measure by EBU R128 (ReplayGain 2: -18 LUFS, true peaks) instead of\n"
         "          ReplayGain 1\n"
         "  -c X    true-peak ceiling in dBTP, -20 .. 0 (default -1): the gain is lowered so\n"
         "          that a measured or given true peak stays below it\n"
         "  -l LIST gains given instead of measured, one a line: \"track GAIN PEAK FILE\"\n"
         "          (track mode), \"album GAIN PEAK\" (album mode); PEAK as a fraction of\n"
         "          full scale or \"-\"\n"
         "  -d N    dither when requantising: 1 = TPDF, 2/3/4 = TPDF with light/medium/heavy\n"
         "          noise shaping (without -d: plain rounding)\n"
         "  -g X    additional gain in dB, -20 .. +12\n"
         "  -t      limiter: peaks above full scale are bent down smoothly instead of the\n"
         "          gain being lowered to avoid clipping\n"
         "  -h      this text\n"
         "Exit status: 0 every file processed, 1 some file left unchanged, 2 usage error.\n";
}

}  // namespace scorch
