// Save List…: the track list as a cue sheet in UTF-8 that gives the same list again when it
// is opened or dropped (import/model/listsheet.h tells its marks). Other programs read it as
// the cue sheet it is: every track, its CD-TEXT (SONGWRITER; composer, arranger and message
// as REM COMPOSER, REM ARRANGER and REM MESSAGE), ISRC, pause (PREGAP) and indexes, and the
// disc's CATALOG, PERFORMER, TITLE and message.
#pragma once

#include <string>

#include "disc/model/disc.h"

namespace scorch {

struct ListSheetText {
  std::string text;  // lines ended by CR LF
  // A file the sheet cannot name (a double quote, a backslash or a line break in its
  // name, or a name that is not UTF-8); the text is empty then.
  std::string unnameable;
};

// The sheet for `disc`, to be written at `sheetPath`: files inside the sheet's folder are
// named relative to it, others by their full path.
ListSheetText listSheetText(const Disc& disc, const std::string& sheetPath);

}  // namespace scorch
