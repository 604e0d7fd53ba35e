#include "burn/core/burnjob.h"

#include <QThread>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/listcommands.h"
#include "app/core/session.h"
#include "app/model/formats.h"
#include "app/model/timetext.h"
#include "burn/core/tocwriter.h"
#include "burn/model/cdaudio.h"
#include "burn/model/cdrdaocommand.h"
#include "burn/model/toolcommand.h"
#include "burn/model/writeprogress.h"
#include "platform/core/folders.h"
#include "platform/model/paths.h"
#include "settings/model/settings.h"
#include "readers/wavfile.h"
#include "settings/model/stringtable.h"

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
  b.tocPath = programFolder() + "scorch.toc";
  return b;
}

struct BurnJob::ConversionOutcome {
  ConversionResult result;
};

BurnJob::BurnJob(Disc& disc, const StringTable& strings, ToolRunner& runner, BurnSettings settings,
                 BurnObserver& observer, QObject* parent)
    : QObject(parent),
      disc_(disc),
      strings_(strings),
      runner_(runner),
      settings_(std::move(settings)),
      observer_(observer) {}

BurnJob::~BurnJob() {
  if (conversion_) conversion_->wait();
}

std::string BurnJob::text(TextId id) const { return strings_.text(id); }

bool BurnJob::isBusy() const { return runner_.isRunning() || conversion_; }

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
  // ReplayGain over files it has already changed would change them again (the additional
  // gain twice, the album measured anew): with ReplayGain every track is decoded afresh.
  if (settings_.gainMode != "NO") disc_.setDecodePosition(0);

  std::error_code ec;
  fs::create_directories(fs::path(settings_.jobDirectory), ec);
  if (!fs::is_directory(fs::path(settings_.jobDirectory), ec)) {
    fail(text(TextId::JobFolderFailed) + " \"" + settings_.jobDirectory + "\"" +
         (ec ? " " + ec.message() : std::string()));
    return;
  }
  observer_.statusChanged(text(TextId::ProcessingFiles), std::string());
  // Tracks of one image file share its decoded file; worked out anew for every burn, so a
  // track never keeps the mark after the list changed.
  sharesPrevious_.assign(static_cast<std::size_t>(disc_.trackCount()), false);
  for (int k = 1; k < disc_.trackCount(); ++k)
    sharesPrevious_[static_cast<std::size_t>(k)] = disc_.track(k).sourceFile == disc_.track(k - 1).sourceFile;
  // A list that lost tracks since the last burn may have decoded fewer than that.
  if (disc_.decodePosition() > disc_.trackCount()) disc_.setDecodePosition(disc_.trackCount());
  decodeStep();
}

std::string BurnJob::jobWavPath(int position, const std::string& source) const {
  return settings_.jobDirectory + TwoDigits(position) + "_" + baseNameOf(source) + ".wav";
}

void BurnJob::decodeStep() {
  const int finishedTrack = disc_.decodePosition();
  if (finishedTrack > 0) observer_.lineAdded(text(TextId::FinishedProcessingFile) + std::to_string(finishedTrack) + ".");
  if (finishedTrack >= disc_.trackCount()) {
    decodingEnded();
    return;
  }
  const int p = finishedTrack + 1;
  disc_.setDecodePosition(p);
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::DecodingFile) + std::to_string(p) + text(TextId::CountOf) + std::to_string(disc_.trackCount()) +
                                        text(TextId::CountTotal));
  const Track& track = disc_.track(p - 1);

  if (sharesPrevious_.at(static_cast<std::size_t>(p - 1))) {
    disc_.setWavFile(p - 1, disc_.track(p - 2).wavFile);
    decodeStep();
    return;
  }
  const FileType& type = fileTypeOf(track.fileType);
  if (type.kind != FileKind::Audio) {
    disc_.setDecodePosition(p - 1);
    fail(text(TextId::DecodingFailedTrack) + std::to_string(p) + " (\"" + track.sourceFile + "\"): " +
         text(TextId::UnknownFileType));
    return;
  }
  if (!type.decoder) {
    // A WAV source needs no decoder. ReplayGain changes files in place, so then the user's
    // file is copied into the job folder first; a file that is not CD audio is converted
    // there, never changed where it is.
    const std::string copy = jobWavPath(p, track.sourceFile);
    if (settings_.gainMode != "NO") {
      makeCdAudio(p, track.sourceFile, copy);
      return;
    }
    const PcmFormat format = inspectWav(track.sourceFile);
    if (format.isCdAudio()) {
      disc_.setWavFile(p - 1, track.sourceFile);
      decodeStep();
      return;
    }
    makeCdAudio(p, track.sourceFile, copy);
    return;
  }

  const auto found = settings_.decoders.find(std::string(decoderKey(*type.decoder)));
  const std::string decoderTemplate = found == settings_.decoders.end() ? std::string() : found->second;
  const std::string wav = jobWavPath(p, track.sourceFile);
  const ToolCommand command = decoderCommand(decoderTemplate, track.sourceFile, wav);
  decoderLines_.clear();
  // A file left by an earlier decoder must not pass for this one's output.
  std::error_code ec;
  fs::remove(fs::path(wav), ec);
  if (!runner_.run(
          command, [this, p](const ToolExit& exit) { decoderEnded(p, exit); },
          [this](const std::string& line) {
            decoderLines_.push_back(line);
            if (decoderLines_.size() > kQuotedDecoderLines) decoderLines_.erase(decoderLines_.begin());
          })) {
    // The next burn decodes this track again.
    disc_.setDecodePosition(p - 1);
    fail(runner_.lastError().toStdString());
    return;
  }
  disc_.setWavFile(p - 1, wav);
}

void BurnJob::decoderEnded(int p, const ToolExit& exit) {
  const Track& track = disc_.track(p - 1);
  if (!exit.succeeded() || !regularFile(track.wavFile)) {
    disc_.setDecodePosition(p - 1);
    std::string message =
        text(TextId::DecodingFailedTrack) + std::to_string(p) + " (\"" + track.sourceFile + "\"): ";
    message += exit.succeeded() ? text(TextId::DecoderWroteNoFile) + " \"" + track.wavFile + "\"."
               : exit.crashed   ? text(TextId::DecoderStopped)
                                : text(TextId::DecoderExitCode) + std::to_string(exit.exitCode) + ".";
    if (!decoderLines_.empty()) {
      message += "\n" + text(TextId::DecoderLastWords);
      for (const std::string& line : decoderLines_) message += "\n" + line;
    }
    fail(message);
    return;
  }
  // An MP3 decoded by lame: trim the encoder's delay and padding that its LAME tag names,
  // when the decoder left them in. lame 3.100 trims them itself; its tag is not used then.
  const LameTrim& lame = track.lame;
  if (lame.padding != 0) {
    const auto found = settings_.decoders.find("Mp3");
    const std::string mp3 = found == settings_.decoders.end() ? std::string() : found->second;
    if (lowerAscii(std::string_view(mp3).substr(0, 3)) == "lam") {
      const std::int64_t frames = std::int64_t{lame.streamSamples} - lame.delay - lame.padding;
      const PcmFormat format = inspectWav(track.wavFile);
      // Never claim more than the file holds, and never cut into what it holds.
      if (frames > 0 && format.valid && static_cast<std::uint64_t>(frames) < format.frameCount)
        WavFile::patchDataSize(track.wavFile, static_cast<std::uint32_t>(frames));
    }
  }
  makeCdAudio(p, track.wavFile, track.wavFile);
}

void BurnJob::makeCdAudio(int p, std::string source, std::string target) {
  // Resampling a long file takes seconds: it runs on a worker thread, and the chain goes
  // on when it has ended.
  outcome_ = std::make_shared<ConversionOutcome>();
  auto outcome = outcome_;
  const bool copyAlways = source != target;
  QThread* thread = QThread::create([outcome, source, target, copyAlways] {
    outcome->result = convertToCdAudio(source, target, {},
                                       copyAlways ? ConversionMode::Always : ConversionMode::SkipCdAudio);
  });
  conversion_ = thread;
  connect(thread, &QThread::finished, this, [this, thread, p, target] {
    thread->deleteLater();
    conversion_ = nullptr;
    const ConversionResult& result = outcome_->result;
    if (!result.ok()) {
      disc_.setDecodePosition(p - 1);
      fail(text(TextId::DecodingFailedTrack) + std::to_string(p) + ": " + text(TextId::NoCdAudio) + " " +
           result.error);
      return;
    }
    disc_.setWavFile(p - 1, target);
    decodeStep();
  });
  thread->start();
}

void BurnJob::decodingEnded() {
  if (settings_.gainMode == "NO") {
    writeTocAndBurn();
    return;
  }
  startReplayGain();
}

void BurnJob::startReplayGain() {
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::ReplayGainStage));
  std::vector<std::string> files;
  for (const Track& track : disc_.tracks()) files.push_back(track.wavFile);
  const bool album = settings_.gainMode == "AL";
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
  if (!runner_.run(
          command, [this](const ToolExit& exit) { writeEnded(exit); },
          [this](const std::string& line) { writeLine(line); })) {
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
