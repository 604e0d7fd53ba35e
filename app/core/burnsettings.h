// What a burn is asked to do, worked out from the settings and the session.
#pragma once

#include "burn/core/burnjob.h"

namespace scorch {

struct Session;
struct Settings;

// What the settings file and the session say a burn should do: decoders, writer and
// options, the ReplayGain choice, the job folder and the TOC file in the program folder.
// A temporary folder that is no absolute path gives way to the system's; the session
// keeps the one used.
BurnSettings burnSettingsFor(const Settings& settings, Session& session);

}  // namespace scorch
