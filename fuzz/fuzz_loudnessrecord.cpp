// Feeds arbitrary text to the reader of kept loudness measurements and checks that what it
// accepts is a measurement within its bounds that reads back the same when written again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tools/model/loudnessrecord.h"

namespace {

constexpr std::string_view kStamp = "file 2049 131 176444 1700000000 5";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<scorch::FileLoudness> r = scorch::parseLoudnessRecord(text, kStamp);
  if (!r) return 0;
  if (!r->ok || (!r->replayGain1 && !r->r128)) std::abort();
  if (!(r->peak >= 0.0 && r->peak <= 1.0)) std::abort();
  if (r->r128) {
    const scorch::R128Loudness& m = *r->r128;
    if (m.blockEnergies.size() > m.blocks) std::abort();
    for (const double e : m.blockEnergies)
      if (!std::isfinite(e) || e < scorch::r128GateEnergy()) std::abort();
    const std::optional<double> lufs = scorch::r128IntegratedLoudness(m);
    if (lufs.has_value() != !m.blockEnergies.empty() || (lufs && !std::isfinite(*lufs))) std::abort();
  }
  const std::optional<scorch::FileLoudness> back =
      scorch::parseLoudnessRecord(scorch::loudnessRecordText(std::string(kStamp), *r), kStamp);
  if (!back || back->replayGain1 != r->replayGain1 || back->peak != r->peak) std::abort();
  for (std::size_t slot = 0; slot < scorch::LoudnessHistogram::kSlots; ++slot)
    if (back->histogram.at(slot) != r->histogram.at(slot)) std::abort();
  if (back->r128.has_value() != r->r128.has_value()) std::abort();
  if (r->r128 && (back->r128->blockEnergies != r->r128->blockEnergies || back->r128->blocks != r->r128->blocks ||
                  back->r128->truePeak != r->r128->truePeak || back->r128->samplePeak != r->r128->samplePeak))
    std::abort();
  return 0;
}
