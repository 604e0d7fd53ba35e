#include "app/core/burnsettings.h"

#include <QThread>
#include <algorithm>

#include "app/core/session.h"
#include "platform/core/folders.h"
#include "platform/model/paths.h"
#include "settings/model/settings.h"

namespace scorch {

BurnSettings burnSettingsFor(const Settings& s, Session& session) {
  BurnSettings b;
  b.decoders = decoderTemplates(s);
  b.writerId = s.Writer;
  b.speed = s.Speed;
  b.eject = s.Eject;
  b.closeDisc = s.CloseCD;
  b.cdText = s.CDTEXT;
  b.gainMode = !s.ReplayGain ? "NO" : s.ReplayGainType == 0 ? "AL" : "TR";
  b.albumGain = {s.AlbumDither, s.AlbumDitherType, s.AlbumAdditionalGain, s.AlbumAdditionalGainValue, s.AlbumHardLimiter};
  b.trackGain = {s.TrackDither, s.TrackDitherType, s.TrackAdditionalGain, s.TrackAdditionalGainValue, s.TrackHardLimiter};
  session.tempFolder = usableTempFolder(s.Temp, session.systemTempPath);
  b.jobDirectory = session.jobDirectory();
  // 0 (or less) asks for one decoder per processor core.
  b.decodeJobs = s.DecodeJobs > 0 ? std::min(s.DecodeJobs, 64) : std::max(1, QThread::idealThreadCount());
  b.tocPath = programFolder() + "scorch.toc";
  return b;
}

}  // namespace scorch
