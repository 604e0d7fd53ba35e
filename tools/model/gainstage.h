// The arithmetic of the wavegain tool: from a ReplayGain level to the gain applied, the
// limiter, and the requantisation of 16-bit samples with optional dither and noise shaping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/model/wavegainoptions.h"

namespace scorch {

// libreplaygain reports the loudness it measured as a level; the ReplayGain gain is this
// reference minus the level (pink noise at 0.25 of full scale measures 56.09 and gets +8.73 dB).
constexpr double kReplayGainReferenceDb = 64.82;

// The largest sample value, as a fraction of the 32768 steps of one polarity.
constexpr double kFullScale = 32767.0 / 32768.0;
// The limiter leaves everything up to 6 dB below full scale as it is.
constexpr double kLimiterKnee = 0.5;

inline double replayGainFromLevel(double level) { return kReplayGainReferenceDb - level; }
double dbToFactor(double db);
double factorToDb(double factor);

struct GainDecision {
  double gainDb = 0.0;              // what is applied
  double factor = 1.0;              // the same as a factor of the sample values
  bool loweredForPeak = false;      // clipping prevention lowered the gain
  bool loweredForTruePeak = false;  // the true-peak ceiling lowered the gain
  bool limiterEngaged = false;      // the limiter will bend peaks (only with the limiter on)
};

// `peak` is the largest sample magnitude as a fraction of 32768 (0 .. 1). Without the
// limiter, the gain is lowered where needed so that the peak stays at or below `ceiling`;
// with it, the gain stands and the limiter engages when the peak would pass `ceiling`.
GainDecision decideGain(double replayGainDb, double extraGainDb, double peak, bool limiter,
                        double ceiling = kFullScale);

// The peaks known of a file or an album, as fractions of 32768.
struct KnownPeaks {
  double sample = 0.0;             // the largest sample magnitude (0 for silence)
  std::optional<double> truePeak;  // the true peak, when it was measured or given
};

// The true-peak-safe gain. Without the limiter the gain is lowered where needed so that the
// sample peak stays at or below `sampleCeiling` and the true peak at or below
// `truePeakCeiling`, whichever asks for less; with it the gain stands and the limiter
// engages when the sample peak would pass `sampleCeiling`.
GainDecision decideGain(double gainDb, double extraGainDb, const KnownPeaks& peaks, bool limiter, double sampleCeiling,
                        double truePeakCeiling);

// The limiter's curve for a sample value as a fraction of 32768: unchanged up to the knee
// (half of full scale, -6 dB); above it the excess is bent by tanh so that the curve stays
// smooth and rising and approaches `ceiling` without reaching it.
double limitSample(double x, double ceiling = kFullScale);

// The highest level, as a fraction of 32768, that a sample may have before requantisation so
// that the dither and the shaped noise added to it cannot push it past full scale: full scale
// less one LSB of dither and the largest error the noise-shaping filter can feed back.
double ceilingFor(DitherMode dither);

// Small generator of our own (xoshiro-style state, splitmix seeding), one per stream.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed);
  std::uint64_t next();
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // Triangular in (-1, 1): the sum of two uniforms, one LSB each way.
  double triangular() { return uniform() - uniform(); }

 private:
  std::array<std::uint64_t, 4> s_{};
};

// FNV-1a of a text, for seeding a file's noise from its name.
std::uint64_t hashText(const char* text, std::size_t size);

// Multiplies interleaved 16-bit samples by a factor and rounds them back to 16 bits: plainly,
// with TPDF dither, or with TPDF dither and error-feedback noise shaping. The error filters
// (noise transfer functions, z = one sample):
//   light   1 - z^-1                          first order, a zero at 0 Hz
//   medium  1 - 2cos(w0) z^-1 + z^-2          a pair of zeros at w0 (3 kHz at 44.1 kHz)
//   heavy   (1 - 2cos(w0) z^-1 + z^-2)(1 - z^-1)
// They take quantisation noise away from the low and middle frequencies, where hearing is
// most sensitive, and put it near the top of the band. Results saturate at the 16-bit range,
// never wrap; the fed-back error is bounded so a saturated sample cannot make the filter run
// away. Keeps its state from one call to the next: one Requantizer per run of samples.
class Requantizer {
 public:
  // With `limiter`, samples are bent towards ceilingFor(dither) before they are requantised.
  Requantizer(double factor, DitherMode dither, bool limiter, int channels, std::uint64_t seed);
  void process(const std::int16_t* in, std::int16_t* out, std::size_t frames);

  static constexpr int kMaxTaps = 3;
  // The error filter taps h of the mode (y = x - sum h[k] e[n-1-k]), for the tests.
  static std::array<double, kMaxTaps> errorFilter(DitherMode dither);

 private:
  double factor_;
  DitherMode dither_;
  bool limiter_;
  double ceiling_;
  int channels_;
  std::array<double, kMaxTaps> taps_{};
  std::array<std::array<double, kMaxTaps>, 2> history_{};  // per channel, newest first
  NoiseSource noise_;
};

}  // namespace scorch
