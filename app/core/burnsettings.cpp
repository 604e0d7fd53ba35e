/*
 * Turns the settings model into the BurnSettings of one burn. burnSettingsFor() also changes the
 * model it is given, as it settles the temporary folder there before it reads the other values.
 * The number of decoders set by the user is held to 64 at most.
 */
#include "app/core/burnsettings.h"

#include <QThread>
#include <algorithm>

#include "platform/core/folders.h"
#include "platform/model/paths.h"
#include "settings/model/settings.h"

namespace scorch {

GainMode gainModeOf(const Settings& s) {
  if (!s.replayGain) return GainMode::None;
  // Type 0 is the album adjustment; every other value counts as track.
  return s.replayGainType == 0 ? GainMode::Album : GainMode::Track;
}

BurnSettings burnSettingsFor(SettingsModel& settings) {
  settings.set(&Settings::tempFolder, usableTempFolder(settings.values().tempFolder, settings.defaults().tempFolder));
  const Settings& s = settings.values();
  BurnSettings b;
  b.decoders = s.decoders;
  b.writerId = s.writer;
  b.speed = s.speed;
  b.eject = s.eject;
  b.closeDisc = s.closeDisc;
  b.cdText = s.cdText;
  b.gapless = s.gapless;
  b.simulate = s.simulate;
  b.gainMode = gainModeOf(s);
  b.albumGain = {s.albumDither, s.albumDitherType, s.albumAdditionalGain, s.albumAdditionalGainValue,
                 s.albumHardLimiter};
  // 0 and 1 measure by ReplayGain 1 or EBU R128; 2 takes the tags, measuring the rest by
  // the standard chosen for them.
  b.useTags = s.loudness == 2;
  // With loudness 2 and untaggedLoudness 1, files without tags are measured by EBU R128; with
  // loudness 0 untaggedLoudness is not looked at and ReplayGain 1 applies.
  const std::int32_t measuredBy = b.useTags ? s.untaggedLoudness : s.loudness;
  b.loudness = measuredBy == 1 ? LoudnessStandard::EbuR128 : LoudnessStandard::ReplayGain1;
  b.truePeakCeiling = s.truePeakCeiling;
  b.trackGain = {s.trackDither, s.trackDitherType, s.trackAdditionalGain, s.trackAdditionalGainValue,
                 s.trackHardLimiter};
  // 0 (or less) asks for one decoder per processor core.
  b.decodeJobs = s.decodeJobs > 0 ? std::min(s.decodeJobs, 64) : std::max(1, QThread::idealThreadCount());
  b.tocPath = programFolder() + "scorch.toc";
  return b;
}

}  // namespace scorch
