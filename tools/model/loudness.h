// ReplayGain (version 1) loudness of audio: the samples go through the equal-loudness filter
// (a 10th-order Yule-Walker filter shaped like the average inverse of the equal-loudness
// curves, then a 2nd-order Butterworth high-pass at 150 Hz), the filtered signal's mean
// square is taken over blocks of 50 ms, and each block's level goes into a histogram of
// 0.01 dB steps. The loudness of a file is the level that 95 % of its blocks stay under;
// its gain brings that level to the reference of 64.82 dB.
//
// Each measurement keeps all of its state in its own object, so any number of files can be
// measured at once, one on each core; an album's loudness comes from its files' histograms
// added together, exactly as if the files had been measured one after the other.
//
// A file can be measured by EBU R128 instead (tools/model/r128loudness.h), the loudness
// ReplayGain 2 is based on.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/model/r128loudness.h"

namespace scorch {

// The measure a file's loudness is taken by.
enum class LoudnessStandard { ReplayGain1, EbuR128 };

// The level of the ReplayGain reference: pink noise at this level needs no gain.
constexpr double kLoudnessReferenceDb = 64.82;

// The levels of the 50 ms blocks, counted in steps of 0.01 dB from 0 to 120 dB.
class LoudnessHistogram {
 public:
  static constexpr int kStepsPerDb = 100;
  static constexpr std::size_t kSlots = 120 * kStepsPerDb;

  void count(std::size_t slot, std::uint32_t blocks = 1) { slots_[slot] += blocks; }
  void add(const LoudnessHistogram& other);
  std::uint64_t blocks() const;
  std::uint32_t at(std::size_t slot) const { return slots_[slot]; }

  // The level (dB) that 95 % of the blocks stay under; nothing when no block was counted.
  std::optional<double> level() const;
  // The ReplayGain gain in dB: the reference minus the level.
  std::optional<double> gainDb() const;

 private:
  std::array<std::uint32_t, kSlots> slots_{};
};

// One measurement running: samples in, a histogram and the peak out.
class LoudnessMeter {
 public:
  // Whether the filter is known for the sample rate.
  static bool supportsRate(std::uint32_t rate);
  // The rates it is known for, lowest first.
  static const std::vector<std::uint32_t>& rates();

  // `rate` must be supported.
  explicit LoudnessMeter(std::uint32_t rate);

  // Interleaved 16-bit samples of one or two channels; a mono signal counts as the same
  // signal on both sides.
  void addInterleaved(const std::int16_t* samples, std::size_t frames, int channels);

  const LoudnessHistogram& histogram() const { return histogram_; }
  // The largest sample magnitude seen, as a fraction of 32768.
  double peak() const { return static_cast<double>(peak_) / 32768.0; }
  // Samples that do not fill a whole block at the end are not counted.
  std::size_t blockFrames() const { return blockFrames_; }

 private:
  static constexpr std::size_t kOrder = 10;    // of the Yule-Walker filter
  static constexpr std::size_t kChunk = 4096;  // frames filtered at a time
  // Per channel: the filters' inputs and outputs of one chunk, after the last kOrder
  // values of the chunk before (the filters' memory).
  struct Channel {
    std::vector<double> in, yule, butter;
  };

  const double* yuleB_;
  const double* yuleA_;
  std::array<double, 3> butterB_{};
  std::array<double, 3> butterA_{};
  std::size_t blockFrames_;
  std::size_t inBlock_ = 0;
  double blockSum_ = 0.0;
  std::array<Channel, 2> channels_;
  int peak_ = 0;
  LoudnessHistogram histogram_;
};

// The loudness of a 16-bit PCM WAV file (one or two channels), by one standard or both.
struct FileLoudness {
  bool ok = false;
  std::string problem;  // why the file was not measured, in words for the user
  // The ReplayGain 1 measurement: whether there is one, its histogram and its peak.
  bool replayGain1 = false;
  LoudnessHistogram histogram;
  double peak = 0.0;  // the largest sample magnitude as a fraction of 32768
  // The EBU R128 measurement, when there is one.
  std::optional<R128Loudness> r128;

  // Whether the file was measured by the standard.
  bool has(LoudnessStandard standard) const {
    return ok && (standard == LoudnessStandard::ReplayGain1 ? replayGain1 : r128.has_value());
  }
};

// Reads the file through once and measures it by `standard`. `stop`, when given, ends the
// measurement early (ok false). ReplayGain 1 knows the rates of its filter; EBU R128 takes
// any rate.
FileLoudness measureWavFile(const std::string& path, LoudnessStandard standard,
                            const std::atomic<bool>* stop = nullptr);
// By ReplayGain 1.
inline FileLoudness measureWavFile(const std::string& path, const std::atomic<bool>* stop = nullptr) {
  return measureWavFile(path, LoudnessStandard::ReplayGain1, stop);
}

// The largest sample magnitude of the file, as a fraction of 32768, read without measuring
// its loudness (ok false with a problem when it cannot be read).
struct FilePeak {
  bool ok = false;
  std::string problem;
  double peak = 0.0;
};
FilePeak scanWavPeak(const std::string& path, const std::atomic<bool>* stop = nullptr);

// The problem text for a file at a rate the filter is not known for.
std::string unsupportedRateProblem(std::uint32_t rate);

}  // namespace scorch
