#include "tools/model/r128loudness.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <ebur128.h>

namespace scorch {

namespace {

// libebur128's weighting of a mean square into LUFS (BS.1770's -0.691 dB offset).
constexpr double kLoudnessOffset = -0.691;

// libebur128 1.2 sets constants of its own, shared by all its states, each time a state is
// made; meters made on several threads at once take turns for that.
std::mutex& libraryInitLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

double r128LoudnessOf(double energy) { return 10 * (std::log(energy) / std::log(10.0)) + kLoudnessOffset; }

double r128EnergyOf(double lufs) { return std::pow(10.0, (lufs - kLoudnessOffset) / 10.0); }

double r128GateEnergy() {
  static const double energy = r128EnergyOf(kR128AbsoluteGateLufs);
  return energy;
}

std::optional<double> r128IntegratedLoudness(const std::vector<const R128Loudness*>& parts) {
  // The same sums in the same order as libebur128's ebur128_loudness_global_multiple.
  double sum = 0.0;
  std::size_t count = 0;
  for (const R128Loudness* part : parts) {
    for (const double e : part->blockEnergies) sum += e;
    count += part->blockEnergies.size();
  }
  if (count == 0) return std::nullopt;
  const double threshold = sum / static_cast<double>(count) * std::pow(10.0, kR128RelativeGateLu / 10.0);
  double gated = 0.0;
  std::size_t above = 0;
  for (const R128Loudness* part : parts) {
    for (const double e : part->blockEnergies) {
      if (e >= threshold) {
        gated += e;
        ++above;
      }
    }
  }
  if (above == 0) return std::nullopt;
  return r128LoudnessOf(gated / static_cast<double>(above));
}

std::optional<double> r128IntegratedLoudness(const R128Loudness& track) { return r128IntegratedLoudness({&track}); }

struct R128Meter::State {
  ebur128_state* meter = nullptr;
  unsigned channels = 0;
  // libebur128 ends a gating block after 400 ms and then after every 100 ms; its momentary
  // loudness at that moment is the block's. Counting the frames to the next block's end
  // lets the samples be handed over in pieces that end exactly there.
  unsigned long framesPer100ms = 0;
  unsigned long untilBlock = 0;
  R128Loudness result;

  ~State() {
    if (meter) ebur128_destroy(&meter);
  }
};

R128Meter::R128Meter(std::uint32_t rate, int channels) : state_(std::make_unique<State>()) {
  if (channels < 1) return;
  state_->channels = static_cast<unsigned>(channels);
  // The momentary loudness (400 ms) and the true peak; the gating is done here, over the
  // blocks kept, so that albums can be put together from kept measurements.
  {
    const std::lock_guard guard(libraryInitLock());
    state_->meter = ebur128_init(state_->channels, rate, EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
  }
  // The library's own rounding of 100 ms.
  state_->framesPer100ms = (rate + 5) / 10;
  state_->untilBlock = 4 * state_->framesPer100ms;
}

R128Meter::~R128Meter() = default;

bool R128Meter::ok() const { return state_->meter != nullptr; }

bool R128Meter::addInterleaved(const std::int16_t* samples, std::size_t frames) {
  State& s = *state_;
  if (!s.meter) return false;
  while (frames > 0) {
    const std::size_t n = std::min<std::size_t>(frames, s.untilBlock);
    if (ebur128_add_frames_short(s.meter, samples, n) != EBUR128_SUCCESS) return false;
    samples += n * s.channels;
    frames -= n;
    s.untilBlock -= static_cast<unsigned long>(n);
    if (s.untilBlock == 0) {
      double lufs = 0.0;
      if (ebur128_loudness_momentary(s.meter, &lufs) != EBUR128_SUCCESS) return false;
      ++s.result.blocks;
      if (std::isfinite(lufs)) {
        const double energy = r128EnergyOf(lufs);
        if (energy >= r128GateEnergy()) s.result.blockEnergies.push_back(energy);
      }
      s.untilBlock = s.framesPer100ms;
    }
  }
  return true;
}

R128Loudness R128Meter::result() const {
  R128Loudness r = state_->result;
  if (!state_->meter) return r;
  for (unsigned c = 0; c < state_->channels; ++c) {
    double peak = 0.0;
    if (ebur128_true_peak(state_->meter, c, &peak) == EBUR128_SUCCESS) r.truePeak = std::max(r.truePeak, peak);
    if (ebur128_sample_peak(state_->meter, c, &peak) == EBUR128_SUCCESS) r.samplePeak = std::max(r.samplePeak, peak);
  }
  return r;
}

}  // namespace scorch
