// Ordering of dropped paths: the user's locale, ignoring case, plain text order (so
// "Track 10" comes before "Track 2"); and the natural order of the names in a folder.
#pragma once

#include <string>
#include <vector>

namespace scorch {

void sortForDrop(std::vector<std::string>& paths);

// The positions of `names` in natural order: the user's locale, ignoring case, with runs of
// digits compared as numbers ("Track 2" before "Track 10"), as file managers list a
// folder. Names that compare equal keep their order.
std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names);

}  // namespace scorch
