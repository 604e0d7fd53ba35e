#include "app/gui/program.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "app/gui/aboutdialog.h"
#include "app/gui/mainwindow.h"
#include "app/gui/translations.h"
#include "burn/core/preflight.h"
#include "burn/gui/progresswindow.h"
#include "burn/model/discimage.h"
#include "cueeditor/gui/cueeditor.h"
#include "disc/model/timetext.h"
#include "drive/gui/discinfodialog.h"
#include "drive/gui/erasedialog.h"
#include "drive/gui/unlockreport.h"
#include "drive/model/writerscan.h"
#include "extras/gui/extrastools.h"
#include "platform/core/folders.h"
#include "platform/core/quitsignals.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/waitwindow.h"
#include "platform/model/paths.h"
#include "settings/gui/settingsdialog.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
const QString kTitle = QStringLiteral("Scorch");
}  // namespace

ScorchProgram::ScorchProgram(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  // A quit signal is answered from the start: the start-up may already show a message.
  quitSignals_ = std::make_unique<QuitSignals>([this](int) { quit(); });
  translations_ = std::make_unique<Translations>(core_.strings());
  const StringTable& texts = core_.strings();
  SettingsModel& settings = core_.settings();
  mainWindow_ = std::make_unique<MainWindow>(core_);
  settingsDialog_ = std::make_unique<SettingsDialog>(texts, settings, mainWindow_.get());
  eraseDialog_ = std::make_unique<EraseDialog>(texts, settings, mainWindow_.get());
  cueEditor_ = std::make_unique<CueEditorWindow>(texts, settings);
  aboutDialog_ = std::make_unique<AboutDialog>(texts, mainWindow_.get());
  // The About window's creation is the moment the settings are read.
  loadSettings();
  discInfoDialog_ = std::make_unique<DiscInfoDialog>(texts, mainWindow_.get());
  progressWindow_ = std::make_unique<ProgressWindow>(texts, mainWindow_.get());
  waitWindow_ =
      std::make_unique<WaitWindow>([&texts] { return qs(texts.text(TextId::ProcessingFiles)); }, mainWindow_.get());
  unlockReport_ = std::make_unique<UnlockReport>(texts, mainWindow_.get());
  mainWindow_->addOnTopWindow(cueEditor_.get());
  mainWindow_->addOnTopWindow(progressWindow_.get());
  wire();
  if (quitRequested_) return;
  // Files named on the command line (a file manager's "Open with") come in as one drop.
  // Settings that could not be read or converted were reported and have their defaults,
  // which is no reason to leave the files out.
  // They are taken by their full paths, which the TOC file names wherever it is read from.
  const std::vector<std::string> paths = pathsFromCommandLine(arguments_);
  if (!paths.empty()) core_.drop(absolutePaths(paths));
}

ScorchProgram::~ScorchProgram() {
  quitSignals_.reset();
  // A tool still running must not report to windows that are going.
  core_.abandonJobs();
  waitWindow_.reset();
  progressWindow_.reset();
  discInfoDialog_.reset();
  // The About window's destruction is the moment the settings are saved.
  saveSettings();
  aboutDialog_.reset();
  cueEditor_.reset();
  eraseDialog_.reset();
  settingsDialog_.reset();
  unlockReport_.reset();
  mainWindow_.reset();
  translations_.reset();
  // The core goes last and takes the job folder with it.
}

void ScorchProgram::wire() {
  MainWindow* main = mainWindow_.get();
  main->setCloseGuard(this);
  eraseDialog_->setCloseGuard(this);
  progressWindow_->setCloseGuard(this);

  QObject::connect(main, &MainWindow::shown, main, [this] { mainWindowShown(); });
  QObject::connect(main, &MainWindow::closed, main, [this] {
    noteEditorAtShutdown();
    // A plan being checked stops with the program, and the progress window that shows it
    // goes first (it would refuse to close while disk-info runs, and so hold the quit up).
    if (core_.burnActive() && core_.burnStage() != BurnStage::Writing) core_.cancelBurn();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != mainWindow_.get() && w->isVisible()) w->hide();
    QApplication::quit();
  });
  QObject::connect(main, &MainWindow::burnRequested, main, [this] { startBurn(); });
  QObject::connect(main, &MainWindow::settingsRequested, main, [this] { openSettings(); });
  QObject::connect(main, &MainWindow::aboutRequested, main, [this] { aboutDialog_->exec(); });
  QObject::connect(main, &MainWindow::editorToggleRequested, main,
                   [this] { cueEditor_->setVisible(!cueEditor_->isVisible()); });
  QObject::connect(main, &MainWindow::crlfCopiesRequested, main,
                   [this] { ExtrasTools::makeCrLfCopies(mainWindow_.get(), *waitWindow_, core_.strings()); });
  QObject::connect(main, &MainWindow::flacCueSheetRequested, main,
                   [this] { ExtrasTools::makeFlacSetCueSheet(mainWindow_.get(), core_.strings()); });

  // The drive commands: each reports to its dialog.
  QObject::connect(main, &MainWindow::discInfoRequested, main, [this] {
    discInfoDialog_->beginReport();
    core_.discInfo(*discInfoDialog_);
  });
  QObject::connect(discInfoDialog_.get(), &DiscInfoDialog::capacityReported, main,
                   [this](std::optional<int> seconds) { mainWindow_->setDiscCapacity(seconds); });
  QObject::connect(main, &MainWindow::eraseRequested, main, [this] { eraseDialog_->open(); });
  QObject::connect(eraseDialog_.get(), &EraseDialog::eraseRequested, eraseDialog_.get(),
                   [this] { core_.erase(*eraseDialog_); });
  QObject::connect(main, &MainWindow::unlockRequested, main, [this] { core_.unlock(*unlockReport_); });

  // A language chosen changes the open windows at once (the settings dialog it was chosen
  // in among them); the others follow the next time they are shown.
  QObject::connect(settingsDialog_.get(), &SettingsDialog::languageChosen, settingsDialog_.get(), [this] {
    loadLanguage();
    mainWindow_->applyTexts();
    settingsDialog_->applyTexts();
    cueEditor_->applyTexts();
  });

  QObject::connect(progressWindow_.get(), &ProgressWindow::closed, progressWindow_.get(), [this] {
    mainWindow_->show();
    if (editorHiddenByBurn_) cueEditor_->show();
    editorHiddenByBurn_ = false;
  });
  QObject::connect(progressWindow_.get(), &ProgressWindow::cancelRequested, progressWindow_.get(),
                   [this] { cancelBurn(); });
  // A quit asked for during the write is carried out once the write has ended.
  QObject::connect(progressWindow_.get(), &ProgressWindow::burnEnded, progressWindow_.get(), [this] {
    if (!quitAfterWrite_) return;
    QTimer::singleShot(0, mainWindow_.get(), [this] {
      quitAfterWrite_ = false;
      quit();
    });
  });
  QObject::connect(&core_, &ProgramCore::longOperationBegan, waitWindow_.get(), [this] { waitWindow_->begin(); });
  QObject::connect(&core_, &ProgramCore::longOperationEnded, waitWindow_.get(), [this] { waitWindow_->end(); });
}

void ScorchProgram::loadLanguage() {
  core_.loadLanguage();
  translations_->use(QString::fromStdString(core_.settings().values().language));
}

void ScorchProgram::mainWindowShown() {
  loadLanguage();
  mainWindow_->applyTexts();
  cueEditor_->applyTexts();
  // Asked once the window has appeared, so the user sees what the question is about.
  QTimer::singleShot(0, mainWindow_.get(), [this] {
    if (!core_.settings().values().writer.empty() || !mainWindow_->isVisible()) return;
    askForWriter();
  });
}

void ScorchProgram::askForWriter() {
  // An image chosen in this session needs no writer.
  if (core_.writeTarget() == WriteTarget::Image) return;
  if (core_.writerList().empty()) {
    const WriterScan scan = scanForWriters();
    if (scan.entries.empty()) {
      // Nothing to choose from: the disc can still be made, as an image to burn elsewhere.
      if (Dialogs::question(mainWindow_.get(), kTitle, qs(core_.strings().text(TextId::NoWriterOfferImage)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
        core_.setWriteTarget(WriteTarget::Image);
        return;
      }
      warnNoWriter(scan);
      showSettingsDialog();
      return;
    }
  }
  // There is no SCSI layer to choose here; the choice stays as the settings gave it.
  Dialogs::information(mainWindow_.get(), kTitle, qs(core_.strings().text(TextId::SelectWriterFirst)));
  showSettingsDialog();
}

void ScorchProgram::openSettings() {
  if (core_.writerList().empty()) {
    const WriterScan scan = scanForWriters();
    if (scan.entries.empty()) warnNoWriter(scan);
  }
  showSettingsDialog();
}

void ScorchProgram::showSettingsDialog() {
  settingsDialog_->move(mainWindow_->pos() + QPoint(8, 27));
  settingsDialog_->open();
}

WriterScan ScorchProgram::scanForWriters() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const WriterScan scan = core_.scanWriters();
  QApplication::restoreOverrideCursor();
  std::vector<SettingsDialog::WriterEntry> entries;
  for (const std::string& entry : scan.entries) entries.push_back({writerIdOf(entry), entry});
  settingsDialog_->setWriterEntries(std::move(entries));
  return scan;
}

void ScorchProgram::warnNoWriter(const WriterScan& scan) {
  // Nothing to choose from: say so, with what cdrdao said about it.
  QString message = qs(core_.strings().text(TextId::NoWriterFound));
  QStringList reasons;
  if (!scan.failure.empty()) reasons << qs(scan.failure);
  for (const std::string& line : scan.messages) reasons << qs(line);
  if (!reasons.isEmpty()) message += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
  Dialogs::warning(mainWindow_.get(), kTitle, message);
}

std::optional<ScorchProgram::ImageChoice> ScorchProgram::askImageBase() {
  const StringTable& t = core_.strings();
  const Disc& disc = core_.disc();
  const std::string name = imageBaseName(disc.artist(), disc.title(), t.text(TextId::ImageUnnamed));
  QString proposed =
      QFile::decodeName(QByteArray::fromStdString(withTrailingSlash(core_.imageFolder()) + name + ".cue"));
  const QString filter = qs(t.text(TextId::ImageFilter)) + QStringLiteral(" (*.cue)");
  for (;;) {
    // The dialog does not ask about an existing cue sheet: the question below names all
    // three files.
    const QString chosen =
        Dialogs::saveFileName(mainWindow_.get(), qs(t.text(TextId::ImageSaveTitle)), proposed, filter, false);
    if (chosen.isEmpty()) return std::nullopt;
    proposed = chosen;
    std::string base = QFile::encodeName(chosen).toStdString();
    // NAME.cue, NAME.bin or NAME.toc all name the image NAME.
    const std::string extension = lowerAscii(extensionOf(base.substr(folderOf(base).size())));
    if (extension == ".cue" || extension == ".bin" || extension == ".toc") base.resize(base.size() - 4);
    if (base.find('"', folderOf(base).size()) != std::string::npos) {
      Dialogs::warning(mainWindow_.get(), kTitle,
                       qs(t.text(TextId::ImageNameHasQuote)) + QStringLiteral("\n") + chosen);
      continue;
    }
    const ImageFiles files = imageFiles(base);
    QStringList existing;
    ImageChoice choice;
    choice.base = base;
    for (const std::string& file : {files.bin, files.cue, files.toc}) {
      // What the name stands for itself: a link is a file of that name too.
      if (const std::optional<FileIdentity> identity = nameIdentity(file)) {
        existing << QFile::decodeName(QByteArray::fromStdString(file));
        choice.replaceable.push_back({file.substr(folderOf(file).size()), *identity});
      }
    }
    // Those files are replaced when the burn puts the image in place, and only while they
    // are still the files the user agreed to.
    if (!existing.isEmpty() &&
        Dialogs::question(mainWindow_.get(), kTitle,
                          qs(t.text(TextId::ImageFilesExist)) + QStringLiteral("\n\n") + existing.join('\n'),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      continue;
    core_.setImageFolder(folderOf(base));
    return choice;
  }
}

void ScorchProgram::startBurn() {
  // One plan at a time: a second click while one is checked or burned starts nothing.
  if (core_.burnActive()) return;
  // Without a writer the disc can still go into an image.
  if (core_.writeTarget() == WriteTarget::Writer && core_.settings().values().writer.empty() &&
      Dialogs::question(mainWindow_.get(), kTitle, qs(core_.strings().text(TextId::NoWriterChosenOfferImage)),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
    core_.setWriteTarget(WriteTarget::Image);
  std::optional<ImageChoice> image;
  if (core_.writeTarget() == WriteTarget::Image) {
    image = askImageBase();
    if (!image) return;
  }
  // Checked before anything is hidden or started.
  std::string folderProblem;
  if (!core_.prepareJobFolder(&folderProblem)) {
    Dialogs::critical(mainWindow_.get(), kTitle, qs(folderProblem));
    return;
  }
  BurnSettings settings = core_.burnSettings();
  if (image) {
    // The disc goes into the image: no writer, no disc, nothing simulated.
    settings.imageBase = image->base;
    settings.writeDisc = false;
    settings.simulate = false;
  }
  // From here on the burn is this plan: the list and the settings as they are now.
  progressWindow_->setSimulation(settings.simulate);
  core_.startBurn(
      core_.planBurn(std::move(settings), image ? image->replaceable : std::vector<NewFileSet::Replaceable>()), *this,
      *progressWindow_);
}

void ScorchProgram::checkingDisc() {
  // The main window stays, its commands that would change the burn put aside, while the
  // progress window says what happens and offers Cancel.
  progressWindow_->beginCheck();
}

void ScorchProgram::refused(const std::vector<std::string>& reasons) {
  progressWindow_->hide();
  QStringList refusals;
  for (const std::string& refusal : reasons) refusals << qs(refusal);
  Dialogs::critical(mainWindow_.get(), kTitle, refusals.join(QStringLiteral("\n\n")));
}

void ScorchProgram::confirmationNeeded(const std::string& question) {
  progressWindow_->hide();
  // Asked once the check has returned to the event loop.
  QTimer::singleShot(0, mainWindow_.get(), [this, text = qs(question)] {
    const bool goOn = Dialogs::question(mainWindow_.get(), kTitle, text, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) == QMessageBox::Yes;
    core_.answerBurnQuestion(goOn && !quitRequested_);
  });
}

void ScorchProgram::declined() { progressWindow_->hide(); }

void ScorchProgram::nextBlankNeeded(int written, int copies) {
  // Asked once the write's end has returned to the event loop.
  const QString text =
      qs(core_.strings().text(TextId::NextBlankQuestion, {std::to_string(written), std::to_string(copies)}));
  QTimer::singleShot(0, progressWindow_.get(), [this, text] {
    const bool goOn = Dialogs::question(progressWindow_.get(), kTitle, text, QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Ok) == QMessageBox::Ok;
    core_.answerNextBlank(goOn && !quitRequested_);
  });
}

void ScorchProgram::burnBegins() {
  if (cueEditor_->isVisible()) {
    cueEditor_->hide();
    editorHiddenByBurn_ = true;
  }
  progressWindow_->beginBurn();
  mainWindow_->hide();
}

int ScorchProgram::exec() {
  // A quit signal during the start-up ends the program before its window appears.
  if (quitRequested_) return 0;
  mainWindow_->show();
  return QApplication::exec();
}

void ScorchProgram::noteEditorAtShutdown() {
  if (editorNotedAtShutdown_) return;
  editorNotedAtShutdown_ = true;
  core_.settings().set(&Settings::editorVisible, cueEditor_ && (cueEditor_->isVisible() || editorHiddenByBurn_));
}

void ScorchProgram::cancelBurn() {
  switch (core_.burnStage()) {
    case BurnStage::Checking:
    case BurnStage::Decoding:
    case BurnStage::ReplayGain:
    case BurnStage::NextBlank:
    case BurnStage::Imaging: core_.cancelBurn(); return;
    case BurnStage::Writing: {
      const auto answer =
          Dialogs::question(progressWindow_.get(), kTitle, qs(core_.strings().text(TextId::CancelWriteQuestion)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      // The write may have ended while the question was up.
      if (answer != QMessageBox::Yes || core_.burnStage() != BurnStage::Writing) return;
      progressWindow_->writeStopping();
      core_.cancelBurn();
      return;
    }
    case BurnStage::Idle:
    case BurnStage::Ended: return;
  }
}

void ScorchProgram::quit() {
  if (core_.burnStage() == BurnStage::Writing) {
    // Breaking off the write would leave an unusable disc: the quit waits for its end.
    if (!quitAfterWrite_) progressWindow_->addNotice(qs(core_.strings().text(TextId::QuitAfterWrite)));
    quitAfterWrite_ = true;
    return;
  }
  quitRequested_ = true;
  // Nested event loops (message boxes, modal dialogs) end first, so the handler that
  // opened them can return before the main window closes.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
  // As the Quit button: unsaved editor changes are asked about, and a Cancel keeps the
  // program running.
  if (!cueEditor_->settleChanges() || !mainWindow_->settleListChanges()) {
    quitRequested_ = false;
    return;
  }
  // The editor's state is kept as the user left it, before the windows go.
  noteEditorAtShutdown();
  // A plan being checked or decoded stops with the program (its disk-info, its decoders).
  if (core_.burnActive()) core_.cancelBurn();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != mainWindow_.get() && w->isVisible()) w->hide();
  if (!mainWindow_->close()) {
    quitRequested_ = false;
    editorNotedAtShutdown_ = false;
    return;
  }
  QApplication::quit();
}

bool ScorchProgram::mayClose(const QWidget& window) {
  // Unsaved changes in the editor are never dropped without asking.
  if (&window == mainWindow_.get()) return cueEditor_->settleChanges() && mainWindow_->settleListChanges();
  // Between two copies the burn waits for the next blank disc: it ends by the question.
  if (&window == progressWindow_.get()) return !core_.burnBusy() && core_.burnStage() != BurnStage::NextBlank;
  return !core_.toolRunning();
}

void ScorchProgram::loadSettings() {
  const SettingsLoadResult result = core_.loadSettings();
  if (core_.settings().values().editorVisible) cueEditor_->show();
  if (result.message) {
    // Told in the language the file names, as far as it could be read.
    core_.loadLanguage();
    Dialogs::critical(mainWindow_.get(), kTitle, qs(core_.strings().text(*result.message)));
  }
}

void ScorchProgram::saveSettings() {
  noteEditorAtShutdown();
  Message error;
  if (!core_.saveSettings(&error)) Dialogs::critical(nullptr, kTitle, qs(core_.strings().text(error)));
}

}  // namespace scorch
