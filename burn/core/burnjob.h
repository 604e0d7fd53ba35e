// A burn of one plan (burnplan.h), from the first decoder to the end of the write, without
// any window. It runs in stages, each of which looks at one cancel gate (CancelGate):
//
//   decode   every source file the plan still needs as CD audio — each track's own and a
//            hidden first track's file alike — by its decoder program, made CD audio
//            (44.1 kHz, 16-bit, stereo) on a worker thread, several side by side;
//   gain     wavegain over the decoded files, when ReplayGain is chosen;
//   TOC      the TOC file, once the sources used where they are are seen unchanged;
//   write    `cdrdao write` (or simulate), or the disc image instead.
//
// The job works on the plan's own copy of the list, so nothing the window does meanwhile
// reaches the disc. What it learns for the next burn (the decoded files, how far decoding
// got, whether the write can be repeated) it records on the list it was planned from, while
// that still holds the plan's tracks.
//
// The job reports to an observer; the progress window and the command line are two such
// observers of the same job.
#pragma once

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "burn/core/burnplan.h"
#include "burn/core/sourcelength.h"
#include "burn/model/cancelgate.h"
#include "burn/model/replaygaincommand.h"
#include "burn/model/tocfile.h"
#include "burn/model/writeprogress.h"
#include "disc/model/disc.h"
#include "runner/core/toolrunner.h"
#include "settings/model/settings.h"
#include "texts/model/message.h"
#include "texts/model/textid.h"

class QThread;

namespace scorch {

class SleepInhibitor;
class StringTable;
struct ConversionResult;
struct TocDisc;

// Where a burn stands.
enum class BurnStage {
  Idle,        // not started
  Checking,    // the plan is being checked (the disc in the writer measured); no job yet
  Decoding,    // decoders and conversions
  ReplayGain,  // wavegain over the decoded files
  Writing,     // cdrdao runs
  NextBlank,   // a copy is written and the next blank disc is asked for; nothing runs
  Imaging,     // the disc image is written
  Ended,       // finished, failed or cancelled: nothing of the burn runs any more
};

class BurnObserver {
 public:
  virtual ~BurnObserver() = default;
  // The two status texts: the stage and the step within it.
  virtual void statusChanged(const std::string& /*stage*/, const std::string& /*step*/) {}
  // A line for the log: the end of a track's decoding, a line cdrdao printed.
  virtual void lineAdded(const std::string& /*line*/) {}
  // cdrdao reported its writing speed: the time the write should take, in seconds.
  virtual void writeStarted(int /*estimateSeconds*/) {}
  // cdrdao reported how much it has written, as it happens.
  virtual void writeProgress(const WrittenMegabytes& /*written*/) {}
  // Disc `written` of `copies` is written and the tray open: the next blank disc is wanted.
  // The answer comes through BurnJob::nextBlank(); nothing runs meanwhile.
  virtual void nextBlankNeeded(int /*written*/, int /*copies*/) {}
  // The chain stopped before the write ended: what went wrong, in words for the user.
  virtual void failed(const std::string& /*message*/) {}
  // A cancel came while the disc image was being put in place: too late, the image is
  // written (finished() follows).
  virtual void cancelCameTooLate() {}
  // The TOC file is written (and, when the job writes the disc, cdrdao has ended:
  // `succeeded` and cdrdao's `exitCode` tell whether it wrote the disc; with copies, the
  // last one, or the one the user stopped after).
  virtual void finished(bool /*succeeded*/, int /*exitCode*/) {}
  // The burn was cancelled before the write: every tool of it has ended and the files it
  // had begun are removed.
  virtual void cancelled() {}
};

class BurnJob final : public QObject {
  Q_OBJECT

 public:
  // Burns `plan`; what it learns for the next burn goes to `record` (the list the plan was
  // made from) while that still holds the plan's tracks.
  BurnJob(BurnPlan plan, const StringTable& strings, ToolRunner& runner, BurnObserver& observer, Disc* record,
          QObject* parent = nullptr);
  // Plans `disc` with `settings` now and burns that, recording on `disc`.
  BurnJob(Disc& disc, const StringTable& strings, ToolRunner& runner, BurnSettings settings, BurnObserver& observer,
          QObject* parent = nullptr);
  ~BurnJob() override;

  // Starts the burn; everything after this arrives as events.
  void start();
  // A tool or a conversion is running.
  bool isBusy() const;
  BurnStage stage() const { return stage_; }
  const BurnPlan& plan() const { return plan_; }

  // Stops the burn. While decoding or ReplayGain runs: every decoder and wavegain is
  // stopped, the conversions end, the files begun are removed (all decoded files after
  // ReplayGain, which may have changed some of them), then the observer hears cancelled().
  // While cdrdao writes: it is asked to stop (SIGTERM), which it does in order; its lines
  // and its end come as usual, and the end is reported as a cancelled write. The disc is
  // unusable then: the caller asks the user first. While the disc image is written: the
  // write stops and its files go, unless they are being put in place already, when the
  // cancel comes too late and the image is written.
  void cancel();
  // Whether cancel() was called for this burn.
  bool cancelRequested() const { return cancelRequested_; }
  // The answer to nextBlankNeeded(): a blank disc is in the writer (true), and the next
  // copy is written from the same files; or no more copies (false), and the burn ends as
  // finished with the discs written so far. A cancel ends it the same way.
  void nextBlank(bool goOn);
  // How many discs this burn writes, and how many it has written.
  int copies() const;
  int discsWritten() const { return discsWritten_; }

  // The TOC file's content for the disc as it is decoded now (texts UTF-8); `extraFiles`
  // holds the decoded files of sources that are no track's own (a hidden track's file).
  // nullopt, with `error`, when a decoded file is missing or too short for the sheet.
  static std::optional<TocDisc> tocDisc(const Disc& disc, bool gapless,
                                        const std::map<std::string, std::string>& extraFiles = {},
                                        Message* error = nullptr);

 private:
  // One source file the decode stage makes CD audio of: a track's own (with the tracks
  // that share it, the tracks of one image), or a file that only lies in a pregap.
  struct Unit {
    std::string source;
    std::vector<int> tracks;  // the tracks it serves, in order; empty for a pregap's file
    std::string target;       // where its CD audio goes in the job folder
    std::string command;      // its decoder's command line, for messages
    SourceLength expected;
    bool started = false;
  };

  // The stages.
  void decodeStage();
  void gainStage();
  void tocStage();
  void writeStage();
  void imageStage(const TocDisc& toc);

  // The decode stage.
  void planUnits();
  void startUnits();
  void startUnit(std::size_t unit);
  void decoderEnded(std::size_t unit, const ToolExit& exit, const std::vector<std::string>& lines);
  // Makes the unit's file CD audio on a worker thread; `rawSource`: the source is raw CD
  // audio (a disc image), wrapped into a WAV file.
  void makeCdAudio(std::size_t unit, std::string source, bool rawSource = false);
  // A unit's CD audio is ready (`wasRunning`: it held a decoder slot until now).
  void unitDone(std::size_t unit, const std::string& wav, bool wasRunning);
  void unitFailed(std::size_t unit, const std::string& message, bool wasRunning);
  void reportFinishedTracks();
  void finishIfDone();
  void decodingCancelled();

  void reportGainSources();
  void replayGainEnded(const ToolExit& exit);
  bool startWrite();
  void writeLine(const std::string& line);
  void writeEnded(const ToolExit& exit);
  // The copies end after `discsWritten_` discs: the user wants no more.
  void copiesStopped();
  void fail(const std::string& message);
  // A cancel that took hold between two stages: the files are whole and stay.
  void cancelledBetweenStages();
  // Nothing of the burn runs any more: the stage is Ended and sleep is allowed again.
  void ended();
  // Copies what this burn learned into the list it was planned from (see the constructor).
  void record();
  std::string text(TextId id) const;
  std::string jobWavPath(int position, const std::string& source) const;
  std::string pregapWavPath(std::size_t index, const std::string& source) const;
  // "Decoding failed: track N ("source"): "
  std::string unitFailure(std::size_t unit) const;
  std::string trackFailure(int index) const;
  // The source is not the file it was when the burn was checked.
  bool sourceChanged(const std::string& source) const;
  // What is wrong with the length of a unit's decoded file; nothing when it fits.
  std::optional<std::string> lengthProblem(std::size_t unit, const ConversionResult& result) const;

  BurnPlan plan_;
  const StringTable& strings_;
  ToolRunner& runner_;
  BurnObserver& observer_;
  Disc* record_ = nullptr;
  // The plan's list, on which this burn notes the decoded files as they come.
  std::unique_ptr<Disc> ownDisc_;
  Disc& disc_;
  const BurnSettings& settings_;

  // The decode stage: the units in order (the tracks' own first, then the pregaps' files),
  // one runner per decoder slot, the file each track plays once it is done, the next unit
  // to start, the units running, the first failure (by list order).
  std::vector<Unit> units_;
  std::vector<std::unique_ptr<ToolRunner>> decoders_;
  std::vector<bool> trackDone_;
  std::vector<std::string> decodedFiles_;
  std::size_t nextUnit_ = 0;
  int inFlight_ = 0;
  std::optional<std::pair<std::size_t, std::string>> failure_;
  bool decodeFinished_ = false;
  // The files decoded of sources that are no track's own: source -> decoded file.
  std::map<std::string, std::string> extraFiles_;
  // The lines of the ReplayGain tool that the log showed.
  std::vector<std::string> gainLines_;
  // The conversions and the image writing running on worker threads.
  std::set<QThread*> workers_;
  std::shared_ptr<CancelGate> gate_ = std::make_shared<CancelGate>();
  // Stops the loudness measurements the workers make after a conversion.
  std::shared_ptr<std::atomic<bool>> stopWorkers_ = std::make_shared<std::atomic<bool>>(false);
  BurnStage stage_ = BurnStage::Idle;
  int discsWritten_ = 0;
  bool cancelRequested_ = false;
  bool cancelTooLate_ = false;
  // Sleep and shutdown are held off from the start of the burn to its end.
  std::unique_ptr<SleepInhibitor> inhibitor_;
};

}  // namespace scorch
