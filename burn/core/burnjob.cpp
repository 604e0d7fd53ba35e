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
#include "burn/model/trackdecoder.h"
#include "burn/model/writeprogress.h"
#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "platform/core/sleepinhibitor.h"
#include "platform/model/atomicfile.h"
#include "platform/model/paths.h"
#include "platform/model/wholefile.h"
#include "readers/formats.h"
#include "readers/wavfile.h"
#include "runner/core/decoderprogram.h"
#include "runner/model/cdrdaocommand.h"
#include "runner/model/toolcommand.h"
#include "texts/model/stringtable.h"
#include "tools/model/gainlist.h"
#include "tools/model/loudness.h"
#include "tools/model/loudnessrecord.h"

namespace scorch {

namespace fs = std::filesystem;

namespace {

// The decoder lines a failure message quotes.
constexpr std::size_t kQuotedDecoderLines = 5;
// The old TOC file is read (for the job folders it named) up to this size.
constexpr std::size_t kMostTocBytes = 16 * 1024 * 1024;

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

// The ReplayGain measurement of a decoded file by the burn's standard, made on the worker
// thread that made the file, while other tracks still decode. It is kept beside the file,
// where the gain tool finds it; a file without one (a failed write, a cancel) is measured
// by the tool itself.
void measureForReplayGain(const std::string& wav, LoudnessStandard standard, const std::atomic<bool>& stop) {
  const FileLoudness loudness = measureWavFile(wav, standard, &stop);
  if (loudness.ok) writeLoudnessRecord(wav, loudness);
}

// The name of a standard in the log.
std::string standardName(LoudnessStandard standard) {
  return standard == LoudnessStandard::EbuR128 ? "EBU R128" : "ReplayGain 1";
}

// Whether two lists play the same track at a place: same source, stretches and type.
bool sameTrack(const Track& a, const Track& b) {
  return a.sourceFile == b.sourceFile && a.pieces == b.pieces && a.fileType == b.fileType &&
         a.rawCdAudio == b.rawCdAudio && a.index00 == b.index00 && a.index01 == b.index01 && a.pregap == b.pregap;
}

}  // namespace

BurnJob::BurnJob(BurnPlan plan, const StringTable& strings, ToolRunner& runner, BurnObserver& observer, Disc* record,
                 QObject* parent)
    : QObject(parent),
      plan_(std::move(plan)),
      strings_(strings),
      runner_(runner),
      observer_(observer),
      record_(record),
      ownDisc_(plan_.disc ? plan_.disc->copy() : std::make_unique<Disc>()),
      disc_(*ownDisc_),
      settings_(plan_.settings) {}

BurnJob::BurnJob(Disc& disc, const StringTable& strings, ToolRunner& runner, BurnSettings settings,
                 BurnObserver& observer, QObject* parent)
    : BurnJob(planBurn(disc, std::move(settings)), strings, runner, observer, &disc, parent) {}

BurnJob::~BurnJob() {
  // The workers write files the job named; they end before the job is gone.
  gate_->cancel();
  stopWorkers_->store(true);
  for (QThread* thread : workers_) {
    thread->disconnect(this);
    thread->wait();
    delete thread;
  }
}

std::string BurnJob::text(TextId id) const { return strings_.text(id); }

bool BurnJob::isBusy() const {
  if (runner_.isRunning() || !workers_.empty()) return true;
  for (const auto& decoder : decoders_)
    if (decoder->isRunning()) return true;
  return false;
}

void BurnJob::record() {
  if (!record_) return;
  // The tracks the list still holds as the plan had them, from its top.
  const int count = std::min(record_->trackCount(), disc_.trackCount());
  int same = 0;
  while (same < count && sameTrack(record_->track(same), disc_.track(same))) ++same;
  for (int k = 0; k < same; ++k) {
    const Track& mine = disc_.track(k);
    const Track& theirs = record_->track(k);
    if (theirs.wavFile != mine.wavFile || theirs.decodedFrom != mine.decodedFrom)
      record_->setDecoded(k, mine.wavFile, mine.decodedFrom);
  }
  record_->setDecodePosition(std::min(disc_.decodePosition(), same));
  record_->setLastGainMode(disc_.lastGainMode());
  record_->setLastGainSource(disc_.lastGainSource());
  const bool whole = same == disc_.trackCount() && record_->trackCount() == same;
  record_->setReburnReady(disc_.reburnReady() && whole);
}

void BurnJob::start() {
  if (stage_ != BurnStage::Idle) return;
  // A write broken off by sleep or a shutdown leaves an unusable disc. Without logind the
  // burn goes on unprotected.
  inhibitor_ = std::make_unique<SleepInhibitor>();
  inhibitor_->hold(QStringLiteral("Scorch"), QString::fromStdString(text(TextId::InhibitReason)));
  // Decoded files that carry another ReplayGain choice cannot be used: decode everything
  // again.
  if (settings_.gainMode != disc_.lastGainMode() || gainSourceOf(settings_) != disc_.lastGainSource()) {
    disc_.setReburnReady(false);
    deleteJobFiles(settings_.jobDirectory);
    disc_.setDecodePosition(0);
    disc_.setLastGainMode(settings_.gainMode);
    disc_.setLastGainSource(gainSourceOf(settings_));
  }
  if (gate_->cancelled()) {
    record();
    cancelledBetweenStages();
    return;
  }
  if (plan_.writeAgain) {
    // The files of the last write fit the list as it is and are as they were: write again.
    // The TOC file is made anew from the list, which gives the same file, in case another
    // Scorch wrote its own since.
    record();
    tocStage();
    return;
  }
  disc_.setReburnReady(false);
  disc_.setDecodePosition(std::min(plan_.decodeFrom, disc_.trackCount()));
  record();
  decodeStage();
}

// --- The decode stage ---

void BurnJob::decodeStage() {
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
  stage_ = BurnStage::Decoding;
  observer_.statusChanged(text(TextId::ProcessingFiles), std::string());
  planUnits();
  // The tracks decoded by earlier burns stay as they are; the rest are decoded now.
  const int already = disc_.decodePosition();
  if (already > 0) observer_.lineAdded(text(TextId::FinishedProcessingFile) + std::to_string(already) + ".");
  const int jobs = std::max(1, settings_.decodeJobs);
  decoders_.clear();
  for (int k = 0; k < jobs; ++k) decoders_.push_back(std::make_unique<ToolRunner>());
  reportFinishedTracks();
  startUnits();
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

// "pregapNN_name.wav": the CD audio of a file that only lies in a pregap.
std::string BurnJob::pregapWavPath(std::size_t index, const std::string& source) const {
  const std::string prefix = "pregap" + twoDigits(static_cast<int>(index) + 1) + "_";
  const std::size_t most = longestNameIn(settings_.jobDirectory);
  const std::size_t room = most > kTempNameRoom + prefix.size() + 4 ? most - kTempNameRoom - prefix.size() - 4 : 0;
  return settings_.jobDirectory + prefix + cutToBytes(baseNameOf(source), room) + ".wav";
}

std::string BurnJob::trackFailure(int index) const {
  return text(TextId::DecodingFailedTrack) + std::to_string(index + 1) + " (\"" + disc_.track(index).sourceFile +
         "\"): ";
}

std::string BurnJob::unitFailure(std::size_t unit) const {
  const Unit& u = units_[unit];
  // A pregap's file plays in the first track.
  const int track = u.tracks.empty() ? 0 : u.tracks.front();
  return text(TextId::DecodingFailedTrack) + std::to_string(track + 1) + " (\"" + u.source + "\"): ";
}

bool BurnJob::sourceChanged(const std::string& source) const {
  const std::optional<FileIdentity>& then = plan_.identityOf(source);
  const std::optional<FileIdentity> now = fileIdentity(source);
  return then.has_value() != now.has_value() || (then && now && !(*then == *now));
}

// Every source file still to be made CD audio, once: the tracks from the first one not
// decoded on (tracks of one image share it), then the files that only lie in a pregap.
void BurnJob::planUnits() {
  const int count = disc_.trackCount();
  const int from = disc_.decodePosition();
  units_.clear();
  trackDone_.assign(static_cast<std::size_t>(count), false);
  decodedFiles_.assign(static_cast<std::size_t>(count), std::string());
  for (int k = 0; k < from; ++k) trackDone_[static_cast<std::size_t>(k)] = true;
  for (int k = from; k < count; ++k) {
    const Track& track = disc_.track(k);
    // Tracks of one image file play its one decoded file; worked out anew for every burn,
    // so a track never keeps the mark after the list changed.
    if (k > 0 && track.sourceFile == disc_.track(k - 1).sourceFile) {
      if (k - 1 >= from) {
        units_.back().tracks.push_back(k);
      } else {
        // The image was decoded by an earlier burn and is as it was.
        const Track& before = disc_.track(k - 1);
        disc_.setDecoded(k, before.wavFile, before.decodedFrom);
        decodedFiles_[static_cast<std::size_t>(k)] = before.wavFile;
        trackDone_[static_cast<std::size_t>(k)] = true;
      }
      continue;
    }
    Unit unit;
    unit.source = track.sourceFile;
    unit.tracks = {k};
    unit.target = jobWavPath(k + 1, track.sourceFile);
    units_.push_back(std::move(unit));
  }
  extraFiles_.clear();
  const std::vector<std::string> pregaps = pregapSources(disc_);
  for (std::size_t i = 0; i < pregaps.size(); ++i) {
    Unit unit;
    unit.source = pregaps[i];
    unit.target = pregapWavPath(i, pregaps[i]);
    units_.push_back(std::move(unit));
  }
  nextUnit_ = 0;
  inFlight_ = 0;
  failure_.reset();
  decodeFinished_ = false;
}

// Starts units in order while decoder slots are free, so that at most `decodeJobs` decoders
// and conversions run at once. With one job the units go strictly one after the other.
void BurnJob::startUnits() {
  while (!failure_ && !gate_->cancelled() && nextUnit_ < units_.size() &&
         inFlight_ < static_cast<int>(decoders_.size())) {
    const std::size_t unit = nextUnit_++;
    startUnit(unit);
    reportFinishedTracks();
  }
}

void BurnJob::startUnit(std::size_t index) {
  Unit& unit = units_[index];
  unit.started = true;
  if (!unit.tracks.empty()) {
    const int p = unit.tracks.front() + 1;
    observer_.statusChanged(text(TextId::ProcessingFiles),
                            text(TextId::DecodingFile) + std::to_string(p) + text(TextId::CountOf) +
                                std::to_string(disc_.trackCount()) + text(TextId::CountTotal));
  }
  const Track* track = unit.tracks.empty() ? nullptr : &disc_.track(unit.tracks.front());
  const std::string fileType = track ? track->fileType : lowerAscii(extensionOf(unit.source));
  // The source may have been replaced since it was added (a named pipe would never end),
  // or since the burn was checked.
  if (!regularFile(unit.source)) {
    unitFailed(index, unitFailure(index) + text(TextId::SourceNotRegular), false);
    return;
  }
  if (sourceChanged(unit.source)) {
    unitFailed(index, unitFailure(index) + text(TextId::SourceChanged), false);
    return;
  }
  if (track && track->rawCdAudio) {
    // A disc image's raw audio becomes a WAV file in the job folder.
    ++inFlight_;
    makeCdAudio(index, unit.source, true);
    return;
  }
  if (!isAudioFileType(fileType)) {
    unitFailed(index, unitFailure(index) + text(TextId::UnknownFileType), false);
    return;
  }
  unit.expected = sourceLength(unit.source, fileType);
  const std::optional<Decoder> decoder = track ? decoderOf(*track) : decoderOfFile(disc_, unit.source);
  if (!decoder) {
    // A WAV source needs no decoder. ReplayGain changes files in place, so then the user's
    // file is copied into the job folder first; a file that is not CD audio is converted
    // there, never changed where it is.
    if (settings_.gainMode == GainMode::None && inspectWav(unit.source).isCdAudio()) {
      unitDone(index, unit.source, false);
      return;
    }
    ++inFlight_;
    makeCdAudio(index, unit.source);
    return;
  }

  const std::string& decoderTemplate = settings_.decoders[*decoder];
  const ToolCommand command = decoderCommand(decoderTemplate, unit.source, unit.target);
  unit.command = command.displayText;
  // A decoder that is not there is told by its setting, in the user's language.
  if (!decoderInstalled(decoderTemplate)) {
    unitFailed(index,
               unitFailure(index) + text(TextId::DecoderNotFound) + " \"" + command.program() + "\"\n" +
                   text(TextId::CheckDecoderSetting) + " " + std::string(decoderKey(*decoder)) + " = " +
                   decoderTemplate,
               false);
    return;
  }
  // A file left by an earlier decoder must not pass for this one's output.
  std::error_code ec;
  fs::remove(fs::path(unit.target), ec);
  ToolRunner* slot = nullptr;
  for (const auto& candidate : decoders_)
    if (!candidate->isRunning()) slot = candidate.get();
  auto lines = std::make_shared<std::vector<std::string>>();
  if (!slot || !slot->run(
                   command, [this, index, lines](const ToolExit& exit) { decoderEnded(index, exit, *lines); },
                   [lines](const std::string& line) {
                     lines->push_back(line);
                     if (lines->size() > kQuotedDecoderLines) lines->erase(lines->begin());
                   })) {
    unitFailed(index, slot ? slot->lastError().toStdString() : text(TextId::NoDecoderFree), false);
    return;
  }
  ++inFlight_;
}

void BurnJob::decoderEnded(std::size_t index, const ToolExit& exit, const std::vector<std::string>& lines) {
  if (gate_->cancelled()) {
    --inFlight_;
    finishIfDone();
    return;
  }
  const Unit& unit = units_[index];
  if (!exit.succeeded() || !regularFile(unit.target)) {
    std::string message = unitFailure(index);
    message += exit.succeeded() ? text(TextId::DecoderWroteNoFile) + " \"" + unit.target + "\"."
               : exit.crashed   ? text(TextId::DecoderStopped)
                                : text(TextId::DecoderExitCode) + std::to_string(exit.exitCode) + ".";
    if (!lines.empty()) {
      message += "\n" + text(TextId::DecoderLastWords);
      for (const std::string& line : lines) message += "\n" + line;
    }
    message += "\n" + text(TextId::DecoderCommandLabel) + " " + unit.command;
    unitFailed(index, message, true);
    return;
  }
  // The decoder read the source as it was checked, or the disc would not be that.
  if (sourceChanged(unit.source)) {
    unitFailed(index, unitFailure(index) + text(TextId::SourceChanged), true);
    return;
  }
  // An MP3 decoded by lame: trim the encoder's delay and padding that its LAME tag names,
  // when the decoder left them in. lame 3.100 trims them itself; its tag is not used then.
  if (!unit.tracks.empty()) {
    const LameTrim& lame = disc_.track(unit.tracks.front()).lame;
    const std::string& mp3 = settings_.decoders[Decoder::Mp3];
    if (lame.padding != 0 && lowerAscii(std::string_view(mp3).substr(0, 3)) == "lam") {
      const std::int64_t frames = std::int64_t{lame.streamSamples} - lame.delay - lame.padding;
      const PcmFormat format = inspectWav(unit.target);
      // Never claim more than the file holds, and never cut into what it holds.
      if (frames > 0 && format.valid && static_cast<std::uint64_t>(frames) < format.frameCount)
        WavFile::patchDataSize(unit.target, static_cast<std::uint32_t>(frames));
    }
  }
  // The decoder's slot goes on with the conversion of its file.
  makeCdAudio(index, unit.target);
}

void BurnJob::makeCdAudio(std::size_t index, std::string source, bool rawSource) {
  // Resampling a long file takes seconds: it runs on a worker thread, and the chain goes
  // on when it has ended.
  auto result = std::make_shared<ConversionResult>();
  const std::string target = units_[index].target;
  const bool copyAlways = source != target;
  // A cancel stops the conversion between two blocks; its temporary file goes with it.
  const std::shared_ptr<CancelGate> gate = gate_;
  const std::shared_ptr<std::atomic<bool>> stop = stopWorkers_;
  // Only files whose gains the tags do not give are measured.
  const Unit& unit = units_[index];
  const GainPlan& gains = plan_.gains;
  const bool measure =
      unit.tracks.empty()
          ? settings_.gainMode != GainMode::None && !(gains.mode == GainMode::Album && gains.album)
          : std::any_of(unit.tracks.begin(), unit.tracks.end(), [&gains](int k) { return gains.measures(k); });
  const LoudnessStandard standard = settings_.loudness;
  QThread* thread = QThread::create([result, source, target, copyAlways, gate, stop, rawSource, measure, standard] {
    const auto goOn = [gate](std::uint64_t, std::uint64_t) { return !gate->cancelled(); };
    *result = rawSource ? wavFromRawCdAudio(source, target, goOn)
                        : convertToCdAudio(source, target, goOn,
                                           copyAlways ? ConversionMode::Always : ConversionMode::SkipCdAudio);
    if (measure && result->ok() && !gate->cancelled()) measureForReplayGain(target, standard, *stop);
  });
  workers_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, index, target, result] {
    workers_.erase(thread);
    thread->deleteLater();
    if (gate_->cancelled()) {
      --inFlight_;
      finishIfDone();
      return;
    }
    const std::string& command = units_[index].command;
    const std::string commandLine =
        command.empty() ? std::string() : "\n" + text(TextId::DecoderCommandLabel) + " " + command;
    // A decoded file that is short (or empty) is told as such, whether or not it could
    // be converted.
    if (const std::optional<std::string> problem = lengthProblem(index, *result)) {
      unitFailed(index, unitFailure(index) + *problem + commandLine, true);
      return;
    }
    if (!result->ok()) {
      unitFailed(index, unitFailure(index) + text(TextId::NoCdAudio) + " " + strings_.text(result->error) + commandLine,
                 true);
      return;
    }
    unitDone(index, target, true);
  });
  thread->start();
}

// A decoder that stops early (a full disk, a damaged source) may still exit with success:
// the decoded file must play as long as the source's header says.
std::optional<std::string> BurnJob::lengthProblem(std::size_t index, const ConversionResult& result) const {
  const SourceLength& expected = units_[index].expected;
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

void BurnJob::unitDone(std::size_t index, const std::string& wav, bool wasRunning) {
  if (wasRunning) --inFlight_;
  const Unit& unit = units_[index];
  if (unit.tracks.empty()) extraFiles_[unit.source] = wav;
  for (int k : unit.tracks) {
    trackDone_[static_cast<std::size_t>(k)] = true;
    decodedFiles_[static_cast<std::size_t>(k)] = wav;
  }
  if (!wasRunning) return;  // the caller goes on
  reportFinishedTracks();
  startUnits();
  finishIfDone();
}

void BurnJob::unitFailed(std::size_t index, const std::string& message, bool wasRunning) {
  if (wasRunning) --inFlight_;
  // The first unit in list order that failed is the one reported.
  if (!failure_ || index < failure_->first) failure_ = std::make_pair(index, message);
  if (!wasRunning) return;
  reportFinishedTracks();
  finishIfDone();
}

// The tracks done at the front of the list are reported in list order, whatever order
// they finished in; each then plays its decoded file, made from its source as checked.
void BurnJob::reportFinishedTracks() {
  const int count = disc_.trackCount();
  int position = disc_.decodePosition();
  const int before = position;
  while (position < count && trackDone_[static_cast<std::size_t>(position)]) {
    const auto at = static_cast<std::size_t>(position);
    const Track& track = disc_.track(position);
    if (!decodedFiles_[at].empty()) disc_.setDecoded(position, decodedFiles_[at], plan_.identityOf(track.sourceFile));
    ++position;
    disc_.setDecodePosition(position);
    observer_.lineAdded(text(TextId::FinishedProcessingFile) + std::to_string(position) + ".");
  }
  if (position != before) record();
}

// The stage ends when every unit is done, or, after a failure or a cancel, when the
// decoders and conversions still running have ended: nothing of this burn runs then.
void BurnJob::finishIfDone() {
  if (decodeFinished_ || inFlight_ > 0) return;
  if (gate_->cancelled()) {
    decodeFinished_ = true;
    decodingCancelled();
    return;
  }
  if (failure_) {
    decodeFinished_ = true;
    record();
    fail(failure_->second);
    return;
  }
  if (nextUnit_ < units_.size() || disc_.decodePosition() < disc_.trackCount()) return;
  decodeFinished_ = true;
  if (settings_.gainMode == GainMode::None) {
    tocStage();
    return;
  }
  gainStage();
}

void BurnJob::decodingCancelled() {
  // The tracks from the first one not decoded on are the ones this burn had begun, and the
  // pregaps' files: they may be half written. Files are only ever removed from the job
  // folder.
  const std::string& folder = settings_.jobDirectory;
  std::vector<std::string> begun;
  for (int index = disc_.decodePosition(); index < disc_.trackCount(); ++index)
    begun.push_back(decodedFiles_[static_cast<std::size_t>(index)]);
  for (const Unit& unit : units_) {
    const bool ownTrackDone = !unit.tracks.empty() && unit.tracks.front() < disc_.decodePosition();
    if (!ownTrackDone) begun.push_back(unit.target);
  }
  for (const std::string& path : begun) {
    if (path.empty() || folder.empty() || path.compare(0, folder.size(), folder) != 0) continue;
    std::error_code ec;
    fs::remove(fs::path(path), ec);
  }
  record();
  ended();
  observer_.cancelled();
}

// --- The gain stage ---

void BurnJob::gainStage() {
  if (gate_->cancelled()) {
    cancelledBetweenStages();
    return;
  }
  stage_ = BurnStage::ReplayGain;
  observer_.statusChanged(text(TextId::ProcessingFiles), text(TextId::ReplayGainStage));
  std::vector<std::string> files, trackFiles;
  for (const Track& track : disc_.tracks()) trackFiles.push_back(track.wavFile);
  files = trackFiles;
  for (const auto& [source, wav] : extraFiles_)
    if (wav != source) files.push_back(wav);
  const bool album = settings_.gainMode == GainMode::Album;
  GainChoices choices;
  choices.ebuR128 = settings_.loudness == LoudnessStandard::EbuR128;
  choices.truePeakCeiling = settings_.truePeakCeiling;
  reportGainSources();
  GainList given = gainListOf(plan_.gains, trackFiles);
  // A file whose name no line can hold (a line break in it) is measured by the tool instead.
  std::erase_if(given.tracks, [](const GainList::Track& t) { return !listableFileName(t.file); });
  if (given.album || !given.tracks.empty()) {
    const std::optional<std::string> listText = gainListText(given);
    const std::string listPath = settings_.jobDirectory + std::string(kGainListName);
    std::string error;
    if (!listText || !writeFileAtomically(listPath, *listText, &error)) {
      fail(text(TextId::ReplayGainFailed) + "\n" + listPath + (error.empty() ? std::string() : ": " + error));
      return;
    }
    choices.gainList = listPath;
  }
  const ToolCommand command = wavegainCommand(album, album ? settings_.albumGain : settings_.trackGain, files, choices);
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

// The log says which tracks take their gains from their tags and which are measured, and by
// what.
void BurnJob::reportGainSources() {
  const GainPlan& gains = plan_.gains;
  if (!gains.useTags) return;
  const std::string standard = standardName(gains.standard);
  std::vector<int> tagged, measured;
  for (int k = 0; k < disc_.trackCount(); ++k) (gains.tagged(k) ? tagged : measured).push_back(k);
  if (gains.mode == GainMode::Album) {
    if (gains.album) {
      char value[32];
      std::snprintf(value, sizeof value, "%+.2f", gains.album->gainDb);
      observer_.lineAdded(strings_.text(Message(TextId::AlbumGainFromTags, {value, trackRanges(tagged)})));
    } else {
      observer_.lineAdded(strings_.text(Message(TextId::AlbumMeasuredMixed, {standard})));
    }
    return;
  }
  if (!tagged.empty()) observer_.lineAdded(strings_.text(Message(TextId::GainsFromTags, {trackRanges(tagged)})));
  if (!measured.empty())
    observer_.lineAdded(strings_.text(Message(TextId::GainsMeasured, {standard, trackRanges(measured)})));
}

void BurnJob::replayGainEnded(const ToolExit& exit) {
  if (gate_->cancelled()) {
    // Some files may be changed and others not: they all go, and the next burn decodes
    // them again. wavegain's own temporary files go with them.
    disc_.setDecodePosition(0);
    disc_.setReburnReady(false);
    deleteJobFiles(settings_.jobDirectory);
    record();
    ended();
    observer_.cancelled();
    return;
  }
  if (exit.succeeded()) {
    tocStage();
    return;
  }
  // Some files may be changed and others not: the next burn decodes them all again.
  disc_.setDecodePosition(0);
  record();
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

// --- The TOC stage ---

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

void BurnJob::tocStage() {
  if (gate_->cancelled()) {
    cancelledBetweenStages();
    return;
  }
  // A source the disc plays where it is (a WAV file) must still be the file the burn was
  // checked with: cut or replaced since, it would give another disc than the one checked.
  for (int k = 0; k < disc_.trackCount(); ++k) {
    const Track& track = disc_.track(k);
    if (track.wavFile == track.sourceFile && sourceChanged(track.sourceFile)) {
      fail(trackFailure(k) + text(TextId::SourceChanged));
      return;
    }
  }
  for (const auto& [source, wav] : extraFiles_)
    if (wav == source && sourceChanged(source)) {
      fail(text(TextId::DecodingFailedTrack) + "1 (\"" + source + "\"): " + text(TextId::SourceChanged));
      return;
    }
  // The job folders the TOC file named before are no longer named once it is replaced.
  const WholeFile previous = readWholeFile(settings_.tocPath, kMostTocBytes);
  Message error;
  const std::optional<TocDisc> toc = tocDisc(disc_, settings_.gapless, extraFiles_, &error);
  if (!toc || !writeTocFile(settings_.tocPath, *toc, settings_.jobDirectory, &error)) {
    fail(strings_.text(error));
    return;
  }
  if (previous.ok()) removeReleasedJobFolders(previous.bytes);
  if (!settings_.imageBase.empty()) {
    imageStage(*toc);
    return;
  }
  if (!settings_.writeDisc) {
    ended();
    observer_.finished(true, 0);
    return;
  }
  writeStage();
}

// --- The write stage ---

void BurnJob::writeStage() {
  if (gate_->cancelled()) {
    cancelledBetweenStages();
    return;
  }
  if (!startWrite()) return;
  // The decoded files and the TOC file now belong to this write.
  disc_.setReburnReady(true);
  record();
}

int BurnJob::copies() const {
  if (settings_.simulate || !settings_.writeDisc || !settings_.imageBase.empty()) return 1;
  return std::clamp(settings_.copies, 1, 99);
}

bool BurnJob::startWrite() {
  stage_ = BurnStage::Writing;
  const int total = copies();
  if (total > 1)
    observer_.statusChanged(
        text(TextId::WritingStage),
        strings_.text(TextId::WritingCopy, {std::to_string(discsWritten_ + 1), std::to_string(total)}));
  else
    observer_.statusChanged(text(TextId::WritingStage), text(TextId::PleaseWait));
  // Every copy but the last opens the tray for the next blank disc.
  const bool eject = settings_.eject || discsWritten_ + 1 < total;
  CdrdaoWriteOptions options{settings_.writerId,  settings_.speed,  eject,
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
  if (!cancelRequested_ && exit.succeeded() && discsWritten_ + 1 < copies()) {
    ++discsWritten_;
    stage_ = BurnStage::NextBlank;
    const std::string done =
        strings_.text(TextId::CopyWritten, {std::to_string(discsWritten_), std::to_string(copies())});
    observer_.lineAdded(done);
    observer_.statusChanged(text(TextId::WritingStage), done);
    observer_.nextBlankNeeded(discsWritten_, copies());
    return;
  }
  if (exit.succeeded() && !cancelRequested_) ++discsWritten_;
  ended();
  if (cancelRequested_) {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::WriteCancelled));
  } else if (exit.succeeded()) {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::Finished));
  } else {
    observer_.statusChanged(text(TextId::EndStage), text(TextId::WritingFailed));
  }
  observer_.finished(exit.succeeded(), exit.crashed ? 1 : exit.exitCode);
}

void BurnJob::nextBlank(bool goOn) {
  if (stage_ != BurnStage::NextBlank) return;
  if (!goOn || cancelRequested_) {
    copiesStopped();
    return;
  }
  startWrite();
}

void BurnJob::copiesStopped() {
  ended();
  observer_.statusChanged(text(TextId::EndStage), strings_.text(TextId::CopiesStopped, {std::to_string(discsWritten_),
                                                                                        std::to_string(copies())}));
  observer_.finished(true, 0);
}

// --- The image stage ---

void BurnJob::imageStage(const TocDisc& toc) {
  stage_ = BurnStage::Imaging;
  observer_.statusChanged(text(TextId::ImageStage), text(TextId::PleaseWait));
  constexpr std::uint64_t megabyte = 1024 * 1024;
  // The window's gauge and times follow the megabytes written, as they follow a write's.
  const std::uint64_t total =
      std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(discFrames(disc_)) * 2352) / megabyte);
  observer_.writeStarted(static_cast<int>(std::max<std::uint64_t>(1, total / 40)));
  auto result = std::make_shared<ImageResult>();
  const std::shared_ptr<CancelGate> gate = gate_;
  QPointer<BurnJob> self(this);
  const std::string base = settings_.imageBase;
  const std::vector<NewFileSet::Replaceable> replaceable = plan_.replaceable;
  QThread* thread = QThread::create([result, toc, base, gate, self, replaceable] {
    std::uint64_t shown = 0;
    const auto progress = [&shown, self](std::uint64_t done, std::uint64_t all) {
      const std::uint64_t now = done / megabyte;
      if (now != shown || done == all) {
        shown = now;
        const WrittenMegabytes written{static_cast<int>(now),
                                       static_cast<int>(std::max<std::uint64_t>(1, all / megabyte))};
        QMetaObject::invokeMethod(
            self,
            [self, written] {
              if (self && !self->gate_->cancelled()) self->observer_.writeProgress(written);
            },
            Qt::QueuedConnection);
      }
      return true;
    };
    *result = writeDiscImage(toc, base, progress, gate.get(), replaceable);
  });
  workers_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread, result] {
    workers_.erase(thread);
    thread->deleteLater();
    // The outcome alone tells: a cancel either stopped the write (no image) or came once
    // the files were being put in place (the image is written).
    if (result->outcome == ImageWriteOutcome::Cancelled) {
      ended();
      observer_.cancelled();
      return;
    }
    if (result->outcome == ImageWriteOutcome::Failed) {
      fail(text(TextId::ImageFailed) + "\n" + strings_.text(result->error));
      return;
    }
    ended();
    if (cancelTooLate_) {
      observer_.lineAdded(text(TextId::CancelTooLate));
      observer_.cancelCameTooLate();
    }
    observer_.statusChanged(text(TextId::ImageStage), text(TextId::ImageWritten));
    for (const std::string& path : {result->files.bin, result->files.cue, result->files.toc}) observer_.lineAdded(path);
    observer_.finished(true, 0);
  });
  thread->start();
}

// --- Ends ---

void BurnJob::fail(const std::string& message) {
  ended();
  observer_.failed(message);
}

void BurnJob::cancelledBetweenStages() {
  record();
  ended();
  observer_.cancelled();
}

void BurnJob::ended() {
  stage_ = BurnStage::Ended;
  inhibitor_.reset();
}

void BurnJob::cancel() {
  if (cancelRequested_) return;
  cancelRequested_ = true;
  switch (stage_) {
    case BurnStage::Idle:
      // A start after this ends at once.
      gate_->cancel();
      return;
    case BurnStage::Checking:
    case BurnStage::Ended: return;
    case BurnStage::Decoding:
      gate_->cancel();
      stopWorkers_->store(true);
      for (const auto& decoder : decoders_) decoder->stop();
      // Nothing may be running at all (the stage is between two events): end it now.
      finishIfDone();
      return;
    case BurnStage::ReplayGain:
      gate_->cancel();
      runner_.stop();
      return;
    case BurnStage::Writing:
      gate_->cancel();
      runner_.terminate();
      return;
    case BurnStage::NextBlank:
      // The discs written so far are good; no more are made.
      gate_->cancel();
      copiesStopped();
      return;
    case BurnStage::Imaging:
      // The image's temporary files go with the stopped write; older files stay. Once they
      // are being put in place the cancel is too late.
      if (!gate_->cancel()) cancelTooLate_ = true;
      return;
  }
}

}  // namespace scorch
