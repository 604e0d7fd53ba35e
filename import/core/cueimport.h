// Cue sheet import: the tracks a cue sheet describes become rows and entries with their
// titles, performers, ISRC codes, pregaps and index offsets.
#pragma once

#include <string>

namespace scorch {

class Intake;

// Imports the sheet after the tracks already in the list. Problems are reported with a
// message box; an import that fails adds nothing to the list or the table.
void ImportCueSheet(Intake& intake, const std::string& path);

// The playing time of an audio file in whole seconds (a half rounds up) as decimal text,
// read by the reader of its lower-case extension; ".shn" gives "59". Other extensions,
// and files the reader rejects or cannot open, give an empty text.
std::string LengthOfFile(Intake& intake, const std::string& path, const std::string& ext);

}  // namespace scorch
