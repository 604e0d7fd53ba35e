#include "burn/core/burnjob.h"

#include <QThread>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "burn/model/jobfolder.h"
#include "readers/formats.h"
#include "disc/model/timetext.h"
#include "burn/core/tocwriter.h"
#include "burn/model/cdaudio.h"
#include "runner/model/cdrdaocommand.h"
#include "runner/model/toolcommand.h"
#include "burn/model/writeprogress.h"
#include "platform/core/folders.h"
#include "platform/model/paths.h"
#include "readers/wavfile.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// The decoder lines a failure message quotes.
constexpr std::size_t kQuotedDecoderLines = 5;

bool regularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

}  // namespace

bool decodesAfresh(const Disc& disc, const BurnSettings& settings) {
  // ReplayGain over files it has already changed would change them again (the additional
  // gain twice, the album measured anew).
  return settings.gainMode != GainMode::None || settings.gainMode != disc.lastGainMode();
}

BurnJob::BurnJob(Disc& disc, const StringTable& strings, ToolRunner& runner, BurnSettings settings,
                 BurnObserver& observer, QObject* parent)
    : QObject(parent),
      disc_(disc),
      strings_(strings),
      runner_(runner),
      settings_(std::move(settings)),
      observer_(observer) {}

BurnJob::~BurnJob() {
  // The conversions write files the job named; they end before the job is gone.
  for (QThread* thread : conversions_) {
    thread->disconnect(this);
    thread->wait();
    delete thread;
  }
}

std::string BurnJob::text(TextId id) const { return strings_.text(id); }

bool BurnJob::isBusy() const {
  if (runner_.isRunning() || !conversions_.empty()) return true;
  for (const auto& decoder : decoders_)
    if (decoder->isRunning()) return true;
  return false;
}

void BurnJob::start() {
  // Decoded files that carry another ReplayGain choice cannot be used: decode everything
  // again.
  if (settings_.gainMode != disc_.lastGainMode()) {
    disc_.setReburnReady(false);
    deleteJobFiles(settings_.jobDirectory);
    disc_.setDecodePosition(0);
    disc_.setLastGainMode(settings_.gainMode);
  }
  if (disc_.reburnReady() && settings_.writeDisc && regularFile(settings_.tocPath)) {
    // The files and the TOC file of the last write fit the list as it is: write again.
    startWrite();
    return;
  }
  if (decodesAfresh(disc_, settings_)) disc_.setDecodePosition(0);

  std::error_code ec;
  fs::create_directories(fs::path(settings_.jobDirectory), ec);
  if (!fs::is_directory(fs::path(settings_.jobDirectory), ec)) {
    fail(text(TextId::JobFolderFailed) + " \"" + settings_.jobDirectory + "\"" +
         (ec ? " " + ec.message() : std::string()));
    return;
  }
  finished_ = false;
  observer_.statusChanged(text(TextId::ProcessingFiles), std::string());
  const int count = disc_.trackCount();
  // Tracks of one image file share its decoded file; worked out anew for every burn, so a
  // track never keeps the mark after the list changed.
  sharesPrevious_.assign(static_cast<std::size_t>(count), false);
  for (int k = 1; k < count; ++k)
    sharesPrevious_[static_cast<std::size_t>(k)] = disc_.track(k).sourceFile == disc_.track(k - 1).sourceFile;
  // A list that lost tracks since the last burn may have decoded fewer than that.
  if (disc_.decodePosition() > count) disc_.setDecodePosition(count);

  // The tracks decoded by earlier burns stay as they are; the rest are decoded now.
  const int already = disc_.decodePosition();
  if (already > 0) observer_.lineAdded(text(TextId::FinishedProcessingFile) + std::to_string(already) + ".");
  state_.assign(static_cast<std::size_t>(count), TrackState::Waiting);
  for (int k = 0; k < already; ++k) state_[static_cast<std::size_t>(k)] = TrackState::Done;
  decodedFiles_.assign(static_cast<std::size_t>(count), std::string());
  nextTrack_ = already;
  inFlight_ = 0;
  failure_.reset();
  decoders_.clear();
  const int jobs = std::max(1, settings_.decodeJobs);
  for (int k = 0; k < jobs; ++k) decoders_.push_back(std::make_unique<ToolRunner>());
  startTracks();
  finishIfDone();
}

std::string BurnJob::jobWavPath(int position, const std::string& source) const {
  return settings_.jobDirectory + twoDigits(position) + "_" + baseNameOf(source) + ".wav";
}

// Starts tracks in order while decoders are free, so that at most `decodeJobs` decoders and
// conversions run at once. With one job the tracks go strictly one after the other.
void BurnJob::startTracks() {
  const int count = disc_.trackCount();
  while (!failure_ && nextTrack_ < count && inFlight_ < static_cast<int>(decoders_.size())) {
    const int index = nextTrack_++;
    startTrack(index);
    reportFinishedTracks();
  }
}

void BurnJob::startTrack(int index) {
  const int p = index + 1;
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::DecodingFile) + std::to_string(p) +
                                                             text(TextId::CountOf) + std::to_string(disc_.trackCount()) +
                                                             text(TextId::CountTotal));
  const Track& track = disc_.track(index);

  if (sharesPrevious_.at(static_cast<std::size_t>(index))) {
    // Done when the track before it is: reportFinishedTracks() takes over its file.
    state_[static_cast<std::size_t>(index)] = TrackState::SharesPrevious;
    return;
  }
  const FileType& type = fileTypeOf(track.fileType);
  if (type.kind != FileKind::Audio) {
    trackFailed(index, text(TextId::DecodingFailedTrack) + std::to_string(p) + " (\"" + track.sourceFile +
                           "\"): " + text(TextId::UnknownFileType),
                false);
    return;
  }
  if (!type.decoder) {
    // A WAV source needs no decoder. ReplayGain changes files in place, so then the user's
    // file is copied into the job folder first; a file that is not CD audio is converted
    // there, never changed where it is.
    const std::string copy = jobWavPath(p, track.sourceFile);
    if (settings_.gainMode == GainMode::None && inspectWav(track.sourceFile).isCdAudio()) {
      trackDecoded(index, track.sourceFile, false);
      return;
    }
    ++inFlight_;
    makeCdAudio(index, track.sourceFile, copy);
    return;
  }

  const std::string& decoderTemplate = settings_.decoders[*type.decoder];
  const std::string wav = jobWavPath(p, track.sourceFile);
  const ToolCommand command = decoderCommand(decoderTemplate, track.sourceFile, wav);
  // A file left by an earlier decoder must not pass for this one's output.
  std::error_code ec;
  fs::remove(fs::path(wav), ec);
  ToolRunner* decoder = nullptr;
  for (const auto& candidate : decoders_)
    if (!candidate->isRunning()) decoder = candidate.get();
  auto lines = std::make_shared<std::vector<std::string>>();
  if (!decoder || !decoder->run(
                      command, [this, index, wav, lines](const ToolExit& exit) { decoderEnded(index, wav, exit, *lines); },
                      [lines](const std::string& line) {
                        lines->push_back(line);
                        if (lines->size() > kQuotedDecoderLines) lines->erase(lines->begin());
                      })) {
    trackFailed(index, decoder ? decoder->lastError().toStdString() : std::string("No decoder is free."), false);
    return;
  }
  ++inFlight_;
  state_[static_cast<std::size_t>(index)] = TrackState::Running;
}

void BurnJob::decoderEnded(int index, const std::string& wav, const ToolExit& exit, const std::vector<std::string>& lines) {
  const int p = index + 1;
  const Track& track = disc_.track(index);
  if (!exit.succeeded() || !regularFile(wav)) {
    std::string message =
        text(TextId::DecodingFailedTrack) + std::to_string(p) + " (\"" + track.sourceFile + "\"): ";
    message += exit.succeeded() ? text(TextId::DecoderWroteNoFile) + " \"" + wav + "\"."
               : exit.crashed   ? text(TextId::DecoderStopped)
                                : text(TextId::DecoderExitCode) + std::to_string(exit.exitCode) + ".";
    if (!lines.empty()) {
      message += "\n" + text(TextId::DecoderLastWords);
      for (const std::string& line : lines) message += "\n" + line;
    }
    trackFailed(index, message, true);
    return;
  }
  // An MP3 decoded by lame: trim the encoder's delay and padding that its LAME tag names,
  // when the decoder left them in. lame 3.100 trims them itself; its tag is not used then.
  const LameTrim& lame = track.lame;
  if (lame.padding != 0) {
    const std::string& mp3 = settings_.decoders[Decoder::Mp3];
    if (lowerAscii(std::string_view(mp3).substr(0, 3)) == "lam") {
      const std::int64_t frames = std::int64_t{lame.streamSamples} - lame.delay - lame.padding;
      const PcmFormat format = inspectWav(wav);
      // Never claim more than the file holds, and never cut into what it holds.
      if (frames > 0 && format.valid && static_cast<std::uint64_t>(frames) < format.frameCount)
        WavFile::patchDataSize(wav, static_cast<std::uint32_t>(frames));
    }
  }
  // The decoder's slot goes on with the conversion of its file.
  makeCdAudio(index, wav, wav);
}

void BurnJob::makeCdAudio(int index, std::string source, std::string target) {
  // Resampling a long file takes seconds: it runs on a worker thread, and the chain goes
  // on when it has ended.
  auto result = std::make_shared<ConversionResult>();
  const bool copyAlways = source != target;
  QThread* thread = QThread::create([result, source, target, copyAlways] {
    *result = convertToCdAudio(source, target, {}, copyAlways ? ConversionMode::Always : ConversionMode::SkipCdAudio);
  });
  conversions_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, index, target, result] {
    conversions_.erase(thread);
    thread->deleteLater();
    if (!result->ok()) {
      trackFailed(index,
                  text(TextId::DecodingFailedTrack) + std::to_string(index + 1) + ": " + text(TextId::NoCdAudio) + " " +
                      result->error,
                  true);
      return;
    }
    trackDecoded(index, target, true);
  });
  thread->start();
}

void BurnJob::trackDecoded(int index, const std::string& wav, bool wasRunning) {
  if (wasRunning) --inFlight_;
  state_[static_cast<std::size_t>(index)] = TrackState::Done;
  decodedFiles_[static_cast<std::size_t>(index)] = wav;
  if (!wasRunning) return;  // the caller goes on
  reportFinishedTracks();
  startTracks();
  finishIfDone();
}

void BurnJob::trackFailed(int index, const std::string& message, bool wasRunning) {
  if (wasRunning) --inFlight_;
  state_[static_cast<std::size_t>(index)] = TrackState::Failed;
  // The first track in list order that failed is the one reported.
  if (!failure_ || index < failure_->first) failure_ = std::make_pair(index, message);
  if (!wasRunning) return;
  reportFinishedTracks();
  finishIfDone();
}

// Tracks that share their image's decode follow it; the tracks done at the front of the
// list are reported in list order, whatever order they finished in.
void BurnJob::reportFinishedTracks() {
  const int count = disc_.trackCount();
  for (int k = 1; k < count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    if (state_[at] == TrackState::SharesPrevious && state_[at - 1] == TrackState::Done) {
      state_[at] = TrackState::Done;
      decodedFiles_[at] = decodedFiles_[at - 1].empty() ? disc_.track(k - 1).wavFile : decodedFiles_[at - 1];
    }
  }
  int position = disc_.decodePosition();
  while (position < count && state_[static_cast<std::size_t>(position)] == TrackState::Done) {
    const auto at = static_cast<std::size_t>(position);
    if (!decodedFiles_[at].empty()) disc_.setWavFile(position, decodedFiles_[at]);
    ++position;
    disc_.setDecodePosition(position);
    observer_.lineAdded(text(TextId::FinishedProcessingFile) + std::to_string(position) + ".");
  }
}

// The stage ends when every track is decoded, or, after a failure, when the decoders and
// conversions still running have ended: nothing of this burn is left running then.
void BurnJob::finishIfDone() {
  if (finished_ || inFlight_ > 0) return;
  if (failure_) {
    finished_ = true;
    fail(failure_->second);
    return;
  }
  if (disc_.decodePosition() < disc_.trackCount()) return;
  finished_ = true;
  decodingEnded();
}

void BurnJob::decodingEnded() {
  if (settings_.gainMode == GainMode::None) {
    writeTocAndBurn();
    return;
  }
  startReplayGain();
}

void BurnJob::startReplayGain() {
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::ReplayGainStage));
  std::vector<std::string> files;
  for (const Track& track : disc_.tracks()) files.push_back(track.wavFile);
  const bool album = settings_.gainMode == GainMode::Album;
  const ToolCommand command = wavegainCommand(album, album ? settings_.albumGain : settings_.trackGain, files);
  gainLines_.clear();
  if (!runner_.run(
          command, [this](const ToolExit& exit) { replayGainEnded(exit); },
          [this](const std::string& line) {
            if (!isShownGainLine(line)) return;
            gainLines_.push_back(shownGainLine(line));
            observer_.lineAdded(gainLines_.back());
          })) {
    fail(runner_.lastError().toStdString());
  }
}

void BurnJob::replayGainEnded(const ToolExit& exit) {
  if (exit.succeeded()) {
    writeTocAndBurn();
    return;
  }
  // Some files may be changed and others not: the next burn decodes them all again.
  disc_.setDecodePosition(0);
  std::string message = text(TextId::ReplayGainFailed);
  // The tool names the files it could not change in its own lines.
  const std::size_t shown = std::min<std::size_t>(gainLines_.size(), 8);
  for (std::size_t i = gainLines_.size() - shown; i < gainLines_.size(); ++i)
    if (gainLines_[i].find("Recommended") == std::string::npos) message += "\n" + gainLines_[i];
  if (exit.crashed) message += "\nwavegain stopped.";
  else if (gainLines_.empty()) message += "\nwavegain ended with exit code " + std::to_string(exit.exitCode) + ".";
  fail(message);
}

TocDisc BurnJob::tocDisc(const Disc& disc) {
  TocDisc toc;
  toc.title = disc.title();
  toc.performer = disc.artist();
  toc.catalog = disc.catalog();
  for (const Track& t : disc.tracks()) {
    TocTrack tt;
    tt.title = t.title;
    tt.performer = t.performer;
    tt.isrc = t.isrc;
    tt.pregap = t.pregap;
    tt.wavFile = t.wavFile;
    tt.index00 = t.index00;
    tt.length = t.length;
    tt.pregapFrames = t.pregapLength;
    tt.lastOfCueSheet = t.lastOfCueSheet;
    toc.tracks.push_back(std::move(tt));
  }
  return toc;
}

void BurnJob::writeTocAndBurn() {
  std::string error;
  if (!writeTocFile(settings_.tocPath, tocDisc(disc_), settings_.jobDirectory, &error)) {
    fail(error);
    return;
  }
  if (!settings_.writeDisc) {
    observer_.finished(true, 0);
    return;
  }
  if (!startWrite()) return;
  // The decoded files and the TOC file now belong to this write.
  disc_.setReburnReady(true);
}

bool BurnJob::startWrite() {
  observer_.statusChanged(text(TextId::WritingStage), text(TextId::PleaseWait));
  CdrdaoWriteOptions options{settings_.writerId, settings_.speed, settings_.eject, settings_.closeDisc,
                             settings_.cdText, settings_.tocPath};
  ToolCommand command = cdrdaoWriteCommand(options);
  if (settings_.simulate) command.words.at(1) = "simulate";
  // cdrdao rewrites its "Wrote N of M MB" line with CR; each state of it is progress.
  auto progress = [this](const std::string& line) {
    if (const std::optional<WrittenMegabytes> written = parseWroteLine(line)) observer_.writeProgress(*written);
  };
  if (!runner_.run(
          command, [this](const ToolExit& exit) { writeEnded(exit); },
          [this, progress](const std::string& line) {
            progress(line);
            writeLine(line);
          },
          progress)) {
    fail(runner_.lastError().toStdString());
    return false;
  }
  return true;
}

void BurnJob::writeLine(const std::string& line) {
  if (isShownWriteLine(line)) observer_.lineAdded(line);
  if (!isWriteSpeedLine(line)) return;
  const std::optional<int> speed = parseWriteSpeed(line);
  if (!speed) {
    observer_.failed("'" + writeSpeedField(line) + "' is not a valid integer value");
    return;
  }
  observer_.writeStarted(estimateSeconds(disc_.seconds(), *speed));
}

void BurnJob::writeEnded(const ToolExit& exit) {
  if (exit.succeeded()) {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::Finished));
  } else {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::WritingFailed));
  }
  observer_.finished(exit.succeeded(), exit.crashed ? 1 : exit.exitCode);
}

void BurnJob::fail(const std::string& message) { observer_.failed(message); }

}  // namespace scorch
