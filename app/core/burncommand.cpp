#include "app/core/burncommand.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/core/burnsession.h"
#include "app/core/burnsettings.h"
#include "app/core/intake.h"
#include "app/core/listing.h"
#include "burn/model/discimage.h"
#include "burn/model/jobfolder.h"
#include "burn/model/writeprogress.h"
#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "platform/core/quitsignals.h"
#include "platform/model/paths.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace {

// Reports the checks and the burn on the console; the progress line is rewritten in place
// once a second.
class ConsoleBurnObserver final : public BurnObserver, public CheckObserver {
 public:
  ConsoleBurnObserver(std::ostream& errors, const StringTable& strings, BurnSession& session)
      : errors_(errors), strings_(strings), session_(session) {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }

  int exitCode = 1;
  // The signal that cancelled the burn (0: none); the exit status is 128 + its number.
  int cancelSignal = 0;

  void statusChanged(const std::string& stage, const std::string& step) override {
    endProgressLine();
    errors_ << stage << (step.empty() ? "" : " ") << step << '\n';
  }
  void lineAdded(const std::string& line) override {
    endProgressLine();
    errors_ << line << '\n';
  }
  void writeStarted(int estimateSeconds) override {
    count_ = WriteCount();
    count_.estimate = std::max(estimateSeconds, 1);
    elapsed_ = 0;
    timer_.start();
  }
  void writeProgress(const WrittenMegabytes& written) override { count_.written = written; }
  void failed(const std::string& message) override {
    endProgressLine();
    errors_ << message << '\n';
    exitCode = 1;
    QCoreApplication::exit(1);
  }
  void finished(bool succeeded, int code) override {
    if (timer_.isActive()) {
      timer_.stop();
      count_.ended = true;
      count_.succeeded = succeeded;
      showCount();
    }
    endProgressLine();
    exitCode = cancelSignal ? 128 + cancelSignal : code;
    QCoreApplication::exit(exitCode);
  }
  void cancelled() override {
    endProgressLine();
    errors_ << strings_.text(TextId::BurnCancelled) << '\n';
    exitCode = 128 + cancelSignal;
    QCoreApplication::exit(exitCode);
  }
  // The image was being put in place when the signal came: it is written, and the exit
  // status says so.
  void cancelCameTooLate() override { cancelSignal = 0; }

  // CheckObserver
  void checkingDisc() override { message(strings_.text(TextId::CheckingDisc)); }
  void refused(const std::vector<std::string>& reasons) override {
    endProgressLine();
    for (const std::string& reason : reasons) errors_ << reason << '\n';
    exitCode = 1;
    QCoreApplication::exit(1);
  }
  // A copy is written: the next blank disc is asked for, and a line on standard input
  // (Enter) goes on; the end of the input stops.
  void nextBlankNeeded(int written, int copies) override {
    if (timer_.isActive()) {
      timer_.stop();
      count_.ended = true;
      count_.succeeded = true;
      showCount();
    }
    message(strings_.text(TextId::NextBlankQuestion, {std::to_string(written), std::to_string(copies)}) + "\n" +
            strings_.text(TextId::NextBlankPrompt));
    if (takeLine()) return;
    input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input_.get(), &QSocketNotifier::activated, [this] {
      char bytes[256];
      const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (n > 0) pendingInput_.append(bytes, static_cast<std::size_t>(n));
      if (n <= 0) inputEnded_ = true;
      if (inputEnded_ || pendingInput_.find('\n') != std::string::npos) {
        input_->setEnabled(false);
        takeLine();
      }
    });
  }
  void confirmationNeeded(const std::string& question) override {
    // Nobody can answer here: the question is told, and the burn goes on.
    message(question);
    QTimer::singleShot(0, &timer_, [this] { session_.answer(true); });
  }
  void message(const std::string& text) {
    endProgressLine();
    errors_ << text << '\n' << std::flush;
  }

 private:
  void tick() {
    showCount();
    ++elapsed_;
  }
  // The answer to the next blank from the input read so far: a line goes on, the end of the
  // input stops. False while neither has come.
  bool takeLine() {
    const std::size_t end = pendingInput_.find('\n');
    if (end == std::string::npos && !inputEnded_) return false;
    const bool goOn = end != std::string::npos;
    if (goOn) pendingInput_.erase(0, end + 1);
    QTimer::singleShot(0, &timer_, [this, goOn] {
      input_.reset();
      session_.nextBlank(goOn);
    });
    return true;
  }
  void showCount() {
    count_.elapsedSeconds = elapsed_;
    const ProgressTick t = writeTick(count_);
    errors_ << '\r' << t.elapsed << " of " << t.estimated << " (" << t.percent << "%)";
    if (count_.written) errors_ << ", " << count_.written->written << " of " << count_.written->total << " MB";
    errors_ << "   " << std::flush;  // covers the rest of a longer line before it
    progressShown_ = true;
  }
  void endProgressLine() {
    if (progressShown_) errors_ << '\n';
    progressShown_ = false;
  }

  std::ostream& errors_;
  const StringTable& strings_;
  BurnSession& session_;
  QTimer timer_;
  std::unique_ptr<QSocketNotifier> input_;
  std::string pendingInput_;
  bool inputEnded_ = false;
  WriteCount count_;
  int elapsed_ = 0;
  bool progressShown_ = false;
};

}  // namespace

int runBurnCommand(BurnCommand command, const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors,
                   const std::string& imageFolder, int copies) {
  // SIGINT, SIGTERM and SIGHUP are answered from the start: before the burn begins (the
  // settings, the intake) they cancel it as soon as the event loop runs, and nothing of
  // the run is left.
  int earlySignal = 0;
  std::function<void(int)> onSignal = [&earlySignal](int signal) {
    if (!earlySignal) earlySignal = signal;
  };
  QuitSignals quitSignals([&onSignal](int signal) { onSignal(signal); });
  // Once the command has its outcome, a late signal changes nothing: the program ends with
  // the status that tells what happened.
  quitSignals.ignoreAfterwards();

  Disc disc;
  StringTable strings;
  SettingsModel settings(systemTempFolder());
  const SettingsLoadResult loaded = settings.load(settingsFilePath(programFolder()));
  // Without a window nobody is asked whether the defaults will do: a disc written with
  // settings other than the user's is lost, so any fault in the file stops the command.
  if (loaded.message) {
    errors << strings.text(*loaded.message) << '\n';
    return 1;
  }

  // Messages in the language the window speaks.
  strings.loadLanguageFile(languageFolder(), settings.values().language);
  StreamMessages messages(errors, &strings);
  Intake intake(disc, strings, messages);
  intake.setDecoderTemplates(&settings.values().decoders);
  intake.setRenamesWebPages(false);  // only a drop on the window renames web pages
  // The TOC file names the files it plays by absolute paths, wherever it is read from.
  intake.drop(absolutePaths(paths));
  if (disc.trackCount() == 0) {
    errors << strings.text(TextId::NoFilesForDisc) << '\n';
    return 1;
  }

  BurnSettings b = burnSettingsFor(settings);
  b.writeDisc = command == BurnCommand::Burn || command == BurnCommand::Simulate;
  b.simulate = command == BurnCommand::Simulate;
  b.copies = command == BurnCommand::Burn ? copies : 1;
  ImageFiles image;
  if (command == BurnCommand::Image) {
    // The checks tell a folder that is not there or cannot be written; nobody can be
    // asked here, so files of the image's names stay as they are.
    b.imageBase = withTrailingSlash(absolutePaths({imageFolder}).front()) +
                  imageBaseName(disc.artist(), disc.title(), strings.text(TextId::ImageUnnamed));
    image = imageFiles(b.imageBase);
  }
  // A job folder of this run's own, removed at the end; --toc keeps it, as its TOC file
  // names the files in it.
  JobFolder folder;
  removeStaleJobFolders(settings.values().tempFolder);
  std::string why;
  if (!folder.create(settings.values().tempFolder, &why)) {
    errors << strings.text(TextId::JobFolderFailed) << ' ' << why << '\n';
    return 1;
  }
  b.jobDirectory = folder.path();

  int rc = 1;
  {
    ToolRunner runner;
    BurnSession session(strings, runner, &disc);
    ConsoleBurnObserver observer(errors, strings, session);
    // Before the write a signal cancels the burn: the check stops, every tool ends, the
    // files begun go, and the exit status is 128 + the signal's number. A write is never
    // broken off by one signal, which would leave an unusable disc: the first is answered
    // with what will happen, a second stops cdrdao in order (SIGTERM) and waits for it.
    bool warnedDuringWrite = false;
    bool started = false;
    onSignal = [&](int signal) {
      if (!started) {
        if (!earlySignal) earlySignal = signal;
        return;
      }
      switch (session.stage()) {
        case BurnStage::Idle:
        case BurnStage::Checking:
        case BurnStage::Decoding:
        case BurnStage::ReplayGain:
        case BurnStage::NextBlank:
        case BurnStage::Imaging:
          if (!observer.cancelSignal) observer.cancelSignal = signal;
          session.cancel();
          return;
        case BurnStage::Writing:
          if (!warnedDuringWrite) {
            warnedDuringWrite = true;
            observer.message(strings.text(TextId::QuitAfterWrite) + " " + strings.text(TextId::SignalAgainStopsWrite));
            return;
          }
          if (session.job() && session.job()->cancelRequested()) return;
          observer.cancelSignal = signal;
          observer.message(strings.text(TextId::StoppingWrite));
          session.cancel();
          return;
        case BurnStage::Ended: return;
      }
    };
    QTimer::singleShot(0, &runner, [&] {
      started = true;
      // A signal that came while the settings and the files were read cancels here.
      if (earlySignal) {
        observer.cancelSignal = earlySignal;
        observer.cancelled();
        return;
      }
      session.start(planBurn(disc, b), observer, observer);
    });
    rc = QCoreApplication::exec();
    // A tool the end of the event loop left running ends with the run.
    session.abandon();
    onSignal = [](int) {};
  }
  errors.flush();
  if (command == BurnCommand::Image && rc == 0) {
    folder.remove();
    out << image.bin << '\n' << image.cue << '\n' << image.toc << '\n';
  } else if (command == BurnCommand::Toc && rc == 0) {
    // Kept while the TOC file names it; a later burn that writes another takes it away.
    folder.keep(b.tocPath);
    out << b.tocPath << '\n';
    errors << strings.text(TextId::JobFolderKept) << " \"" << b.jobDirectory << "\"\n";
  } else {
    folder.remove();
  }
  return rc;
}

}  // namespace scorch
