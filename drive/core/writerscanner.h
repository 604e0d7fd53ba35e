// The writer scan: `cdrdao scanbus` run to its end (at most a minute; the event loop goes on
// meanwhile so the windows repaint, but user input waits), its output read into writer
// entries. When the scan names no writer, the CD drives the kernel lists are offered.
#pragma once

#include <string>
#include <vector>

namespace scorch {

struct WriterScan {
  std::vector<std::string> entries;   // what the writer list offers
  std::vector<std::string> messages;  // cdrdao's error and warning lines
  bool fromKernel = false;            // the entries are the kernel's CD drives
  std::string failure;                // cdrdao could not be run, or did not end in time
};

// Runs the scan. `cdromInfo` is the path of the kernel's CD-ROM information file.
WriterScan scanWriters(const std::string& cdromInfo = "/proc/sys/dev/cdrom/info");

}  // namespace scorch
