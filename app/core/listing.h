// The command-line listing: runs the intake on paths exactly as one drop, without a
// window, and prints the result as tab-separated records.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/core/intake.h"

namespace scorch {

// Messages of the intake written to a stream, one per line.
class StreamMessages final : public IntakeObserver {
 public:
  explicit StreamMessages(std::ostream& out) : out_(out) {}
  void errorRaised(const std::string& message) override { out_ << message << '\n'; }

 private:
  std::ostream& out_;
};

// Prints  disc<TAB>ARTIST<TAB>TITLE<TAB>mm:ss  and then one line per track:
// NN<TAB>mm:ss<TAB>PERFORMER<TAB>TITLE<TAB>FILETYPE<TAB>SOURCEFILE.
void printListing(const Disc& disc, std::ostream& out);

// Takes the paths in and prints the listing. Returns the exit code.
int runListing(const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors);

}  // namespace scorch
