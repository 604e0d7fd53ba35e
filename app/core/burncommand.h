// The burn without a window: `scorch --toc PATH...`, `scorch --burn [--simulate] PATH...`
// and `scorch --image DIR PATH...` take the paths in as one drop would, decode them, write
// the TOC file and then (--burn) run cdrdao or (--image) write the disc image into DIR,
// with the settings of scorch.ini in the program folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace scorch {

enum class BurnCommand { Toc, Burn, Simulate, Image };

// Runs the command on the event loop of the QCoreApplication that must exist. --toc prints
// the TOC file's absolute path on `out`, --image the paths of the image's three files
// (NAME.bin, NAME.cue, NAME.toc in `imageFolder`, NAME from the disc's artist and title;
// files of those names are never replaced); messages, cdrdao's lines and the progress go to
// `errors`. Returns the exit code: 0, 1 for a failure before the write (a settings file
// that cannot be read or holds a value that cannot be converted included), or cdrdao's
// status. --burn writes `copies` discs: after each but the last it asks on `errors` for the
// next blank disc and waits for a line on standard input (its end stops, the discs written
// so far being good).
int runBurnCommand(BurnCommand command, const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors,
                   const std::string& imageFolder = {}, int copies = 1);

}  // namespace scorch
