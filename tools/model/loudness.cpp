/*
 * Measures loudness and sample peak of 16-bit PCM WAV files by ReplayGain 1, or passes the samples
 * to an R128Meter when that standard is asked for. One reading loop serves both the measurement
 * and the peak scan: the caller's check accepts or refuses the layout, then its take receives the
 * samples piece by piece. LoudnessMeter filters each channel twice, sums the power over 50 ms
 * blocks and counts block levels in a histogram, from which the level and gain are read. Filter
 * memory and the unfinished block stay in the meter, so it must get one stream's samples in order.
 */
#include "tools/model/loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "readers/bytesource.h"
#include "tools/model/wavpcm.h"

namespace scorch {

namespace {

// The equal-loudness filter of ReplayGain 1: for each rate, the numerator (b0 .. b10) and
// denominator (a1 .. a10, a0 being 1) of the Yule-Walker part, as the ReplayGain proposal
// designed them from the average inverse of the 80 dB equal-loudness curve. The high-pass
// that follows has its corner at 150 Hz down to 32 kHz and lower at the lower rates.
struct YuleFilter {
  std::uint32_t rate;
  double highPassHz;  // the corner of the Butterworth part
  double b[11];
  // a0 is not stored, so the coefficient for a delay of k samples is a[k - 1], while in b it is
  // b[k].
  double a[10];
};

constexpr YuleFilter kYuleFilters[] = {
    {8000,
     100.0,
     {0.53648789255105, -0.42163034350696, -0.00275953611929, 0.04267842219415, -0.10214864179676, 0.14590772289388,
      -0.02459864859345, -0.11202315195388, -0.04060034127000, 0.04788665548180, -0.02217936801134},
     {-0.25049871956020, -0.43193942311114, -0.03424681017675, -0.04678328784242, 0.26408300200955, 0.15113130533216,
      -0.17556493366449, -0.18823009262115, 0.05477720428674, 0.04704409688120}},
    {11025,
     105.0,
     {0.58100494960553, -0.53174909058578, -0.14289799034253, 0.17520704835522, 0.02377945217615, 0.15558449135573,
      -0.25344790059353, 0.01628462406333, 0.06920467763959, -0.03721611395801, -0.00749618797172},
     {-0.51035327095184, -0.31863563325245, -0.20256413484477, 0.14728154134330, 0.38952639978999, -0.23313271880868,
      -0.05246019024463, -0.02505961724053, 0.02442357316099, 0.01818801111503}},
    {12000,
     110.0,
     {0.56619470757641, -0.75464456939302, 0.16242137742230, 0.16744243493672, -0.18901604199609, 0.30931782841830,
      -0.27562961986224, 0.00647310677246, 0.08647503780351, -0.03788984554840, -0.00588215443421},
     {-1.04800335126349, 0.29156311971249, -0.26806001042947, 0.00819999645858, 0.45054734505008, -0.33032403314006,
      0.06739368333110, -0.04784254229033, 0.01639907836189, 0.01807364323573}},
    {16000,
     130.0,
     {0.44915256608450, -0.14351757464547, -0.22784394429749, -0.01419140100551, 0.04078262797139, -0.12398163381748,
      0.04097565135648, 0.10478503600251, -0.01863887810927, -0.03193428438915, 0.00541907748707},
     {-0.62820619233671, 0.29661783706366, -0.37256372942400, 0.00213767857124, -0.42029820170918, 0.22199650564824,
      0.00613424350682, 0.06747620744683, 0.05784820375801, 0.03222754072173}},
    {22050,
     135.0,
     {0.33642304856132, -0.25572241425570, -0.11828570177555, 0.11921148675203, -0.07834489609479, -0.00469977914380,
      -0.00589500224440, 0.05724228140351, 0.00832043980773, -0.01635381384540, -0.01760176568150},
     {-1.49858979367799, 0.87350271418188, 0.12205022308084, -0.80774944671438, 0.47854794562326, -0.12453458140019,
      -0.04067510197014, 0.08333755284107, -0.04237348025746, 0.02977207319925}},
    {24000,
     135.0,
     {0.30296907319327, -0.22613988682123, -0.08587323730772, 0.03282930172664, -0.00915702933434, -0.02364141202522,
      -0.00584456039913, 0.06276101321749, -0.00000828086748, 0.00205861885564, -0.02950134983287},
     {-1.61273165137247, 1.07977492259970, -0.25656257754070, -0.16276719120440, -0.22638893773906, 0.39120800788284,
      -0.22138138954925, 0.04500235387352, 0.02005851806501, 0.00302439095741}},
    {32000,
     150.0,
     {0.15457299681924, -0.09331049056315, -0.06247880153653, 0.02163541888798, -0.05588393329856, 0.04781476674921,
      0.00222312597743, 0.03174092540049, -0.01390589421898, 0.00651420667831, -0.00881362733839},
     {-2.37898834973084, 2.84868151156327, -2.64577170229825, 2.23697657451713, -1.67148153367602, 1.00595954808547,
      -0.45953458054983, 0.16378164858596, -0.05032077717131, 0.02347897407020}},
    {44100,
     150.0,
     {0.05418656406430, -0.02911007808948, -0.00848709379851, -0.00851165645469, -0.00834990904936, 0.02245293253339,
      -0.02596338512915, 0.01624864962975, -0.00240879051584, 0.00674613682247, -0.00187763777362},
     {-3.47845948550071, 6.36317777566148, -8.54751527471874, 9.47693607801280, -8.81498681370155, 6.85401540936998,
      -4.39470996079559, 2.19611684890774, -0.75104302451432, 0.13149317958808}},
    {48000,
     150.0,
     {0.03857599435200, -0.02160367184185, -0.00123395316851, -0.00009291677959, -0.01655260341619, 0.02161526843274,
      -0.02074045215285, 0.00594298065125, 0.00306428023191, 0.00012025322027, 0.00288463683916},
     {-3.84664617118067, 7.81501653005538, -11.34170355132042, 13.05504219327545, -12.28759895145294, 9.48293806319790,
      -5.87257861775999, 2.75465861874613, -0.86984376593551, 0.13919314567432}},
};

// Only an exact match counts, because the coefficients hold for one rate alone; null means that
// the rate has no filter.
const YuleFilter* yuleFilterFor(std::uint32_t rate) {
  for (const YuleFilter& f : kYuleFilters)
    if (f.rate == rate) return &f;
  return nullptr;
}

// Added to every filter input: keeps the filters' memory out of the slow denormal range
// when the signal falls silent. The high-pass takes the constant out again.
constexpr double kDenormalGuard = 1e-10;

// The 95th percentile of the block levels.
constexpr double kPercentile = 0.95;

}  // namespace

// Adding counts slot by slot gives the distribution of all blocks together, so a longer file
// weighs more in an album than a short one. Averaging the levels of the files would not give the
// same result.
void LoudnessHistogram::add(const LoudnessHistogram& other) {
  for (std::size_t i = 0; i < kSlots; ++i) slots_[i] += other.slots_[i];
}

std::uint64_t LoudnessHistogram::blocks() const {
  std::uint64_t total = 0;
  for (const std::uint32_t n : slots_) total += n;
  return total;
}

// Walks down from the loudest slot until the loudest 5 % of blocks are used up. With 30 blocks,
// 1.5 rounds up to 2: if slot 7000 holds one block and slot 6990 three, the count goes 2, 1, -1
// and the level is 69.90 dB. The count is signed because the last slot can take it below zero.
// Without blocks there is no level, which is different from a level of 0 dB.
std::optional<double> LoudnessHistogram::level() const {
  const std::uint64_t total = blocks();
  if (total == 0) return std::nullopt;
  // The blocks above the level: the loudest 5 %, rounded up.
  auto above = static_cast<std::int64_t>(std::ceil(static_cast<double>(total) * (1.0 - kPercentile)));
  std::size_t slot = kSlots;
  while (slot > 0) {
    --slot;
    above -= slots_[slot];
    if (above <= 0) break;
  }
  return static_cast<double>(slot) / kStepsPerDb;
}

// A louder file has a higher level and so gets a lower gain; a histogram without blocks passes its
// missing level on as a missing gain.
std::optional<double> LoudnessHistogram::gainDb() const {
  const std::optional<double> l = level();
  if (!l) return std::nullopt;
  return kLoudnessReferenceDb - *l;
}

bool LoudnessMeter::supportsRate(std::uint32_t rate) { return yuleFilterFor(rate) != nullptr; }

const std::vector<std::uint32_t>& LoudnessMeter::rates() {
  // Built from the filter table on first use, so the list cannot drift from what supportsRate
  // accepts. Initialisation of a local static is thread-safe, which matters when several files are
  // measured at once.
  static const std::vector<std::uint32_t> all = [] {
    std::vector<std::uint32_t> r;
    for (const YuleFilter& f : kYuleFilters) r.push_back(f.rate);
    return r;
  }();
  return all;
}

LoudnessMeter::LoudnessMeter(std::uint32_t rate) {
  const YuleFilter* yule = yuleFilterFor(rate);
  // An unknown rate falls back to the 44.1 kHz filter so that the pointers below are always valid.
  // The levels would then be wrong for the signal, so callers ask supportsRate first.
  if (!yule) yule = yuleFilterFor(44100);
  // These point into the constant table, which outlives every meter, so nothing is copied or
  // freed.
  yuleB_ = yule->b;
  yuleA_ = yule->a;
  // Second-order Butterworth high-pass through the bilinear transform.
  const double k = std::tan(std::numbers::pi * yule->highPassHz / static_cast<double>(yule->rate));
  const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
  // The three numerator taps add up to zero, so a constant input leaves no output. This is what
  // removes the denormal guard again.
  butterB_ = {norm, -2.0 * norm, norm};
  butterA_ = {1.0, 2.0 * (k * k - 1.0) * norm, (1.0 - std::numbers::sqrt2 * k + k * k) * norm};
  // 50 ms, rounded up to whole frames.
  blockFrames_ = (static_cast<std::size_t>(yule->rate) + 19) / 20;
  // Each buffer starts with kOrder values of memory followed by room for one chunk. The zeros
  // stand for silence before the first sample and let the filters look back from index 0 without a
  // special case.
  for (Channel& c : channels_) {
    c.in.assign(kOrder + kChunk, 0.0);
    c.yule.assign(kOrder + kChunk, 0.0);
    c.butter.assign(kOrder + kChunk, 0.0);
  }
}

// Works through the samples in chunks that fit the buffers: load, filter, sum into blocks, then
// save the filter memory. The result does not depend on how a stream is split into calls, because
// the block sum and the memory carry over. A last block that never fills up is not counted in the
// histogram.
void LoudnessMeter::addInterleaved(const std::int16_t* samples, std::size_t frames, int channels) {
  const bool stereo = channels == 2;
  const auto step = static_cast<std::size_t>(channels);
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunk);
    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch) {
      double* x = channels_[static_cast<std::size_t>(ch)].in.data() + kOrder;
      for (std::size_t i = 0; i < n; ++i) {
        // Widened to int so that -32768 can be negated; its magnitude 32768 does not fit in 16
        // bits. The filters get these integer values unscaled, so levels are relative to one step
        // and not to full scale.
        const int s = samples[i * step + static_cast<std::size_t>(ch)];
        x[i] = s;
        peak_ = std::max(peak_, s < 0 ? -s : s);
      }
    }
    // Filter without moving the memory yet, so the outputs can be summed in place. The
    // numerator's part needs only inputs and runs ahead; in the recursive part the terms of
    // older outputs are added first, so each output waits on the one before it for a
    // single multiply and add.
    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch) {
      Channel& c = channels_[static_cast<std::size_t>(ch)];
      const double* b = yuleB_;
      const double* a = yuleA_;
      const double* x = c.in.data() + kOrder;
      double* y = c.yule.data() + kOrder;
      double* z = c.butter.data() + kOrder;
      for (std::size_t i = 0; i < n; ++i) {
        double v = kDenormalGuard + b[0] * x[i];
#pragma GCC unroll 10
        for (std::size_t k = 1; k <= kOrder; ++k) v += b[k] * x[i - k];
        y[i] = v;
      }
      // Runs in place and must go upwards: y[i] still holds the numerator's sum, while every
      // earlier entry is already a finished output. At the start of a chunk the older outputs come
      // from the saved memory in front.
      for (std::size_t i = 0; i < n; ++i) {
        double v = y[i];
#pragma GCC unroll 10
        for (std::size_t k = kOrder; k >= 2; --k) v -= a[k - 1] * y[i - k];
        y[i] = v - a[0] * y[i - 1];
      }
      const double b0 = butterB_[0], b1 = butterB_[1], b2 = butterB_[2], a1 = butterA_[1], a2 = butterA_[2];
      for (std::size_t i = 0; i < n; ++i) {
        // The high-pass reads the finished Yule outputs, so it can start only after the loop above
        // has completed. It too adds the older terms first and leaves the newest output for last.
        const double older = b0 * y[i] + b1 * y[i - 1] + b2 * y[i - 2] - a2 * z[i - 2];
        z[i] = older - a1 * z[i - 1];
      }
    }
    const double* left = channels_[0].butter.data() + kOrder;
    // For mono both pointers name the same channel, so its power is counted twice and the halving
    // below undoes it. A mono file thus measures the same as a stereo file with that signal on
    // both sides.
    const double* right = channels_[stereo ? 1 : 0].butter.data() + kOrder;
    for (std::size_t i = 0; i < n; ++i) {
      blockSum_ += left[i] * left[i] + right[i] * right[i];
      if (++inBlock_ == blockFrames_) {
        // The block's level in 0.01 dB steps: ten times the log of its mean square (both
        // channels together), truncated, negative levels counted as 0 dB.
        const double level = LoudnessHistogram::kStepsPerDb * 10.0 *
                             std::log10(blockSum_ / static_cast<double>(blockFrames_) * 0.5 + 1e-37);
        // A mean square of 2,000,000 gives 63.0103 dB, which becomes 6301.03 and lands in slot
        // 6301. The tiny constant added above keeps the logarithm finite for digital silence,
        // whose large negative level is then clamped to slot 0.
        const auto slot = static_cast<long>(level);
        histogram_.count(static_cast<std::size_t>(std::clamp<long>(slot, 0, LoudnessHistogram::kSlots - 1)));
        blockSum_ = 0.0;
        inBlock_ = 0;
      }
    }
    // Moves the last kOrder values of each buffer to its front as memory for the next chunk. With
    // a chunk shorter than kOrder the ranges overlap and part of the old memory is kept; copying
    // forwards is right here because the destination lies before the source.
    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch) {
      Channel& c = channels_[static_cast<std::size_t>(ch)];
      for (std::vector<double>* v : {&c.in, &c.yule, &c.butter})
        std::copy(v->begin() + static_cast<std::ptrdiff_t>(n), v->begin() + static_cast<std::ptrdiff_t>(n + kOrder),
                  v->begin());
    }
    samples += n * step;
    frames -= n;
  }
}

std::string unsupportedRateProblem(std::uint32_t rate) {
  std::string known;
  // The list comes from the filter table, so the message stays correct when a rate is added there.
  for (const std::uint32_t r : LoudnessMeter::rates()) known += (known.empty() ? "" : ", ") + std::to_string(r);
  return "sample rate " + std::to_string(rate) + " Hz, the analysis supports " + known + " Hz";
}

namespace {

// Opens a 16-bit PCM WAV file and hands its samples to `take` (interleaved, a piece at a
// time); the problem in words when it cannot, empty when every sample was taken.
template <typename Check, typename Take>
std::string readWavSamples(const std::string& path, const std::atomic<bool>* stop, Check check, Take take) {
  std::string reason;
  const std::unique_ptr<FileSource> source = FileSource::open(path, &reason);
  if (!source) return "cannot open: " + reason;
  const WavPcmResult parsed = readWavPcmLayout(*source);
  if (!parsed.ok) return parsed.problem;
  const WavPcmLayout& layout = parsed.layout;
  // The check runs before any sample is read or buffer allocated, so a refused file costs only the
  // parsing of its header. It is also where callers set up what their take needs.
  if (std::string problem = check(layout); !problem.empty()) return problem;
  constexpr std::size_t kReadFrames = 1 << 15;
  std::vector<std::uint8_t> raw(kReadFrames * layout.blockAlign);
  std::vector<std::int16_t> samples(kReadFrames * layout.channels);
  for (std::uint64_t done = 0; done < layout.frameCount;) {
    // Asked once per piece of up to 32768 frames, so a stop takes effect at the next piece.
    // Relaxed order is enough because nothing else is read on the strength of the flag.
    if (stop && stop->load(std::memory_order_relaxed)) return "stopped";
    // The minimum is taken in 64 bits and only then narrowed, so a large remaining count cannot be
    // cut off where size_t is smaller.
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kReadFrames, layout.frameCount - done));
    if (!source->readExact(layout.dataOffset + done * layout.blockAlign, raw.data(), frames * layout.blockAlign))
      return "read error";
    const std::size_t count = frames * layout.channels;
    // Puts each sample together from its low and high byte, independent of the byte order of the
    // machine: bytes 00 80 make 0x8000, which is -32768. This counts on blockAlign being two bytes
    // per channel.
    for (std::size_t i = 0; i < count; ++i)
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    if (std::string problem = take(samples.data(), frames); !problem.empty()) return problem;
    done += frames;
  }
  return {};
}

}  // namespace

// Sets up exactly one of the two meters in check, once the sample rate is known; take then uses
// whichever exists. This relies on readWavSamples calling check before the first take.
FileLoudness measureWavFile(const std::string& path, LoudnessStandard standard, const std::atomic<bool>* stop) {
  FileLoudness result;
  std::optional<LoudnessMeter> meter;
  std::unique_ptr<R128Meter> r128;
  int channels = 0;
  const auto check = [&](const WavPcmLayout& layout) -> std::string {
    channels = layout.channels;
    if (standard == LoudnessStandard::EbuR128) {
      r128 = std::make_unique<R128Meter>(layout.sampleRate, layout.channels);
      // The meter can tell only after construction whether it can work at this rate, so it is
      // asked here, before samples reach it.
      if (!r128->ok()) return "sample rate " + std::to_string(layout.sampleRate) + " Hz cannot be measured";
      return {};
    }
    if (!LoudnessMeter::supportsRate(layout.sampleRate)) return unsupportedRateProblem(layout.sampleRate);
    meter.emplace(layout.sampleRate);
    return {};
  };
  const auto take = [&](const std::int16_t* samples, std::size_t frames) -> std::string {
    if (r128) return r128->addInterleaved(samples, frames) ? std::string() : std::string("out of memory");
    meter->addInterleaved(samples, frames, channels);
    return {};
  };
  result.problem = readWavSamples(path, stop, check, take);
  // A read that failed or was stopped halfway returns only the problem; the partial measurement in
  // the meter is dropped, so it cannot enter an album's gain.
  if (!result.problem.empty()) return result;
  result.ok = true;
  if (r128) {
    result.r128 = r128->result();
  } else {
    result.replayGain1 = true;
    result.histogram = meter->histogram();
    result.peak = meter->peak();
  }
  return result;
}

// Needs no filter, so the check accepts every sample rate and only notes the channel count. All
// channels share one peak, and a file without frames succeeds with a peak of 0.
FilePeak scanWavPeak(const std::string& path, const std::atomic<bool>* stop) {
  FilePeak result;
  int channels = 0;
  int peak = 0;
  result.problem = readWavSamples(
      path, stop,
      [&](const WavPcmLayout& layout) {
        channels = layout.channels;
        return std::string();
      },
      [&](const std::int16_t* samples, std::size_t frames) {
        const std::size_t count = frames * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return std::string();
      });
  if (!result.problem.empty()) return result;
  result.ok = true;
  // Makes the peak a fraction of 32768, as decideGain expects it: 16384 becomes 0.5, and a sample
  // of -32768 gives exactly 1.0, slightly above kFullScale.
  result.peak = peak / 32768.0;
  return result;
}

}  // namespace scorch
