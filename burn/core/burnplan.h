// The plan of one burn: at the burn button (and for `scorch --burn`, `--toc`, `--image`) the
// disc and the settings are frozen into this one value — the tracks with the identity of
// every source file they play (device, inode, size, modification time), the decoders, the
// ReplayGain choice, the writer, speed and options, and the target (the writer, the TOC file
// alone, or a disc image's folder and name). The plan is checked (preflight.h), then burned
// (BurnJob); nothing the window does afterwards changes it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "burn/model/gainplan.h"
#include "burn/model/replaygaincommand.h"
#include "disc/model/disc.h"
#include "platform/model/fileidentity.h"
#include "platform/model/newfiles.h"
#include "settings/model/settings.h"
#include "tools/model/loudness.h"

namespace scorch {

// What one burn does, taken from the settings as the burn is planned (burnSettingsFor).
struct BurnSettings {
  DecoderTemplates decoders;
  std::string writerId;
  std::string speed;
  bool eject = false;
  bool closeDisc = false;
  bool cdText = false;
  // Track boundaries on the nearest frame edge with nothing added between the tracks,
  // rather than each track padded to whole frames.
  bool gapless = true;
  // The ReplayGain choice of this burn and the options of each kind.
  GainMode gainMode = GainMode::None;
  GainOptions albumGain;
  GainOptions trackGain;
  // Where the gains come from: the tracks' own ReplayGain tags (`useTags`), and the standard
  // that measures the tracks that take none from them.
  bool useTags = false;
  LoudnessStandard loudness = LoudnessStandard::ReplayGain1;
  // The true peak the gain keeps the audio under, in dBTP, as the settings hold it ("-1.0").
  std::string truePeakCeiling = "-1.0";
  // Where the decoded files go (with its final "/") and where the TOC file is written.
  std::string jobDirectory;
  std::string tocPath;
  // false: stop once the TOC file is written (the command line's --toc).
  bool writeDisc = true;
  // cdrdao simulate instead of write.
  bool simulate = false;
  // Not empty: once the TOC file is written, the disc goes into a disc image at this path
  // (without extension: NAME.bin, NAME.cue and NAME.toc) instead of to the writer.
  std::string imageBase;
  // How many decoders (and conversions) run at once; 1 decodes strictly track after track.
  int decodeJobs = 1;
  // How many discs the write makes from the same decoded files and TOC file: after each
  // but the last the tray opens and the next blank disc is asked for. A simulation and a
  // disc image make one.
  int copies = 1;
};

// Where the gains of a burn with these settings come from, in words the disc keeps
// (Disc::lastGainSource): empty without ReplayGain.
std::string gainSourceOf(const BurnSettings& settings);

// Whether the next burn decodes every track afresh rather than only those not yet decoded:
// with ReplayGain (which changes the files in place, so they cannot be gained again), and
// when the decoded files carry another ReplayGain choice.
bool decodesAfresh(const Disc& disc, const BurnSettings& settings);

struct BurnPlan {
  // The list as it was: its tracks and fields, and what the last burn left of it (the
  // decoded files, how far decoding got, whether its write can be repeated). Never changed.
  std::shared_ptr<const Disc> disc;
  BurnSettings settings;
  // Every source file the tracks play, with its identity at the plan; a file missing then
  // has none.
  std::map<std::string, std::optional<FileIdentity>> sources;
  // The tracks before this one are decoded and unchanged since; the rest are decoded.
  int decodeFrom = 0;
  // The last write is repeated from its files as they are: nothing is decoded.
  bool writeAgain = false;
  // The image's files the user agreed to replace, as they were when agreed to.
  std::vector<NewFileSet::Replaceable> replaceable;
  // Where each track's ReplayGain comes from: its tags, or a measurement of its decoded file.
  GainPlan gains;

  const std::optional<FileIdentity>& identityOf(const std::string& source) const;
};

// Freezes `disc` and `settings` into a plan. A track decoded by an earlier burn counts as
// decoded while its source has the identity it was decoded from and its decoded file is
// there; from the first one that does not, the tracks are decoded again.
BurnPlan planBurn(const Disc& disc, BurnSettings settings, std::vector<NewFileSet::Replaceable> replaceable = {});

// The source files that only lie in a track's pregap (a hidden first track in a file of
// its own), in the order the tracks name them: decoded by every burn that decodes.
std::vector<std::string> pregapSources(const Disc& disc);

}  // namespace scorch
