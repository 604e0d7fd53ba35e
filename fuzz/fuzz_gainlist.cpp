// Feeds arbitrary text to the wavegain tool's reader of given gains and checks that what it
// accepts keeps to its bounds and reads back the same when written again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/model/gainlist.h"

namespace {

void check(const scorch::GivenGain& g) {
  if (!std::isfinite(g.gainDb) || std::fabs(g.gainDb) > scorch::kMostGivenGainDb) std::abort();
  if (g.peak && (!std::isfinite(*g.peak) || *g.peak < 0.0 || *g.peak > scorch::kHighestGivenPeak)) std::abort();
}

bool same(const scorch::GivenGain& a, const scorch::GivenGain& b) { return a.gainDb == b.gainDb && a.peak == b.peak; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const scorch::GainListResult r = scorch::parseGainList(text);
  if (!r.ok) {
    if (r.problem.rfind("line ", 0) != 0 || !r.list.tracks.empty()) std::abort();
    return 0;
  }
  if (r.list.album) check(*r.list.album);
  for (const auto& t : r.list.tracks) {
    check(t.gain);
    if (t.file.empty() || t.file.find('\n') != std::string::npos) std::abort();
  }
  // What was read is written again whenever its names can be, and reads back the same.
  const auto again = scorch::gainListText(r.list);
  if (!again) return 0;
  const scorch::GainListResult back = scorch::parseGainList(*again);
  if (!back.ok || back.list.tracks.size() != r.list.tracks.size()) std::abort();
  if (back.list.album.has_value() != r.list.album.has_value()) std::abort();
  if (r.list.album && !same(*back.list.album, *r.list.album)) std::abort();
  for (std::size_t i = 0; i < r.list.tracks.size(); ++i)
    if (back.list.tracks[i].file != r.list.tracks[i].file || !same(back.list.tracks[i].gain, r.list.tracks[i].gain))
      std::abort();
  return 0;
}
