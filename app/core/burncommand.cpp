#include "app/core/burncommand.h"

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "app/core/burncheck.h"
#include "app/core/burnsettings.h"
#include "app/core/intake.h"
#include "app/core/listing.h"
#include "burn/core/preflight.h"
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

// Reports the burn on the console; the progress line is rewritten in place once a second.
class ConsoleBurnObserver final : public BurnObserver {
 public:
  ConsoleBurnObserver(std::ostream& errors, const StringTable& strings) : errors_(errors), strings_(strings) {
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
  void message(const std::string& text) {
    endProgressLine();
    errors_ << text << '\n' << std::flush;
  }

 private:
  void tick() {
    showCount();
    ++elapsed_;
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
  QTimer timer_;
  WriteCount count_;
  int elapsed_ = 0;
  bool progressShown_ = false;
};

}  // namespace

int runBurnCommand(BurnCommand command, const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors,
                   const std::string& imageFolder) {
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
  std::vector<std::string> absolute;
  for (const std::string& path : paths) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
    absolute.push_back(ec ? path : full.lexically_normal().string());
  }
  intake.drop(absolute);
  if (disc.trackCount() == 0) {
    errors << strings.text(TextId::NoFilesForDisc) << '\n';
    return 1;
  }

  BurnSettings b = burnSettingsFor(settings);
  b.writeDisc = command == BurnCommand::Burn || command == BurnCommand::Simulate;
  b.simulate = command == BurnCommand::Simulate;
  ImageFiles image;
  if (command == BurnCommand::Image) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(imageFolder), ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      errors << strings.text(TextId::ImageFolderMissing) << " \"" << imageFolder << "\"\n";
      return 1;
    }
    b.imageBase = withTrailingSlash(folder.lexically_normal().string()) +
                  imageBaseName(disc.artist(), disc.title(), strings.text(TextId::ImageUnnamed));
    image = imageFiles(b.imageBase);
    // Nobody can be asked here: files of those names stay as they are.
    std::string existing;
    for (const std::string& file : {image.bin, image.cue, image.toc})
      if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) existing += "\n\"" + file + "\"";
    if (!existing.empty()) {
      errors << strings.text(TextId::ImageFilesKept) << existing << '\n';
      return 1;
    }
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
  // Every check comes before the first decoder: a list that cannot be written costs no
  // decoding. The blank disc is measured only when everything else is in order.
  BurnCheck check = checkBurnWithDisc(disc, b, strings);
  if (!check.refusals.empty()) {
    for (const std::string& refusal : check.refusals) errors << refusal << '\n';
    return 1;
  }
  // Nobody can answer here: the question is told, and the burn goes on.
  if (!check.question.empty()) errors << check.question << '\n';

  int rc = 1;
  {
    ToolRunner runner;
    ConsoleBurnObserver observer(errors, strings);
    BurnJob job(disc, strings, runner, b, observer);
    // SIGINT, SIGTERM and SIGHUP before the write cancel the burn: every tool ends, the
    // files begun go, and the exit status is 128 + the signal's number. A write is never
    // broken off by one signal, which would leave an unusable disc: the first is answered
    // with what will happen, a second stops cdrdao in order (SIGTERM) and waits for it.
    bool warnedDuringWrite = false;
    QuitSignals quitSignals([&](int signal) {
      switch (job.stage()) {
        case BurnStage::Idle:
          observer.cancelSignal = signal;
          QCoreApplication::exit(128 + signal);
          return;
        case BurnStage::Decoding:
        case BurnStage::ReplayGain:
        case BurnStage::Imaging:
          if (!observer.cancelSignal) observer.cancelSignal = signal;
          job.cancel();
          return;
        case BurnStage::Writing:
          if (!warnedDuringWrite) {
            warnedDuringWrite = true;
            observer.message(strings.text(TextId::QuitAfterWrite) + " " + strings.text(TextId::SignalAgainStopsWrite));
            return;
          }
          if (job.cancelRequested()) return;
          observer.cancelSignal = signal;
          observer.message(strings.text(TextId::StoppingWrite));
          job.cancel();
          return;
        case BurnStage::Ended: return;
      }
    });
    QTimer::singleShot(0, &job, [&job] { job.start(); });
    rc = QCoreApplication::exec();
  }
  errors.flush();
  if (command == BurnCommand::Image && rc == 0) {
    folder.remove();
    out << image.bin << '\n' << image.cue << '\n' << image.toc << '\n';
  } else if (command == BurnCommand::Toc && rc == 0) {
    folder.keep();
    out << b.tocPath << '\n';
    errors << strings.text(TextId::JobFolderKept) << " \"" << b.jobDirectory << "\"\n";
  } else {
    folder.remove();
  }
  return rc;
}

}  // namespace scorch
