// What a burn is asked to do, worked out from the settings model; the window's burn and the
// command-line burn both take their burn settings from here.
#pragma once

#include "burn/core/burnjob.h"

namespace scorch {

class SettingsModel;
struct Settings;

// The ReplayGain choice the settings make: none while ReplayGain is off, else the album
// adjustment when the list shows its first entry and the track adjustment otherwise.
GainMode gainModeOf(const Settings& settings);

// What the settings say a burn should do: decoders, writer and options, the ReplayGain
// choice and the TOC file in the program folder; the job folder is the caller's, made in the
// settings' temporary folder (jobDirectory is left empty here). The temporary folder is
// settled first: one that is no absolute path gives way to the system's, in the settings
// too, so that the settings show the folder the burn used and it is saved.
BurnSettings burnSettingsFor(SettingsModel& settings);

}  // namespace scorch
