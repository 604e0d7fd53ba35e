// Ordering of dropped paths: the user's locale, ignoring case, plain text order (so
// "Track 10" comes before "Track 2").
#pragma once

#include <string>
#include <vector>

namespace scorch {

void sortForDrop(std::vector<std::string>& paths);

}  // namespace scorch
