/*
 * Turns a wanted gain in dB into a factor and applies it to 16-bit samples. decideGain settles the
 * factor from the known peaks; a Requantizer built with it multiplies, optionally limits, dithers
 * and rounds each sample. The dither mode's error filter sets both the noise feedback and, through
 * ceilingFor, the level the limiter bends towards. Samples of one stream must pass through one
 * Requantizer in order, because noise state and error history carry over between calls.
 */
#include "tools/model/gainstage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scorch {

double dbToFactor(double db) { return std::pow(10.0, db / 20.0); }
double factorToDb(double factor) { return 20.0 * std::log10(factor); }

GainDecision decideGain(double replayGainDb, double extraGainDb, double peak, bool limiter, double ceiling) {
  GainDecision d;
  d.gainDb = replayGainDb + extraGainDb;
  d.factor = dbToFactor(d.gainDb);
  if (peak > 0.0 && peak * d.factor > ceiling) {
    if (limiter) {
      d.limiterEngaged = true;
    } else {
      d.factor = ceiling / peak;
      d.gainDb = factorToDb(d.factor);
      d.loweredForPeak = true;
    }
  }
  return d;
}

GainDecision decideGain(double gainDb, double extraGainDb, const KnownPeaks& peaks, bool limiter, double sampleCeiling,
                        double truePeakCeiling) {
  // The true peak is tested against the factor that the sample peak has already left, so the
  // stricter limit wins and only its flag stays set.
  GainDecision d = decideGain(gainDb, extraGainDb, peaks.sample, limiter, sampleCeiling);
  if (limiter || !peaks.truePeak || *peaks.truePeak <= 0.0) return d;
  if (*peaks.truePeak * d.factor > truePeakCeiling) {
    d.factor = truePeakCeiling / *peaks.truePeak;
    d.gainDb = factorToDb(d.factor);
    d.loweredForPeak = false;
    d.loweredForTruePeak = true;
  }
  return d;
}

double limitSample(double x, double ceiling) {
  const double magnitude = std::fabs(x);
  if (magnitude <= kLimiterKnee) return x;
  // The ceiling must lie above the knee, since this is the divisor below. With a ceiling near 1,
  // an input of 1.0 gives 0.5 + 0.5 * tanh(1), about 0.88.
  const double room = ceiling - kLimiterKnee;
  const double bent = kLimiterKnee + room * std::tanh((magnitude - kLimiterKnee) / room);
  return std::copysign(bent, x);
}

namespace {
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

NoiseSource::NoiseSource(std::uint64_t seed) {
  // Each call advances the local seed, and different states give different words, so the four can
  // never all be zero, a state the generator could not leave.
  for (auto& word : s_) word = splitmix(seed);
}

std::uint64_t NoiseSource::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint64_t hashText(const char* text, std::size_t size) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    // Going through an unsigned byte keeps the hash the same whether char is signed or not.
    h ^= static_cast<std::uint8_t>(text[i]);
    h *= 0x100000001B3ull;
  }
  return h;
}

std::array<double, Requantizer::kMaxTaps> Requantizer::errorFilter(DitherMode dither) {
  // The zero pair of the medium and heavy filters, at 3 kHz for 44.1 kHz audio.
  const double c = 2.0 * std::cos(2.0 * std::numbers::pi * 3000.0 / 44100.0);
  switch (dither) {
    case DitherMode::ShapedLight: return {1.0, 0.0, 0.0};
    case DitherMode::ShapedMedium: return {c, -1.0, 0.0};
    // (1 - c z^-1 + z^-2)(1 - z^-1) = 1 - (c+1) z^-1 + (c+1) z^-2 - z^-3
    case DitherMode::ShapedHeavy: return {c + 1.0, -(c + 1.0), 1.0};
    case DitherMode::None:
    case DitherMode::Tpdf: break;
  }
  return {0.0, 0.0, 0.0};
}

namespace {
// |error| fed back stays below 1.5 LSB: half a step of rounding plus one of dither.
constexpr double kErrorBound = 1.5;
}  // namespace

double ceilingFor(DitherMode dither) {
  if (dither == DitherMode::None) return kFullScale;  // rounding cannot pass 32767
  double shaped = 0.0;
  for (double h : Requantizer::errorFilter(dither)) shaped += std::fabs(h);
  // For the light filter the taps sum to 1, so the ceiling is 32764.5 / 32768.
  return (32767.0 - 1.0 - kErrorBound * shaped) / 32768.0;
}

Requantizer::Requantizer(double factor, DitherMode dither, bool limiter, int channels, std::uint64_t seed)
    : factor_(factor),
      dither_(dither),
      limiter_(limiter),
      ceiling_(ceilingFor(dither)),
      channels_(std::clamp(channels, 1, 2)),
      taps_(errorFilter(dither)),
      noise_(seed) {}

void Requantizer::process(const std::int16_t* in, std::int16_t* out, std::size_t frames) {
  // Working in units of one LSB; the limiter works on fractions of 32768.
  constexpr double kScale = 32768.0;
  constexpr double kHighest = 32767.0;
  constexpr double kLowest = -32768.0;
  // The error exceeds its bound only where a sample saturated; clamping keeps the feedback
  // bounded then.
  const bool dithered = dither_ != DitherMode::None;
  const bool shaped = dithered && dither_ != DitherMode::Tpdf;
  for (std::size_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < channels_; ++ch) {
      const std::size_t i = f * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(ch);
      double v = in[i] * factor_;
      if (limiter_) v = limitSample(v / kScale, ceiling_) * kScale;
      double q;
      if (!dithered) {
        q = std::clamp(std::nearbyint(v), kLowest, kHighest);
      } else {
        auto& h = history_[static_cast<std::size_t>(ch)];
        if (shaped) v -= taps_[0] * h[0] + taps_[1] * h[1] + taps_[2] * h[2];
        q = std::clamp(std::floor(v + noise_.triangular() + 0.5), kLowest, kHighest);
        if (shaped) {
          // The error is taken against v after the feedback was subtracted, and it includes the
          // dither. With v = 100.3 and noise 0.4, q is 101 and e is 0.7, which the light filter
          // takes off the next sample.
          const double e = std::clamp(q - v, -kErrorBound, kErrorBound);
          h[2] = h[1];
          h[1] = h[0];
          h[0] = e;
        }
      }
      out[i] = static_cast<std::int16_t>(q);
    }
  }
}

}  // namespace scorch
