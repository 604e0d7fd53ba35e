// One ReplayGain run over a set of 16-bit PCM WAV files, as the wavegain command line asks
// for it: every file measured (each on its own, any number at once), the gains decided (one
// for the album from the files' histograms added up, or one per track), and with -y the
// files rewritten. Every step is told in lines that contain "Recommended" or "WaveGain",
// each naming its file. The wavegain tool and the burn share this code: the tool measures
// the files when it starts; the burn measures each file as soon as it is decoded and hands
// the measurements in.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/model/gainlist.h"
#include "tools/model/loudness.h"
#include "tools/model/wavegainoptions.h"

namespace scorch {

using GainLineSink = std::function<void(const std::string&)>;

// Measures the files by `standard`, up to `threads` at a time; `finished` hears of each file
// as it is done, one call at a time. The results are in the order of `paths`.
std::vector<FileLoudness> measureFiles(const std::vector<std::string>& paths, LoudnessStandard standard,
                                       unsigned threads,
                                       const std::function<void(std::size_t, const FileLoudness&)>& finished = {},
                                       const std::atomic<bool>* stop = nullptr);
// By ReplayGain 1.
inline std::vector<FileLoudness> measureFiles(
    const std::vector<std::string>& paths, unsigned threads,
    const std::function<void(std::size_t, const FileLoudness&)>& finished = {},
    const std::atomic<bool>* stop = nullptr) {
  return measureFiles(paths, LoudnessStandard::ReplayGain1, threads, finished, stop);
}

// The sample peaks of the files, read up to `threads` at a time, in the order of `paths`.
std::vector<FilePeak> scanPeaks(const std::vector<std::string>& paths, unsigned threads,
                                const std::atomic<bool>* stop = nullptr);

// The files without repeats: a file named twice (also through another path to it) would be
// measured twice in an album and get its gain twice. Each repeat is told through `say`.
std::vector<std::string> distinctGainFiles(const std::vector<std::string>& files, const GainLineSink& say);

struct GainRunResult {
  std::size_t files = 0;
  std::size_t failures = 0;  // files left unchanged because of a problem
  bool ok() const { return failures == 0; }
};

// What the gain of one file is decided from.
struct GainInput {
  // Its measurement by the run's standard, or why it has none; not looked at where the
  // gain is given.
  FileLoudness measured;
  // Its gain and peak from the list of given gains: in track mode its gain, in album mode
  // with a given album gain that has no peak, its share of the album's peak.
  std::optional<GivenGain> given;
  // Its sample peak, read where a given gain has no peak to go with it.
  std::optional<FilePeak> scanned;
};

// The given gains of the run.
struct GivenGains {
  std::optional<GivenGain> album;  // used in album mode instead of measuring the album
};

// Decides the gains of `options.files` from `inputs` (one entry per file, in the same
// order), tells them, and applies them when `options.apply` is set, `threads` at a time.
// `stop` ends the rewriting early; the files not yet done count as failures.
GainRunResult runGains(const WaveGainOptions& options, const std::vector<GainInput>& inputs, const GivenGains& given,
                       unsigned threads, const GainLineSink& say, const std::atomic<bool>* stop = nullptr);
// From measurements alone.
GainRunResult runGains(const WaveGainOptions& options, const std::vector<FileLoudness>& measured, unsigned threads,
                       const GainLineSink& say, const std::atomic<bool>* stop = nullptr);

// The tool's whole run over its files once its command line is read: the files named twice
// dropped, the gains of `list` matched to the files (by the file itself, not its spelling),
// kept measurements taken where they fit the run's standard, the other files measured side
// by side (or, for a given gain without a peak, only their peaks read), the gains decided and
// applied, and the records of rewritten files removed. A file whose gain is given with its
// peak is not read before it is rewritten.
GainRunResult runWaveGainFiles(WaveGainOptions options, const GainList& list, unsigned threads,
                               const GainLineSink& say);

// The name of a file as the lines show it: what follows the last "/".
std::string gainFileName(const std::string& path);

}  // namespace scorch
