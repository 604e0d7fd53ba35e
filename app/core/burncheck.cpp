/*
 * Checks a burn up to twice, so that the drive is asked only when nothing else refuses it; without
 * a capacity the first check's result stands.
 */
#include "app/core/burncheck.h"

#include "drive/core/drivecommands.h"

namespace scorch {

BurnCheck checkBurnWithDisc(const Disc& disc, const BurnSettings& settings, const StringTable& strings) {
  BurnCheck check = checkBurn(disc, settings, strings, std::nullopt);
  if (!check.refusals.empty() || !settings.writeDisc) return check;
  const std::optional<std::uint64_t> capacity = askWritableBlocks({settings.writerId, settings.speed});
  if (!capacity) return check;
  return checkBurn(disc, settings, strings, capacity);
}

}  // namespace scorch
