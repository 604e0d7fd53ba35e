// What the running program holds apart from its windows: the disc being prepared, the
// interface texts, and the few values that no control shows. The program object owns one
// Session and hands it to the windows and commands that need it, so every test can start
// from a fresh one.
#pragma once

#include <string>
#include <vector>

#include "disc/model/disc.h"
#include "texts/model/stringtable.h"

namespace scorch {

struct Session {
  Disc disc;
  // Every text the windows show: the built-in English table and the language file's.
  StringTable strings;

  // The system's temporary folder with a trailing "/", read once at start.
  std::string systemTempPath;
  // The temporary folder the user chose (setting Temp); the job folder lies inside it.
  std::string tempFolder;
  // The chosen writer, the language and the SCSI layer choice (kept for the settings file).
  std::string writerId;
  std::string languageName = "English";
  bool useSpti = false;
  // Decoders a burn runs at once (setting DecodeJobs; 0: one per processor core).
  int decodeJobs = 0;
  // The writers the scan found, offered by the settings dialog; kept for the run.
  std::vector<std::string> writerList;
  // Where the kernel lists its CD drives, offered when the scan names no writer.
  std::string cdromInfoPath = "/proc/sys/dev/cdrom/info";

  // The temporary folder (or the system's) + "scorch_temp/".
  std::string jobDirectory() const;
};

}  // namespace scorch
