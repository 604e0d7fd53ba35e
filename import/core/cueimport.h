// Cue sheet import: the tracks a cue sheet describes become rows and entries with their
// titles, performers, ISRC codes, pregaps and index offsets.
#pragma once

#include <string>

namespace scorch {

class Intake;

void ImportCueSheet(Intake& intake, const std::string& path);

}  // namespace scorch
