#include "app/gui/program.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>

#include "app/core/burnsettings.h"
#include "app/gui/aboutdialog.h"
#include "app/gui/mainwindow.h"
#include "platform/gui/waitwindow.h"
#include "disc/model/timetext.h"
#include "burn/core/preflight.h"
#include "burn/gui/progresswindow.h"
#include "cueeditor/gui/cueeditor.h"
#include "drive/gui/discinfodialog.h"
#include "drive/core/writerscanner.h"
#include "drive/gui/erasedialog.h"
#include "drive/gui/unlockreport.h"
#include "extras/gui/extrastools.h"
#include "drive/model/writerscan.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/quitsignals.h"
#include "platform/gui/screenplacement.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/gaintext.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }
}  // namespace

void ScorchProgram::setGainPosition(GainSpinner* upDown, const std::string& text) {
  // The arrows follow a gain text the program puts into its edit.
  try {
    upDown->setValue(GainTenths(text));
  } catch (const ConversionError& e) {
    Dialogs::critical(mainWindow_.get(), QStringLiteral("Scorch"), qs(e.what()));
  }
}

ScorchProgram::ScorchProgram(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  // A quit signal is answered from the start: the start-up may already show a message.
  quitSignals_ = std::make_unique<QuitSignals>([this] { quit(); });
  mainWindow_ = std::make_unique<MainWindow>(session_);
  const StringTable& texts = session_.strings;
  settingsDialog_ = std::make_unique<SettingsDialog>(texts, mainWindow_.get());
  eraseDialog_ = std::make_unique<EraseDialog>(texts, mainWindow_.get());
  cueEditor_ = std::make_unique<CueEditorWindow>(texts);
  aboutDialog_ = std::make_unique<AboutDialog>(texts, mainWindow_.get());
  // The About window's creation is the moment the settings are loaded: the four windows
  // that hold them exist, the last three do not yet.
  loadSettings();
  discInfoDialog_ = std::make_unique<DiscInfoDialog>(texts, mainWindow_.get());
  progressWindow_ = std::make_unique<ProgressWindow>(texts, mainWindow_.get());
  waitWindow_ = std::make_unique<WaitWindow>(
      [&texts] { return qs(texts.text(TextId::ProcessingFiles)); }, mainWindow_.get());
  mainWindow_->addOnTopWindow(cueEditor_.get());
  mainWindow_->addOnTopWindow(progressWindow_.get());
  wireMainWindow();
  if (quitRequested_) return;
  // Files named on the command line (a file manager's "Open with") come in as one drop.
  // Settings that could not be read or converted were reported and have their defaults,
  // which is no reason to leave the files out.
  const std::vector<std::string> paths = pathsFromCommandLine(arguments_);
  if (!paths.empty()) mainWindow_->intake().drop(paths);
}

ScorchProgram::~ScorchProgram() {
  quitSignals_.reset();
  // A tool still running must not report to windows that are going.
  runner_.abandon();
  burnJob_.reset();
  waitWindow_.reset();
  progressWindow_.reset();
  discInfoDialog_.reset();
  // The About window's destruction is the moment the settings are saved.
  saveSettings();
  aboutDialog_.reset();
  cueEditor_.reset();
  eraseDialog_.reset();
  settingsDialog_.reset();
  mainWindow_.reset();  // removes the job directory last
}

void ScorchProgram::wireMainWindow() {
  MainWindow* main = mainWindow_.get();
  main->onAbout = [this] { aboutDialog_->exec(); };
  main->onSettings = [this] { openSettings(); };
  QObject::connect(settingsDialog_.get(), &SettingsDialog::writerChosen, settingsDialog_.get(),
                   [this](const QString& entry) { session_.writerId = writerIdOf(ss(entry)); });
  settingsDialog_->systemTempPath = session_.systemTempPath;
  // The drive commands.
  unlockReport_ = std::make_unique<UnlockReport>(session_.strings, main);
  QObject::connect(main->discInfoButton, &QPushButton::clicked, main, [this] {
    discInfoDialog_->beginReport();
    drive_.discInfo(driveTarget(), *discInfoDialog_);
  });
  QObject::connect(main->eraseButton, &QPushButton::clicked, main, [this] { eraseDialog_->open(); });
  eraseDialog_->onErase = [this](bool quickErase) {
    drive_.erase(driveTarget(), mainWindow_->ejectBox->isChecked(), quickErase, *eraseDialog_);
  };
  eraseDialog_->canClose = [this] { return !runner_.isRunning(); };
  QObject::connect(main->unlockButton, &QPushButton::clicked, main, [this] { drive_.unlock(driveTarget(), *unlockReport_); });
  // Choosing a language changes the main window at once; the other windows follow the next
  // time they are shown.
  QObject::connect(settingsDialog_->languageBox, &QComboBox::activated, settingsDialog_.get(), [this](int index) {
    session_.languageName = ss(settingsDialog_->languageBox->itemText(index));
    session_.strings.LoadLanguageFile(languageFolder(), session_.languageName);
    mainWindow_->applyTexts();
  });
  main->onToggleEditor = [this] { cueEditor_->setVisible(!cueEditor_->isVisible()); };
  main->onApplyEditorTexts = [this] { cueEditor_->applyTexts(); };
  main->onClosed = [this] {
    noteEditorAtShutdown();
    QApplication::quit();
  };
  // Unsaved changes in the editor are never dropped without asking.
  main->canClose = [this] { return cueEditor_->settleChanges(); };
  QObject::connect(main->crlfAction, &QAction::triggered, main,
                   [this] { ExtrasTools::makeCrLfCopies(mainWindow_.get(), *waitWindow_); });
  QObject::connect(main->flacCueAction, &QAction::triggered, main,
                   [this] { ExtrasTools::makeFlacSetCueSheet(mainWindow_.get()); });
  QObject::connect(main->burnButton, &QPushButton::clicked, main, [this] { startBurn(); });
  progressWindow_->canClose = [this] { return !burnJob_ || !burnJob_->isBusy(); };
  progressWindow_->onClosed = [this] {
    mainWindow_->show();
    if (editorHiddenByBurn_) cueEditor_->show();
    editorHiddenByBurn_ = false;
  };
  main->onLongOperationStarted = [this] { waitWindow_->begin(); };
  main->onLongOperationFinished = [this] { waitWindow_->end(); };
}

void ScorchProgram::ListLanguages() {
  const auto choices = StringTable::LanguageList(languageFolder(), session_.languageName);
  QComboBox* list = settingsDialog_->languageBox;
  const QSignalBlocker quiet(list);
  list->clear();
  for (const auto& name : choices.entries) list->addItem(qs(name));
  list->setEnabled(choices.enabled);
  list->setCurrentIndex(choices.selected);
}

void ScorchProgram::openSettings() {
  if (session_.writerList.empty()) scanForWriters();
  settingsDialog_->showChosenWriter(session_.writerId);
  ListLanguages();
  settingsDialog_->move(mainWindow_->pos() + QPoint(8, 27));
  settingsDialog_->open();
}

void ScorchProgram::scanForWriters() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const WriterScan scan = scanWriters(session_.cdromInfoPath);
  QApplication::restoreOverrideCursor();
  session_.writerList = scan.entries;
  settingsDialog_->setWriterEntries(scan.entries);
  if (!scan.entries.empty()) return;
  // Nothing to choose from: say so, with what cdrdao said about it.
  QString message = qs(session_.strings.text(TextId::NoWriterFound));
  QStringList reasons;
  if (!scan.failure.empty()) reasons << qs(scan.failure);
  for (const std::string& line : scan.messages) reasons << qs(line);
  if (!reasons.isEmpty()) message += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
  Dialogs::warning(mainWindow_.get(), QStringLiteral("Scorch"), message);
}

DriveTarget ScorchProgram::driveTarget() const {
  return {session_.writerId, ss(mainWindow_->speedBox->currentText())};
}

int ScorchProgram::exec() {
  // A quit signal during the start-up ends the program before its window appears.
  if (quitRequested_) return 0;
  mainWindow_->show();
  return QApplication::exec();
}

void ScorchProgram::noteEditorAtShutdown() {
  if (!editorOpenAtShutdown_) editorOpenAtShutdown_ = cueEditor_ && (cueEditor_->isVisible() || editorHiddenByBurn_);
}

void ScorchProgram::quit() {
  quitRequested_ = true;
  // Nested event loops (message boxes, modal dialogs) end first, so the handler that
  // opened them can return before the main window closes.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
  // As the Quit button: unsaved editor changes are asked about, and a Cancel keeps the
  // program running.
  if (!cueEditor_->settleChanges()) {
    quitRequested_ = false;
    return;
  }
  // The editor's state is kept as the user left it, before the windows go.
  noteEditorAtShutdown();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != mainWindow_.get() && w->isVisible()) w->hide();
  if (!mainWindow_->close()) {
    quitRequested_ = false;
    editorOpenAtShutdown_.reset();
    return;
  }
  QApplication::quit();
}

// One setting held by a control: how the control's state goes into the settings value and
// back. Every such setting has one row in the program's binding table.
struct SettingBinding {
  std::function<void(Settings&)> collect;
  std::function<void(const Settings&)> apply;
};

namespace {

SettingBinding bind(QLineEdit* edit, std::string Settings::*field) {
  return {[=](Settings& s) { s.*field = ss(edit->text()); }, [=](const Settings& s) { edit->setText(qs(s.*field)); }};
}

SettingBinding bind(QAbstractButton* box, bool Settings::*field) {
  return {[=](Settings& s) { s.*field = box->isChecked(); }, [=](const Settings& s) { box->setChecked(s.*field); }};
}

SettingBinding bind(QComboBox* list, std::int32_t Settings::*field) {
  return {[=](Settings& s) { s.*field = list->currentIndex(); },
          [=](const Settings& s) { list->setCurrentIndex(s.*field); }};
}

}  // namespace

std::vector<SettingBinding> ScorchProgram::bindings() const {
  MainWindow& m = *mainWindow_;
  SettingsDialog& d = *settingsDialog_;
  CueEditorWindow& e = *cueEditor_;
  return {
      // The main window.
      {[&m](Settings& s) { s.Speed = ss(m.speedBox->currentText()); },
       [&m](const Settings& s) { m.speedBox->setCurrentIndex(std::max(0, speedEntryIndex(s.Speed))); }},
      bind(m.ejectBox, &Settings::Eject),
      bind(m.closeDiscBox, &Settings::CloseCD),
      bind(m.onTopButton, &Settings::OnTop),
      bind(m.replayGainBox, &Settings::ReplayGain),
      bind(m.replayGainTypeBox, &Settings::ReplayGainType),
      {[&m](Settings& s) {
         s.Left = m.pos().x();
         s.Top = m.pos().y();
         s.MainWidth = m.width();
         s.MainHeight = m.height();
       },
       [&m](const Settings& s) {
         m.resize(std::max(s.MainWidth, MainMinWidth), std::max(s.MainHeight, MainMinHeight));
         m.move(placeOnScreen(QPoint(s.Left, s.Top), m.size()));
       }},
      // The settings dialog.
      bind(d.aacDecoderEdit, &Settings::Aac),
      bind(d.apeDecoderEdit, &Settings::Ape),
      bind(d.flacDecoderEdit, &Settings::Flac),
      bind(d.mp3DecoderEdit, &Settings::Mp3),
      bind(d.mpcDecoderEdit, &Settings::Mpc),
      bind(d.ofrDecoderEdit, &Settings::Ofr),
      bind(d.oggDecoderEdit, &Settings::Ogg),
      bind(d.shnDecoderEdit, &Settings::Shn),
      bind(d.wvDecoderEdit, &Settings::Wv),
      bind(d.tempFolderEdit, &Settings::Temp),
      bind(d.cdTextBox, &Settings::CDTEXT),
      bind(d.albumGainBox, &Settings::AlbumAdditionalGain),
      bind(d.albumGainEdit, &Settings::AlbumAdditionalGainValue),
      bind(d.albumLimiterBox, &Settings::AlbumHardLimiter),
      bind(d.albumDitherBox, &Settings::AlbumDither),
      bind(d.albumDitherTypeBox, &Settings::AlbumDitherType),
      bind(d.trackGainBox, &Settings::TrackAdditionalGain),
      bind(d.trackGainEdit, &Settings::TrackAdditionalGainValue),
      bind(d.trackLimiterBox, &Settings::TrackHardLimiter),
      bind(d.trackDitherBox, &Settings::TrackDither),
      bind(d.trackDitherTypeBox, &Settings::TrackDitherType),
      // The erase dialog.
      bind(eraseDialog_->quickEraseBox, &Settings::QuickErase),
      // The cue sheet editor.
      {[this, &e](Settings& s) {
         s.Visible = editorOpenAtShutdown_ ? *editorOpenAtShutdown_ : e.isVisible() || editorHiddenByBurn_;
         s.VIDuzuriLeft = e.pos().x();
         s.VIDuzuriTop = e.pos().y();
         s.Width = e.width();
         s.Height = e.height();
       },
       [&e](const Settings& s) {
         e.resize(std::max(s.Width, EditorMinWidth), std::max(s.Height, EditorMinHeight));
         e.move(placeOnScreen(QPoint(s.VIDuzuriLeft, s.VIDuzuriTop), e.size()));
       }},
      bind(e.replaceBox, &Settings::Replace),
      bind(e.replaceFromEdit, &Settings::ReplaceFrom),
      bind(e.replaceToEdit, &Settings::ReplaceTo),
      bind(e.caseSensitiveBox, &Settings::CaseSensitive),
      bind(e.fileNamesOnlyBox, &Settings::Paths),
  };
}

Settings ScorchProgram::collectSettings() const {
  Settings s = defaultSettings(session_.systemTempPath);
  for (const SettingBinding& b : bindings()) b.collect(s);
  // The values the program holds rather than a control.
  s.Writer = session_.writerId;
  s.Language = session_.languageName;
  s.SPTI = session_.useSpti;
  s.DecodeJobs = session_.decodeJobs;
  return s;
}

void ScorchProgram::applySettings(const Settings& s) {
  session_.writerId = s.Writer;
  session_.tempFolder = s.Temp;
  session_.languageName = s.Language;
  session_.useSpti = s.SPTI;
  session_.decodeJobs = s.DecodeJobs;
  for (const SettingBinding& b : bindings()) b.apply(s);
  // What follows from the values: the on-top state, the gain arrows, the editor's visibility.
  mainWindow_->applyOnTop();
  setGainPosition(settingsDialog_->albumGainSpinner, s.AlbumAdditionalGainValue);
  setGainPosition(settingsDialog_->trackGainSpinner, s.TrackAdditionalGainValue);
  if (s.Visible) cueEditor_->show();
}

BurnSettings ScorchProgram::burnSettings() {
  BurnSettings b = burnSettingsFor(collectSettings(), session_);
  b.gainMode = mainWindow_->gainMode();
  // The settings show the temporary folder the burn uses.
  settingsDialog_->tempFolderEdit->setText(qs(session_.tempFolder));
  return b;
}

void ScorchProgram::startBurn() {
  if (burnJob_ && burnJob_->isBusy()) return;
  // Checked before anything is hidden or started.
  const BurnSettings settings = burnSettings();
  if (const std::optional<std::string> problem = notEnoughRoom(session_.disc, settings, session_.strings)) {
    Dialogs::critical(mainWindow_.get(), QStringLiteral("Scorch"), qs(*problem));
    return;
  }
  if (longerThanCd(session_.disc)) {
    const QString question = qs(session_.strings.text(TextId::LongerThanCd)) + QStringLiteral(" (") +
                             qs(SecsToTime(session_.disc.seconds())) + QLatin1Char(')');
    if (Dialogs::question(mainWindow_.get(), QStringLiteral("Scorch"), question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  if (cueEditor_->isVisible()) {
    cueEditor_->hide();
    editorHiddenByBurn_ = true;
  }
  progressWindow_->beginBurn();
  mainWindow_->hide();
  burnJob_ = std::make_unique<BurnJob>(session_.disc, session_.strings, runner_, settings, *progressWindow_);
  burnJob_->start();
}

void ScorchProgram::loadSettings() {
  const std::string temp = session_.systemTempPath;
  Settings settings = startSettings(temp);
  const SettingsLoadResult result =
      loadSettingsFile(settingsFilePath(programFolder()), settings, temp);
  applySettings(settings);
  // A file that could not be read may hold the user's settings: it is left as it is.
  saveSettingsAtExit_ = !result.unreadable;
  if (!result.message.empty()) Dialogs::critical(mainWindow_.get(), QStringLiteral("Scorch"), qs(result.message));
}

void ScorchProgram::saveSettings() {
  if (!saveSettingsAtExit_) return;
  std::string error;
  if (!saveSettingsFile(collectSettings(), settingsFilePath(programFolder()), &error))
    Dialogs::critical(nullptr, QStringLiteral("Scorch"), qs(error));
}

}  // namespace scorch
