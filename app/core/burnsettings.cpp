#include "app/core/burnsettings.h"

#include <QThread>
#include <algorithm>

#include "burn/model/jobfolder.h"
#include "platform/core/folders.h"
#include "platform/model/paths.h"
#include "settings/model/settings.h"

namespace scorch {

GainMode gainModeOf(const Settings& s) {
  if (!s.ReplayGain) return GainMode::None;
  return s.ReplayGainType == 0 ? GainMode::Album : GainMode::Track;
}

BurnSettings burnSettingsFor(SettingsModel& settings) {
  settings.set(&Settings::Temp, usableTempFolder(settings.values().Temp, settings.defaults().Temp));
  const Settings& s = settings.values();
  BurnSettings b;
  b.decoders = s.decoders;
  b.writerId = s.Writer;
  b.speed = s.Speed;
  b.eject = s.Eject;
  b.closeDisc = s.CloseCD;
  b.cdText = s.CDTEXT;
  b.simulate = s.Simulate;
  b.gainMode = gainModeOf(s);
  b.albumGain = {s.AlbumDither, s.AlbumDitherType, s.AlbumAdditionalGain, s.AlbumAdditionalGainValue, s.AlbumHardLimiter};
  b.trackGain = {s.TrackDither, s.TrackDitherType, s.TrackAdditionalGain, s.TrackAdditionalGainValue, s.TrackHardLimiter};
  b.jobDirectory = jobDirectoryIn(s.Temp);
  // 0 (or less) asks for one decoder per processor core.
  b.decodeJobs = s.DecodeJobs > 0 ? std::min(s.DecodeJobs, 64) : std::max(1, QThread::idealThreadCount());
  b.tocPath = programFolder() + "scorch.toc";
  return b;
}

}  // namespace scorch
