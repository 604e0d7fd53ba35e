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
    if (a.size() < 2 || a[0] != '-') break;  // the first file
    if (a == "-a") {
      album = true;
    } else if (a == "-r") {
      track = true;
    } else if (a == "-y") {
      o.apply = true;
    } else if (a == "-t") {
      o.limiter = true;
    } else if (a.compare(0, 2, "-d") == 0 || a.compare(0, 2, "-g") == 0) {
      const bool isDither = a[1] == 'd';
      const std::string option = a.substr(0, 2);
      std::string value;
      if (a.size() > 2) {
        value = a.substr(2);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usageError("option " + option + " needs a value");
      }
      if (isDither) {
        if (value.size() != 1 || value[0] < '1' || value[0] > '4')
          return usageError("option -d needs 1, 2, 3 or 4, not \"" + value + "\"");
        o.dither = static_cast<DitherMode>(value[0] - '0');
      } else {
        double gain = 0.0;
        if (!parseExtraGain(value, gain))
          return usageError("option -g needs a number of decibels, not \"" + value + "\"");
        if (gain < kLowestExtraGainDb || gain > kHighestExtraGainDb)
          return usageError("option -g " + value + " is outside -20 .. +12 dB");
        o.extraGainDb = gain;
      }
    } else {
      return usageError("unknown option " + a);
    }
  }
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

std::string waveGainUsage() {
  return "Usage: wavegain (-a | -r) [-y] [-d N] [-g X] [-t] FILE...\n"
         "Measures 16-bit PCM WAV files with ReplayGain and, with -y, changes their volume in place.\n"
         "  -a      album mode: all files measured as one album, one gain for all\n"
         "  -r      track mode (the default): each file gets its own gain\n"
         "  -y      apply the gain to the files (without it: measure and report only)\n"
         "  -d N    dither when requantising: 1 = TPDF, 2/3/4 = TPDF with light/medium/heavy\n"
         "          noise shaping (without -d: plain rounding)\n"
         "  -g X    additional gain in dB, -20 .. +12\n"
         "  -t      limiter: peaks above full scale are bent down smoothly instead of the\n"
         "          gain being lowered to avoid clipping\n"
         "  -h      this text\n"
         "Exit status: 0 every file processed, 1 some file left unchanged, 2 usage error.\n";
}

}  // namespace scorch
