// The file tools of the main window's Extras menu: CR LF copies of text files, and a cue
// sheet for one image file from a set of FLAC files.
#pragma once

#include <string>

class QWidget;

namespace scorch {

class WaitWindow;

class ExtrasTools final {
 public:
  static constexpr const char* kCrLfFilter = "All Files (*)";
  static constexpr const char* kFlacFilter = "FLAC Files (*.flac)";

  // Asks for files and writes a CR LF copy of each, in the order chosen, with the wait
  // window up. The first file that fails is reported and ends the run.
  static void makeCrLfCopies(QWidget* parent, WaitWindow& wait);
  // Asks for FLAC files and writes the cue sheet for their image into the first one's
  // folder. Returns the sheet's path, or "" when nothing was written.
  static std::string makeFlacSetCueSheet(QWidget* parent);
};

}  // namespace scorch
