#include "app/core/intake.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/model/filenamesplit.h"
#include "app/model/timetext.h"
#include "import/core/cueimport.h"
#include "import/core/playlistimport.h"
#include "platform/core/collate.h"
#include "platform/model/paths.h"

namespace scorch {

namespace fs = std::filesystem;

void Intake::drop(std::vector<std::string> paths) {
  std::vector<std::string> files;
  files.reserve(paths.size());
  for (auto& path : paths) {
    std::error_code ec;
    if (fs::is_directory(fs::path(path), ec)) continue;
    files.push_back(std::move(path));
  }
  sortForDrop(files);
  try {
    for (const auto& path : files) DispatchFile(path, lowerAscii(extensionOf(path)));
  } catch (const std::exception& e) {
    view_.showError(e.what());
  }
}

void Intake::DispatchFile(const std::string& path, const std::string& ext) {
  using Routine = void (Intake::*)(const std::string&, const std::string&);
  struct Row {
    const char* ext;
    Routine routine;
  };
  static constexpr Row kAudio[] = {
      {".aac", &Intake::AddAac}, {".mp4", &Intake::AddMp4}, {".m4a", &Intake::AddMp4}, {".flac", &Intake::AddFlac},
      {".ape", &Intake::AddApe}, {".mac", &Intake::AddApe}, {".apl", &Intake::AddApe}, {".mp3", &Intake::AddMp3},
      {".mp2", &Intake::AddMp3}, {".mp1", &Intake::AddMp3}, {".mpc", &Intake::AddMpc}, {".mp+", &Intake::AddMpc},
      {".mpp", &Intake::AddMpc}, {".ogg", &Intake::AddOgg}, {".ofr", &Intake::AddOfr}, {".shn", &Intake::AddShn},
      {".wav", &Intake::AddWav}, {".wv", &Intake::AddWv},
  };
  for (const Row& row : kAudio) {
    if (ext != row.ext) continue;
    // Audio files need a free entry; when the table is full the file is skipped like any
    // other file that cannot be admitted.
    if (!state_.Tracks.full()) (this->*row.routine)(path, ext);
    return;
  }
  if (ext == ".cue") {
    state_.FixedOrder = true;
    view_.setFixedOrder(true);
    ImportCueSheet(*this, path);
  } else if (ext == ".m3u") {
    ImportM3u(*this, path);
  } else if (ext == ".pls") {
    ImportPls(*this, path);
  } else if (ext == ".fpl") {
    ImportFpl(*this, path);
  } else if (ext == ".asp" || ext == ".htm" || ext == ".html") {
    RenameWebPage(path);
  }
  // Any other extension does nothing.
}

std::int32_t Intake::roundSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double rounded = std::floor(seconds + 0.5);
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

TTrackRecord* Intake::appendTrack(const std::string& path, const std::string& ext, const std::string& title,
                                  const std::string& performer, std::int32_t seconds) {
  if (state_.Tracks.full()) return nullptr;
  const int n = ++state_.TrackCount();
  state_.ReburnReady = false;
  view_.appendRow({TwoDigits(n), title, SecsToTime(seconds)});
  AddToLength(seconds);
  TTrackRecord& entry = state_.Tracks[n];
  entry.SourceFile = path;
  entry.Title = title;
  entry.Performer = performer;
  entry.FileType = ext;
  return &entry;
}

void Intake::offerDiscArtist(const std::string& artist) {
  if (view_.artistText().empty()) view_.setArtistText(artist);
}

void Intake::offerDiscTitle(const std::string& title) {
  if (view_.titleText().empty()) view_.setTitleText(title);
}

void Intake::AddWav(const std::string& path, const std::string& ext) {
  WavFile& wav = readers_.wav;
  if (!wav.load(path) || !wav.isValid() || wav.channelModeText() != "Stereo") return;
  TVozadZFilename name;
  name.Split(path);
  const std::int32_t seconds = roundSeconds(wav.lengthSeconds());
  appendTrack(path, ext, name.TitlePart, name.ArtistPart, seconds);
  offerDiscArtist(name.ArtistPart);
}

void Intake::AddToLength(std::int32_t delta) {
  // Saturating, so that absurd header values can never overflow the counter.
  const std::int64_t sum = std::int64_t{state_.DiscSeconds} + delta;
  state_.DiscSeconds = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  view_.setLengthText(SecsToTime(state_.DiscSeconds));
}

void Intake::DeleteJobFiles() {
  std::error_code ec;
  const fs::path dir(state_.jobDirectory());
  if (!fs::is_directory(dir, ec)) return;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

void Intake::Clear() {
  state_.FixedOrder = false;
  view_.setFixedOrder(false);
  DeleteJobFiles();
  view_.removeAllRows();
  state_.TrackCount() = 0;
  state_.DiscSeconds = 0;
  view_.setLengthText("00:00");
  view_.setArtistText("");
  view_.setTitleText("");
  state_.ReburnReady = false;
  state_.LastGainMode = "NO";
  state_.DecodePosition = 0;
  state_.CatalogNumber.clear();
  view_.resetControls();
  for (int i = 1; i <= TrackTable::kMaxTracks; ++i) state_.Tracks.EmptyEntry(i);
}

}  // namespace scorch
