// A track list as Scorch saves it (Save List…): a cue sheet whose tracks say where they came
// from, so that opening it gives the same list again. Each track carries one of
//
//   REM SCORCH FILE        a file of its own, taken in as a dropped file is;
//   REM SCORCH SHEET n     a track of the n-th cue sheet of the list, whose tracks keep
//                          their order together;
//
// and a cue sheet's tracks that no longer follow on from each other in their files (a track
// between them was deleted) make parts of their own, whose first track may say where it
// begins in its first file (REM SCORCH BEGIN mm:ss:ff) and whose last track where it ends in
// the last one (REM SCORCH END mm:ss:ff). Every part starts with a FILE line of its own, so
// each part read alone is a cue sheet that plays exactly its tracks.
#pragma once

#include <string>
#include <vector>

#include "import/model/cuesheet.h"

namespace scorch {

struct ListSheetPart {
  bool ownFile = false;  // one track that is a file of its own
  std::string origin;    // its tracks' origin mark: "FILE", "SHEET n"
  CueSheet sheet;        // the part as a cue sheet of its own, without the disc's values
};

// Whether a read cue sheet is a list Scorch saved: every track says where it came from.
bool isListSheet(const CueSheet& sheet);

// The parts of a saved list, in order. Consecutive parts with the same origin are one cue
// sheet's tracks.
std::vector<ListSheetPart> listSheetParts(const CueSheet& sheet);

}  // namespace scorch
