#include "burn/core/burnjob.h"

#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "burn/core/imagewriter.h"
#include "burn/core/preflight.h"
#include "burn/core/sourcelength.h"
#include "burn/core/tocwriter.h"
#include "burn/model/cdaudio.h"
#include "burn/model/disclayout.h"
#include "burn/model/jobfolder.h"
#include "burn/model/writeprogress.h"
#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "platform/core/sleepinhibitor.h"
#include "platform/model/paths.h"
#include "readers/formats.h"
#include "readers/wavfile.h"
#include "runner/core/decoderprogram.h"
#include "runner/model/cdrdaocommand.h"
#include "runner/model/toolcommand.h"
#include "texts/model/stringtable.h"
#include "tools/model/loudness.h"
#include "tools/model/loudnessrecord.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// The decoder lines a failure message quotes.
constexpr std::size_t kQuotedDecoderLines = 5;

bool regularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

// The longest file name the folder's file system takes.
std::size_t longestNameIn(const std::string& folder) {
  errno = 0;
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
}

// Room a job file's name leaves for the temporary names made from it: the converter's
// ".NAME.tmp-PID-RANDOM" and the gain tool's ".NAME.wavegain-PID-RANDOM".
constexpr std::size_t kTempNameRoom = 32;

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string cutToBytes(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A length in CD samples as "mm:ss.hh (N samples)".
std::string samplesText(std::uint64_t samples) {
  const std::uint64_t hundredths = samples * 100 / kCdSampleRate;
  const std::uint64_t seconds = hundredths / 100;
  const std::string time = twoDigits(static_cast<std::int32_t>(std::min<std::uint64_t>(seconds / 60, 999))) + ":" +
                           twoDigits(static_cast<std::int32_t>(seconds % 60)) + "." +
                           twoDigits(static_cast<std::int32_t>(hundredths % 100));
  return time + " (" + std::to_string(samples) + " samples)";
}

// The ReplayGain measurement of a decoded file, made on the worker thread that made the
// file, while other tracks still decode. It is kept beside the file, where the gain tool
// finds it; a file without one (a failed write, a cancel) is measured by the tool itself.
void measureForReplayGain(const std::string& wav, const std::atomic<bool>& stop) {
  const FileLoudness loudness = measureWavFile(wav, &stop);
  if (loudness.ok) writeLoudnessRecord(wav, loudness);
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
  stopConversions_->store(true);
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
  // A write broken off by sleep or a shutdown leaves an unusable disc. Without logind the
  // burn goes on unprotected.
  inhibitor_ = std::make_unique<SleepInhibitor>();
  inhibitor_->hold(QStringLiteral("Scorch"), QString::fromStdString(text(TextId::InhibitReason)));
  // Decoded files that carry another ReplayGain choice cannot be used: decode everything
  // again.
  if (settings_.gainMode != disc_.lastGainMode()) {
    disc_.setReburnReady(false);
    deleteJobFiles(settings_.jobDirectory);
    disc_.setDecodePosition(0);
    disc_.setLastGainMode(settings_.gainMode);
  }
  if (disc_.reburnReady() && settings_.writeDisc) {
    // The files of the last write fit the list as it is: write again. The TOC file is made
    // anew from the list, which gives the same file, in case another Scorch wrote its own
    // since.
    writeTocAndBurn();
    return;
  }
  if (decodesAfresh(disc_, settings_)) disc_.setDecodePosition(0);

  std::error_code ec;
  fs::create_directories(fs::path(settings_.jobDirectory), ec);
  // The reason is the system's own for the step that failed (a read-only or missing
  // parent folder), never that of a later look at the folder.
  const std::error_code created = ec;
  if (!fs::is_directory(fs::path(settings_.jobDirectory), ec)) {
    const std::error_code reason = created ? created : ec ? ec : std::make_error_code(std::errc::not_a_directory);
    fail(text(TextId::JobFolderFailed) + " \"" + settings_.jobDirectory + "\": " + reason.message());
    return;
  }
  finished_ = false;
  stage_ = BurnStage::Decoding;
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
  expected_.assign(static_cast<std::size_t>(count), SourceLength());
  commands_.assign(static_cast<std::size_t>(count), std::string());
  nextTrack_ = already;
  inFlight_ = 0;
  failure_.reset();
  decoders_.clear();
  const int jobs = std::max(1, settings_.decodeJobs);
  for (int k = 0; k < jobs; ++k) decoders_.push_back(std::make_unique<ToolRunner>());
  startTracks();
  finishIfDone();
}

// "NN_name.wav" in the job folder. The track number keeps the names of one burn apart; the
// name is shortened so that it and the temporary names made from it fit the file system.
std::string BurnJob::jobWavPath(int position, const std::string& source) const {
  const std::string prefix = twoDigits(position) + "_";
  const std::string suffix = ".wav";
  const std::size_t most = longestNameIn(settings_.jobDirectory);
  const std::size_t room =
      most > kTempNameRoom + prefix.size() + suffix.size() ? most - kTempNameRoom - prefix.size() - suffix.size() : 0;
  return settings_.jobDirectory + prefix + cutToBytes(baseNameOf(source), room) + suffix;
}

std::string BurnJob::trackFailure(int index) const {
  return text(TextId::DecodingFailedTrack) + std::to_string(index + 1) + " (\"" + disc_.track(index).sourceFile +
         "\"): ";
}

// Starts tracks in order while decoders are free, so that at most `decodeJobs` decoders and
// conversions run at once. With one job the tracks go strictly one after the other.
void BurnJob::startTracks() {
  const int count = disc_.trackCount();
  while (!failure_ && !cancelling_ && nextTrack_ < count && inFlight_ < static_cast<int>(decoders_.size())) {
    const int index = nextTrack_++;
    startTrack(index);
    reportFinishedTracks();
  }
}

void BurnJob::startTrack(int index) {
  const int p = index + 1;
  observer_.statusChanged(text(TextId::ProcessingFiles),
                          text(TextId::DecodingFile) + std::to_string(p) + text(TextId::CountOf) +
                              std::to_string(disc_.trackCount()) + text(TextId::CountTotal));
  const Track& track = disc_.track(index);

  if (sharesPrevious_.at(static_cast<std::size_t>(index))) {
    // Done when the track before it is: reportFinishedTracks() takes over its file.
    state_[static_cast<std::size_t>(index)] = TrackState::SharesPrevious;
    return;
  }
  const FileType& type = fileTypeOf(track.fileType);
  const std::optional<Decoder> sourceDecoder = decoderOf(track);
  // The source may have been replaced since it was added (a named pipe would never end).
  if (!regularFile(track.sourceFile)) {
    trackFailed(index, trackFailure(index) + text(TextId::SourceNotRegular), false);
    return;
  }
  if (track.rawCdAudio) {
    // A disc image's raw audio becomes a WAV file in the job folder.
    ++inFlight_;
    makeCdAudio(index, track.sourceFile, jobWavPath(p, track.sourceFile), true);
    return;
  }
  if (type.kind == FileKind::Audio)
    expected_[static_cast<std::size_t>(index)] = sourceLength(track.sourceFile, track.fileType);
  if (type.kind != FileKind::Audio) {
    trackFailed(index,
                text(TextId::DecodingFailedTrack) + std::to_string(p) + " (\"" + track.sourceFile +
                    "\"): " + text(TextId::UnknownFileType),
                false);
    return;
  }
  if (!sourceDecoder) {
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

  const std::string& decoderTemplate = settings_.decoders[*sourceDecoder];
  const std::string wav = jobWavPath(p, track.sourceFile);
  const ToolCommand command = decoderCommand(decoderTemplate, track.sourceFile, wav);
  commands_[static_cast<std::size_t>(index)] = command.displayText;
  // A decoder that is not there is told by its setting, in the user's language.
  const std::string program = command.program();
  if (!decoderInstalled(decoderTemplate)) {
    trackFailed(index,
                trackFailure(index) + text(TextId::DecoderNotFound) + " \"" + program + "\"\n" +
                    text(TextId::CheckDecoderSetting) + " " + std::string(decoderKey(*sourceDecoder)) + " = " +
                    decoderTemplate,
                false);
    return;
  }
  // A file left by an earlier decoder must not pass for this one's output.
  std::error_code ec;
  fs::remove(fs::path(wav), ec);
  ToolRunner* decoder = nullptr;
  for (const auto& candidate : decoders_)
    if (!candidate->isRunning()) decoder = candidate.get();
  auto lines = std::make_shared<std::vector<std::string>>();
  if (!decoder ||
      !decoder->run(
          command, [this, index, wav, lines](const ToolExit& exit) { decoderEnded(index, wav, exit, *lines); },
          [lines](const std::string& line) {
            lines->push_back(line);
            if (lines->size() > kQuotedDecoderLines) lines->erase(lines->begin());
          })) {
    trackFailed(index, decoder ? decoder->lastError().toStdString() : text(TextId::NoDecoderFree), false);
    return;
  }
  ++inFlight_;
  state_[static_cast<std::size_t>(index)] = TrackState::Running;
}

void BurnJob::decoderEnded(int index, const std::string& wav, const ToolExit& exit,
                           const std::vector<std::string>& lines) {
  if (cancelling_) {
    --inFlight_;
    state_[static_cast<std::size_t>(index)] = TrackState::Failed;
    finishIfDone();
    return;
  }
  const Track& track = disc_.track(index);
  if (!exit.succeeded() || !regularFile(wav)) {
    std::string message = trackFailure(index);
    message += exit.succeeded() ? text(TextId::DecoderWroteNoFile) + " \"" + wav + "\"."
               : exit.crashed   ? text(TextId::DecoderStopped)
                                : text(TextId::DecoderExitCode) + std::to_string(exit.exitCode) + ".";
    if (!lines.empty()) {
      message += "\n" + text(TextId::DecoderLastWords);
      for (const std::string& line : lines) message += "\n" + line;
    }
    message += "\n" + text(TextId::DecoderCommandLabel) + " " + commands_[static_cast<std::size_t>(index)];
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

void BurnJob::makeCdAudio(int index, std::string source, std::string target, bool rawSource) {
  // Resampling a long file takes seconds: it runs on a worker thread, and the chain goes
  // on when it has ended.
  auto result = std::make_shared<ConversionResult>();
  const bool copyAlways = source != target;
  // A cancel stops the conversion between two blocks; its temporary file goes with it.
  const std::shared_ptr<std::atomic<bool>> stop = stopConversions_;
  const bool measure = settings_.gainMode != GainMode::None;
  QThread* thread = QThread::create([result, source, target, copyAlways, stop, rawSource, measure] {
    const auto goOn = [stop](std::uint64_t, std::uint64_t) { return !stop->load(); };
    *result = rawSource ? wavFromRawCdAudio(source, target, goOn)
                        : convertToCdAudio(source, target, goOn,
                                           copyAlways ? ConversionMode::Always : ConversionMode::SkipCdAudio);
    if (measure && result->ok()) measureForReplayGain(target, *stop);
  });
  conversions_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, index, target, result] {
    conversions_.erase(thread);
    thread->deleteLater();
    if (cancelling_) {
      --inFlight_;
      state_[static_cast<std::size_t>(index)] = TrackState::Failed;
      finishIfDone();
      return;
    }
    const std::string& command = commands_[static_cast<std::size_t>(index)];
    const std::string commandLine =
        command.empty() ? std::string() : "\n" + text(TextId::DecoderCommandLabel) + " " + command;
    // A decoded file that is short (or empty) is told as such, whether or not it could
    // be converted.
    if (const std::optional<std::string> problem = lengthProblem(index, *result)) {
      trackFailed(index, trackFailure(index) + *problem + commandLine, true);
      return;
    }
    if (!result->ok()) {
      trackFailed(index,
                  trackFailure(index) + text(TextId::NoCdAudio) + " " + strings_.text(result->error) + commandLine,
                  true);
      return;
    }
    trackDecoded(index, target, true);
  });
  thread->start();
}

// A decoder that stops early (a full disk, a damaged source) may still exit with success:
// the decoded file must play as long as the source's header says.
std::optional<std::string> BurnJob::lengthProblem(int index, const ConversionResult& result) const {
  const SourceLength& expected = expected_[static_cast<std::size_t>(index)];
  if (!result.source.valid || result.source.sampleRate == 0) return std::nullopt;  // told by the conversion
  const std::uint64_t decoded = result.outcome == ConversionResult::Outcome::Converted
                                    ? result.framesWritten
                                    : cdFrameCount(result.source.frameCount, result.source.sampleRate);
  std::uint64_t want = 0;
  if (expected.cdSamples) want = *expected.cdSamples;
  const std::uint64_t tolerance = decodedLengthTolerance(expected);
  const bool empty = decoded == 0;
  const bool shorter = expected.cdSamples && decoded + tolerance < want;
  const bool longer = expected.cdSamples && decoded > want + tolerance;
  if (!empty && !shorter && !longer) return std::nullopt;
  std::string message = text(longer ? TextId::DecodedTooLong : TextId::DecodedTooShort);
  message += "\n" + text(TextId::ExpectedLength) + " " + (expected.cdSamples ? samplesText(want) : std::string("?"));
  message += "\n" + text(TextId::DecodedLength) + " " + samplesText(decoded);
  return message;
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
  if (cancelling_) {
    finished_ = true;
    decodingCancelled();
    return;
  }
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
  extraSources_.clear();
  extraDecoders_.clear();
  extraFiles_.clear();
  std::set<std::string> own;
  for (const Track& track : disc_.tracks()) own.insert(track.sourceFile);
  for (const Track& track : disc_.tracks())
    for (const std::string& source : track.sourceFiles())
      if (!own.count(source) && std::find(extraSources_.begin(), extraSources_.end(), source) == extraSources_.end()) {
        extraSources_.push_back(source);
        extraDecoders_.push_back(decoderOf(track, source));
      }
  decodeExtraFile(0);
}

void BurnJob::decodeExtraFile(std::size_t index) {
  if (index >= extraSources_.size()) {
    gainOrWrite();
    return;
  }
  const std::string source = extraSources_[index];
  const std::string wav =
      settings_.jobDirectory + "pregap" + twoDigits(static_cast<int>(index) + 1) + "_" + baseNameOf(source) + ".wav";
  const FileType& type = fileTypeOf(lowerAscii(extensionOf(source)));
  const std::optional<Decoder> decoder = extraDecoders_[index];
  const std::string failed = text(TextId::DecodingFailedTrack) + "1 (\"" + source + "\"): ";
  if (type.kind != FileKind::Audio) {
    fail(failed + text(TextId::UnknownFileType));
    return;
  }
  if (!decoder) {
    if (settings_.gainMode == GainMode::None && inspectWav(source).isCdAudio()) {
      extraFiles_[source] = source;
      decodeExtraFile(index + 1);
      return;
    }
    convertExtraFile(index, source, wav);
    return;
  }
  std::error_code ec;
  fs::remove(fs::path(wav), ec);
  const ToolCommand command = decoderCommand(settings_.decoders[*decoder], source, wav);
  if (!runner_.run(command, [this, index, source, wav, failed](const ToolExit& exit) {
        if (!exit.succeeded() || !regularFile(wav)) {
          fail(failed + (exit.succeeded() ? text(TextId::DecoderWroteNoFile) + " \"" + wav + "\"."
                                          : text(TextId::DecoderExitCode) + std::to_string(exit.exitCode) + "."));
          return;
        }
        convertExtraFile(index, wav, wav);
      }))
    fail(failed + runner_.lastError().toStdString());
}

void BurnJob::convertExtraFile(std::size_t index, const std::string& source, const std::string& target) {
  auto result = std::make_shared<ConversionResult>();
  const std::shared_ptr<std::atomic<bool>> stop = stopConversions_;
  const bool measure = settings_.gainMode != GainMode::None;
  QThread* thread = QThread::create([result, source, target, stop, measure] {
    *result =
        convertToCdAudio(source, target, {}, source != target ? ConversionMode::Always : ConversionMode::SkipCdAudio);
    if (measure && result->ok()) measureForReplayGain(target, *stop);
  });
  conversions_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, index, source, target, result] {
    conversions_.erase(thread);
    thread->deleteLater();
    if (!result->ok()) {
      fail(text(TextId::DecodingFailedTrack) + "1 (\"" + source + "\"): " + text(TextId::NoCdAudio) + " " +
           strings_.text(result->error));
      return;
    }
    extraFiles_[extraSources_.at(index)] = target;
    decodeExtraFile(index + 1);
  });
  thread->start();
}

void BurnJob::gainOrWrite() {
  if (settings_.gainMode == GainMode::None) {
    writeTocAndBurn();
    return;
  }
  startReplayGain();
}

void BurnJob::startReplayGain() {
  stage_ = BurnStage::ReplayGain;
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::ReplayGainStage));
  std::vector<std::string> files;
  for (const Track& track : disc_.tracks()) files.push_back(track.wavFile);
  for (const auto& [source, wav] : extraFiles_)
    if (wav != source) files.push_back(wav);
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
  if (cancelling_) {
    // Some files may be changed and others not: they all go, and the next burn decodes
    // them again. wavegain's own temporary files go with them.
    disc_.setDecodePosition(0);
    disc_.setReburnReady(false);
    deleteJobFiles(settings_.jobDirectory);
    ended();
    observer_.cancelled();
    return;
  }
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
  if (exit.crashed)
    message += "\nwavegain stopped.";
  else if (gainLines_.empty())
    message += "\nwavegain ended with exit code " + std::to_string(exit.exitCode) + ".";
  fail(message);
}

std::optional<TocDisc> BurnJob::tocDisc(const Disc& disc, bool gapless,
                                        const std::map<std::string, std::string>& extraFiles, Message* error) {
  std::map<std::string, std::string> decoded = extraFiles;
  for (const Track& t : disc.tracks())
    if (!t.wavFile.empty()) decoded.emplace(t.sourceFile, t.wavFile);
  const auto decodedFileOf = [&decoded](const std::string& source) {
    const auto found = decoded.find(source);
    return found == decoded.end() ? std::string() : found->second;
  };
  return discLayout(disc, gapless, decodedFileOf, wavSampleCount, error);
}

void BurnJob::writeTocAndBurn() {
  Message error;
  const std::optional<TocDisc> toc = tocDisc(disc_, settings_.gapless, extraFiles_, &error);
  if (!toc || !writeTocFile(settings_.tocPath, *toc, settings_.jobDirectory, &error)) {
    fail(strings_.text(error));
    return;
  }
  if (!settings_.imageBase.empty()) {
    writeImage(*toc);
    return;
  }
  if (!settings_.writeDisc) {
    ended();
    observer_.finished(true, 0);
    return;
  }
  if (!startWrite()) return;
  // The decoded files and the TOC file now belong to this write.
  disc_.setReburnReady(true);
}

void BurnJob::writeImage(const TocDisc& toc) {
  stage_ = BurnStage::Imaging;
  observer_.statusChanged(text(TextId::ImageStage), text(TextId::PleaseWait));
  constexpr std::uint64_t megabyte = 1024 * 1024;
  // The window's gauge and times follow the megabytes written, as they follow a write's.
  const std::uint64_t total =
      std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(discFrames(disc_)) * 2352) / megabyte);
  observer_.writeStarted(static_cast<int>(std::max<std::uint64_t>(1, total / 40)));
  auto result = std::make_shared<ImageResult>();
  const std::shared_ptr<std::atomic<bool>> stop = stopConversions_;
  QPointer<BurnJob> self(this);
  const std::string base = settings_.imageBase;
  QThread* thread = QThread::create([result, toc, base, stop, self] {
    std::uint64_t shown = 0;
    *result = writeDiscImage(toc, base, [&shown, stop, self](std::uint64_t done, std::uint64_t all) {
      const std::uint64_t now = done / megabyte;
      if (now != shown || done == all) {
        shown = now;
        const WrittenMegabytes written{static_cast<int>(now),
                                       static_cast<int>(std::max<std::uint64_t>(1, all / megabyte))};
        QMetaObject::invokeMethod(
            self,
            [self, written] {
              if (self && !self->cancelling_) self->observer_.writeProgress(written);
            },
            Qt::QueuedConnection);
      }
      return !stop->load();
    });
  });
  conversions_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, result] {
    conversions_.erase(thread);
    thread->deleteLater();
    if (cancelling_ || result->outcome == ImageWriteOutcome::Cancelled) {
      ended();
      observer_.cancelled();
      return;
    }
    if (result->outcome == ImageWriteOutcome::Failed) {
      fail(text(TextId::ImageFailed) + "\n" + strings_.text(result->error));
      return;
    }
    ended();
    observer_.statusChanged(text(TextId::ImageStage), text(TextId::ImageWritten));
    for (const std::string& path : {result->files.bin, result->files.cue, result->files.toc}) observer_.lineAdded(path);
    observer_.finished(true, 0);
  });
  thread->start();
}

bool BurnJob::startWrite() {
  stage_ = BurnStage::Writing;
  observer_.statusChanged(text(TextId::WritingStage), text(TextId::PleaseWait));
  CdrdaoWriteOptions options{settings_.writerId,  settings_.speed,  settings_.eject,
                             settings_.closeDisc, settings_.cdText, settings_.tocPath};
  ToolCommand command = cdrdaoWriteCommand(options);
  if (settings_.simulate) command.words.at(1) = "simulate";
  // cdrdao rewrites its "Wrote N of M megabyte" line with CR; each state of it is progress.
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
  ended();
  if (cancelling_) {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::WriteCancelled));
  } else if (exit.succeeded()) {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::Finished));
  } else {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::WritingFailed));
  }
  observer_.finished(exit.succeeded(), exit.crashed ? 1 : exit.exitCode);
}

void BurnJob::fail(const std::string& message) {
  ended();
  observer_.failed(message);
}

void BurnJob::ended() {
  stage_ = BurnStage::Ended;
  inhibitor_.reset();
}

void BurnJob::cancel() {
  if (cancelling_) return;
  switch (stage_) {
    case BurnStage::Idle:
    case BurnStage::Ended: return;
    case BurnStage::Decoding:
      cancelling_ = true;
      stopConversions_->store(true);
      for (const auto& decoder : decoders_) decoder->stop();
      // Nothing may be running at all (the stage is between two events): end it now.
      finishIfDone();
      return;
    case BurnStage::ReplayGain:
      cancelling_ = true;
      runner_.stop();
      return;
    case BurnStage::Writing:
      cancelling_ = true;
      runner_.terminate();
      return;
    case BurnStage::Imaging:
      // The image's temporary files go with the stopped write; older files stay.
      cancelling_ = true;
      stopConversions_->store(true);
      return;
  }
}

void BurnJob::decodingCancelled() {
  // The tracks from the first one not decoded on are the ones this burn had begun: their
  // files may be half written. Files are only ever removed from the job folder.
  const std::string& folder = settings_.jobDirectory;
  for (int index = disc_.decodePosition(); index < disc_.trackCount(); ++index) {
    for (const std::string& path :
         {decodedFiles_[static_cast<std::size_t>(index)], jobWavPath(index + 1, disc_.track(index).sourceFile)}) {
      if (path.empty() || folder.empty() || path.compare(0, folder.size(), folder) != 0) continue;
      std::error_code ec;
      fs::remove(fs::path(path), ec);
    }
  }
  ended();
  observer_.cancelled();
}

}  // namespace scorch
