// A burn from the button press to the end of the write, without any window: every track
// decoded into the job folder by its decoder program, one after the other, each made CD
// audio (44.1 kHz, 16-bit, stereo), then the TOC file, then `cdrdao write`. A list written
// before and unchanged since is written again at once from the files of that write.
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

#include "burn/core/sourcelength.h"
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

// What one burn does, taken from the settings as the burn starts (burnSettingsFor).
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
};

// Whether the next burn decodes every track afresh rather than only those not yet decoded:
// with ReplayGain (which changes the files in place, so they cannot be gained again), and
// when the decoded files carry another ReplayGain choice.
bool decodesAfresh(const Disc& disc, const BurnSettings& settings);

// Where a burn stands.
enum class BurnStage {
  Idle,        // not started
  Decoding,    // decoders and conversions
  ReplayGain,  // wavegain over the decoded files
  Writing,     // cdrdao runs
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
  // The chain stopped before the write ended: what went wrong, in words for the user.
  virtual void failed(const std::string& /*message*/) {}
  // The TOC file is written (and, when the job writes the disc, cdrdao has ended:
  // `succeeded` and cdrdao's `exitCode` tell whether it wrote the disc).
  virtual void finished(bool /*succeeded*/, int /*exitCode*/) {}
  // The burn was cancelled before the write: every tool of it has ended and the files it
  // had begun are removed.
  virtual void cancelled() {}
};

class BurnJob final : public QObject {
  Q_OBJECT

 public:
  BurnJob(Disc& disc, const StringTable& strings, ToolRunner& runner, BurnSettings settings, BurnObserver& observer,
          QObject* parent = nullptr);
  ~BurnJob() override;

  // Starts the burn; everything after this arrives as events.
  void start();
  // A tool or a conversion is running.
  bool isBusy() const;
  BurnStage stage() const { return stage_; }

  // Stops the burn. While decoding or ReplayGain runs: every decoder and wavegain is
  // stopped, the conversions end, the files begun are removed (all decoded files after
  // ReplayGain, which may have changed some of them), then the observer hears cancelled().
  // While cdrdao writes: it is asked to stop (SIGTERM), which it does in order; its lines
  // and its end come as usual, and the end is reported as a cancelled write. The disc is
  // unusable then: the caller asks the user first.
  void cancel();
  // Whether cancel() was called for this burn.
  bool cancelRequested() const { return cancelling_; }

  // The TOC file's content for the disc as it is decoded now (texts UTF-8); `extraFiles`
  // holds the decoded files of sources that are no track's own (a hidden track's file).
  // nullopt, with `error`, when a decoded file is missing or too short for the sheet.
  static std::optional<TocDisc> tocDisc(const Disc& disc, bool gapless,
                                        const std::map<std::string, std::string>& extraFiles = {},
                                        Message* error = nullptr);

 private:
  enum class TrackState { Waiting, Running, SharesPrevious, Done, Failed };

  void startTracks();
  void startTrack(int index);
  void decoderEnded(int index, const std::string& wav, const ToolExit& exit, const std::vector<std::string>& lines);
  // Makes the track's file CD audio on a worker thread; `rawSource`: the source is raw
  // CD audio (a disc image), wrapped into a WAV file.
  void makeCdAudio(int index, std::string source, std::string target, bool rawSource = false);
  // A track's file is ready (`wasRunning`: it held a decoder slot until now).
  void trackDecoded(int index, const std::string& wav, bool wasRunning);
  void trackFailed(int index, const std::string& message, bool wasRunning);
  void reportFinishedTracks();
  void finishIfDone();
  // Every track is decoded: ReplayGain when chosen, then the TOC file and the write.
  void decodingEnded();
  // Files that only lie in a track's pregap (a hidden track in a file of its own) are
  // decoded after the tracks, one after the other.
  void decodeExtraFile(std::size_t index);
  void convertExtraFile(std::size_t index, const std::string& source, const std::string& target);
  void gainOrWrite();
  void startReplayGain();
  void replayGainEnded(const ToolExit& exit);
  void writeTocAndBurn();
  // The disc image from the TOC's disc, written on a worker thread.
  void writeImage(const TocDisc& toc);
  // Starts cdrdao on the TOC file; false (and the failure reported) when it cannot start.
  bool startWrite();
  void writeLine(const std::string& line);
  void writeEnded(const ToolExit& exit);
  void fail(const std::string& message);
  // The decoding stage has stopped after a cancel: the files begun go, the observer hears.
  void decodingCancelled();
  // Nothing of the burn runs any more: the stage is Ended and sleep is allowed again.
  void ended();
  std::string text(TextId id) const;
  std::string jobWavPath(int position, const std::string& source) const;
  // "Decoding failed: track N ("source"): "
  std::string trackFailure(int index) const;
  // What is wrong with the length of a track's decoded file; nothing when it fits.
  std::optional<std::string> lengthProblem(int index, const ConversionResult& result) const;

  Disc& disc_;
  const StringTable& strings_;
  ToolRunner& runner_;
  BurnSettings settings_;
  BurnObserver& observer_;
  // Tracks that play the same file as the track before them share its decoded file.
  std::vector<bool> sharesPrevious_;
  // The decoding stage: one runner per decoder slot, where each track stands, the file each
  // finished track plays, the next track to start, the slots in use, the first failure.
  std::vector<std::unique_ptr<ToolRunner>> decoders_;
  std::vector<TrackState> state_;
  std::vector<std::string> decodedFiles_;
  // Per track: its source's length as its header tells it, and its decoder's command line.
  std::vector<SourceLength> expected_;
  std::vector<std::string> commands_;
  int nextTrack_ = 0;
  int inFlight_ = 0;
  std::optional<std::pair<int, std::string>> failure_;
  bool finished_ = false;
  // The lines of the ReplayGain tool that the log showed.
  std::vector<std::string> gainLines_;
  // The conversions running on worker threads, and the flag that stops them.
  std::set<QThread*> conversions_;
  std::shared_ptr<std::atomic<bool>> stopConversions_ = std::make_shared<std::atomic<bool>>(false);
  BurnStage stage_ = BurnStage::Idle;
  bool cancelling_ = false;
  // Sleep and shutdown are held off from the start of the burn to its end.
  std::unique_ptr<SleepInhibitor> inhibitor_;
  // The files decoded by decodeExtraFile: source -> decoded file.
  std::vector<std::string> extraSources_;
  std::vector<std::optional<Decoder>> extraDecoders_;  // each extra source's decoder
  std::map<std::string, std::string> extraFiles_;
};

}  // namespace scorch
