// The command lines of cdrdao, the program that does all drive work. Each is built here
// only, as words for starting it and as one text for showing it. The device argument is
// the writer id itself ("/dev/sr0").
#pragma once

#include <string>

#include "runner/model/toolcommand.h"

namespace scorch {

inline constexpr const char* kCdrdaoProgram = "cdrdao";

struct CdrdaoWriteOptions {
  std::string writerId;  // the device, e.g. "/dev/sr0"
  std::string speed;     // the speed list's text, e.g. "16"
  bool eject = false;    // "--eject"
  bool closeCd = true;   // false adds "--multi" (the disc stays open for another session)
  bool cdText = true;    // driver option 0x10 (CD-TEXT) or 0x00200000
  std::string tocPath;   // full path of the TOC file
};

// cdrdao write -v 2 --device ID --driver generic-mmc:0x10 [--eject ][--multi ]--reload
// --speed S -n --buffers 256 "TOC" (never --overburn: a list longer than the disc is
// refused by cdrdao before it writes)
ToolCommand cdrdaoWriteCommand(const CdrdaoWriteOptions& options);

// cdrdao disk-info -v 0 --device ID --driver generic-mmc:0x10 --reload --overburn --speed S
// -n --buffers 256
ToolCommand cdrdaoDiskInfoCommand(const std::string& writerId, const std::string& speed);

// cdrdao blank -v 2 --device ID --driver generic-mmc:0x10 [--eject ]--reload --blank-mode
// minimal|full --overburn --speed S -n --buffers 256
ToolCommand cdrdaoBlankCommand(const std::string& writerId, const std::string& speed, bool eject, bool quickErase);

// cdrdao unlock --device ID --driver generic-mmc:0x10 --reload --overburn --speed S -n
// --buffers 256
ToolCommand cdrdaoUnlockCommand(const std::string& writerId, const std::string& speed);

// cdrdao scanbus -v 0
ToolCommand cdrdaoScanbusCommand();

}  // namespace scorch
