// The command-line listing: runs the intake on paths exactly as one drop, without a
// window, and prints the result as tab-separated records.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/core/intake.h"

namespace scorch {

// Messages of the intake written to a stream, one per line; with `strings`, the files a
// drop skipped too, as the window lists them.
class StreamMessages final : public IntakeObserver {
 public:
  explicit StreamMessages(std::ostream& out, const StringTable* strings = nullptr) : out_(out), strings_(strings) {}
  void errorRaised(const std::string& message) override { out_ << message << '\n'; }
  void filesSkipped(const std::vector<SkippedFile>& skipped) override {
    if (strings_) out_ << skippedFilesMessage(skipped, *strings_, skipped.size()) << '\n';
  }

 private:
  std::ostream& out_;
  const StringTable* strings_;
};

// Prints  disc<TAB>ARTIST<TAB>TITLE<TAB>mm:ss  and then one line per track:
// NN<TAB>mm:ss<TAB>PERFORMER<TAB>TITLE<TAB>FILETYPE<TAB>SOURCEFILE.
void printListing(const Disc& disc, std::ostream& out);

// Takes the paths in and prints the listing; skipped files and other messages go to
// `errors`. No file is changed: a web page is not renamed, only named with the name a drop
// on the window would give it. Returns the exit code: 0, or 2 when not one track could be taken in.
int runListing(const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors);

}  // namespace scorch
