// EBU R128 loudness (ITU-R BS.1770), as ReplayGain 2 uses it, measured with libebur128: the
// samples are K-weighted, their mean square is taken over gating blocks of 400 ms that
// overlap by 75 %, blocks below -70 LUFS are left out, and the integrated loudness is the
// mean of the blocks that are also no more than 10 LU below the mean of those. The true peak
// is the largest magnitude of the signal oversampled four times (twice from 96 kHz up).
//
// A measurement keeps the energies of its gating blocks, so an album's loudness is gated
// over all its tracks' blocks together, as one analysis of all of them would be, without
// reading the files again, and a measurement kept beside its file can take part in an album
// measured later by another process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scorch {

// ReplayGain 2's reference: audio at this integrated loudness needs no gain.
constexpr double kR128ReferenceLufs = -18.0;
// Blocks quieter than this are not programme and do not count.
constexpr double kR128AbsoluteGateLufs = -70.0;
// Blocks more than this below the mean of the blocks above the absolute gate do not count.
constexpr double kR128RelativeGateLu = -10.0;

struct R128Loudness {
  // The mean square (K-weighted, channels summed, as libebur128 counts it) of each gating
  // block at or above the absolute gate, in the file's order.
  std::vector<double> blockEnergies;
  // Every gating block the file held, also those under the gate: none when the file is
  // shorter than 400 ms.
  std::uint64_t blocks = 0;
  // The largest true peak and sample magnitude of any channel, as fractions of 32768.
  double truePeak = 0.0;
  double samplePeak = 0.0;
};

// The energy of a block at the absolute gate.
double r128GateEnergy();
// Loudness in LUFS of a mean square, and back.
double r128LoudnessOf(double energy);
double r128EnergyOf(double lufs);

// The integrated loudness of the parts' blocks together (one part: a track; all of an
// album's: the album); nothing when no block passes the gates.
std::optional<double> r128IntegratedLoudness(const std::vector<const R128Loudness*>& parts);
std::optional<double> r128IntegratedLoudness(const R128Loudness& track);

inline double r128GainDb(double lufs) { return kR128ReferenceLufs - lufs; }

// One measurement running: interleaved 16-bit samples in, an R128Loudness out.
class R128Meter {
 public:
  R128Meter(std::uint32_t rate, int channels);
  ~R128Meter();
  R128Meter(const R128Meter&) = delete;
  R128Meter& operator=(const R128Meter&) = delete;

  // Whether the library took the rate and channel count.
  bool ok() const;
  // False when the library ran out of memory.
  bool addInterleaved(const std::int16_t* samples, std::size_t frames);
  R128Loudness result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace scorch
