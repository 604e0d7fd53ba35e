// The checks before a burn with the blank disc measured: the window and the command line
// both call this right before the first decoder would start.
#pragma once

#include "burn/core/burnjob.h"
#include "burn/core/preflight.h"

namespace scorch {

// checkBurn; when everything else is in order and the burn writes a disc, the disc in the
// writer is asked for its capacity first (cdrdao disk-info), so that a list that does not
// fit is refused before anything is decoded.
BurnCheck checkBurnWithDisc(const Disc& disc, const BurnSettings& settings, const StringTable& strings);

}  // namespace scorch
