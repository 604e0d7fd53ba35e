#include "app/core/burncommand.h"

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "app/core/intake.h"
#include "app/core/listing.h"
#include "disc/model/timetext.h"
#include "app/core/burnsettings.h"
#include "burn/core/preflight.h"
#include "burn/model/writeprogress.h"
#include "platform/core/folders.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace {

// Reports the burn on the console; the progress line is rewritten in place once a second.
class ConsoleBurnObserver final : public BurnObserver {
 public:
  ConsoleBurnObserver(std::ostream& errors) : errors_(errors) {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }

  int exitCode = 1;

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
    exitCode = code;
    QCoreApplication::exit(code);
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
  QTimer timer_;
  WriteCount count_;
  int elapsed_ = 0;
  bool progressShown_ = false;
};

}  // namespace

int runBurnCommand(BurnCommand command, const std::vector<std::string>& paths, std::ostream& out,
                   std::ostream& errors) {
  Disc disc;
  StringTable strings;
  SettingsModel settings(systemTempFolder());
  const SettingsLoadResult loaded = settings.load(settingsFilePath(programFolder()));
  // Without a window nobody is asked whether the defaults will do: a disc written with
  // settings other than the user's is lost, so any fault in the file stops the command.
  if (!loaded.message.empty()) {
    errors << loaded.message << '\n';
    return 1;
  }

  StreamMessages messages(errors, &strings);
  Intake intake(disc, strings, messages);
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
    errors << "None of the files given can be written to a disc.\n";
    return 1;
  }

  BurnSettings b = burnSettingsFor(settings);
  b.writeDisc = command != BurnCommand::Toc;
  b.simulate = command == BurnCommand::Simulate;
  if (b.writeDisc && b.writerId.empty()) {
    errors << "No writer is chosen: choose one in the settings of the Scorch window first.\n";
    return 1;
  }
  if (const std::optional<std::string> problem = notEnoughRoom(disc, b, strings)) {
    errors << *problem << '\n';
    return 1;
  }
  if (b.writeDisc && longerThanCd(disc))
    errors << "The list plays " << secsToTime(disc.seconds())
           << ", longer than 80 minutes: it may not fit on the disc.\n";

  ToolRunner runner;
  ConsoleBurnObserver observer(errors);
  BurnJob job(disc, strings, runner, b, observer);
  QTimer::singleShot(0, &job, [&job] { job.start(); });
  const int rc = QCoreApplication::exec();
  errors.flush();
  if (command == BurnCommand::Toc && rc == 0) out << b.tocPath << '\n';
  return rc;
}

}  // namespace scorch
