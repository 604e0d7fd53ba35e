#include "app/gui/program.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>

#include "app/gui/aboutdialog.h"
#include "app/gui/mainwindow.h"
#include "app/gui/waitwindow.h"
#include "app/model/timetext.h"
#include "burn/gui/progresswindow.h"
#include "cueeditor/gui/cueeditor.h"
#include "drive/gui/discinfodialog.h"
#include "drive/gui/erasedialog.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/quitsignals.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/gaintext.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }
}  // namespace

void ScorchProgram::setGainPosition(TUpDown* upDown, const std::string& text) {
  // The arrows follow a gain text the program puts into its edit.
  try {
    upDown->setValue(GainTenths(text));
  } catch (const ConversionError& e) {
    Dialogs::critical(frmMain.get(), QStringLiteral("Scorch"), qs(e.what()));
  }
}

ScorchProgram::ScorchProgram(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  frmMain = std::make_unique<MainWindow>(session_);
  const StringTable& texts = session_.strings;
  frmSettings = std::make_unique<TfrmSettings>(texts, frmMain.get());
  frmErase = std::make_unique<TfrmErase>(texts, frmMain.get());
  frmVIDuzuri = std::make_unique<TfrmVIDuzuri>(texts);
  frmAbout = std::make_unique<TfrmAbout>(texts, frmMain.get());
  // The About window's creation is the moment the settings are loaded: the four windows
  // that hold them exist, the last three do not yet.
  LoadSettings();
  frmDiscInfo = std::make_unique<TfrmDiscInfo>(texts, frmMain.get());
  frmProgress = std::make_unique<TfrmProgress>(texts, frmMain.get());
  frmWait = std::make_unique<TfrmWait>(texts, frmMain.get());
  frmMain->addOnTopWindow(frmVIDuzuri.get());
  frmMain->addOnTopWindow(frmProgress.get());
  wireMainWindow();
  quitSignals_ = std::make_unique<QuitSignals>([this] { quit(); });
}

ScorchProgram::~ScorchProgram() {
  quitSignals_.reset();
  burnJob_.reset();
  frmWait.reset();
  frmProgress.reset();
  frmDiscInfo.reset();
  // The About window's destruction is the moment the settings are saved.
  SaveSettings();
  frmAbout.reset();
  frmVIDuzuri.reset();
  frmErase.reset();
  frmSettings.reset();
  frmMain.reset();  // removes the job directory last
}

void ScorchProgram::wireMainWindow() {
  MainWindow* main = frmMain.get();
  main->onAbout = [this] { frmAbout->exec(); };
  main->onSettings = [this] {
    // The writer scan arrives with the drive functions; the dialog opens modal without
    // blocking the caller.
    ListLanguages();
    frmSettings->open();
  };
  // Choosing a language changes the main window at once; the other windows follow the next
  // time they are shown.
  QObject::connect(frmSettings->cmbxLanguage, &QComboBox::activated, frmSettings.get(), [this](int index) {
    session_.languageName = ss(frmSettings->cmbxLanguage->itemText(index));
    session_.strings.LoadLanguageFile(programFolder() + "Language/", session_.languageName);
    frmMain->applyTexts();
  });
  main->onToggleEditor = [this] { frmVIDuzuri->setVisible(!frmVIDuzuri->isVisible()); };
  main->onApplyEditorTexts = [this] { frmVIDuzuri->ApplyTexts(); };
  main->onClosed = [] { QApplication::quit(); };
  QObject::connect(main->burnButton, &QPushButton::clicked, main, [this] { startBurn(); });
  frmProgress->canClose = [this] { return !burnJob_ || !burnJob_->isBusy(); };
  frmProgress->onClosed = [this] {
    frmMain->show();
    if (editorHiddenByBurn_) frmVIDuzuri->show();
    editorHiddenByBurn_ = false;
  };
  main->onLongOperationStarted = [this] { frmWait->begin(); };
  main->onLongOperationFinished = [this] { frmWait->end(); };
}

void ScorchProgram::ListLanguages() {
  const auto choices = StringTable::LanguageList(programFolder() + "Language/", session_.languageName);
  QComboBox* list = frmSettings->cmbxLanguage;
  const QSignalBlocker quiet(list);
  list->clear();
  for (const auto& name : choices.entries) list->addItem(qs(name));
  list->setEnabled(choices.enabled);
  list->setCurrentIndex(choices.selected);
}

int ScorchProgram::exec() {
  frmMain->show();
  return QApplication::exec();
}

void ScorchProgram::quit() {
  // Nested event loops (message boxes, modal dialogs) end first, so the handler that
  // opened them can return before the main window closes.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != frmMain.get() && w->isVisible()) w->hide();
  frmMain->close();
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
  MainWindow& m = *frmMain;
  TfrmSettings& d = *frmSettings;
  TfrmVIDuzuri& e = *frmVIDuzuri;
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
       },
       [&m](const Settings& s) { m.move(s.Left, s.Top); }},
      // The settings dialog.
      bind(d.lbldtAac, &Settings::Aac),
      bind(d.lbldtApe, &Settings::Ape),
      bind(d.lbldtFlac, &Settings::Flac),
      bind(d.lbldtMp3, &Settings::Mp3),
      bind(d.lbldtMpc, &Settings::Mpc),
      bind(d.lbldtOfr, &Settings::Ofr),
      bind(d.lbldtOgg, &Settings::Ogg),
      bind(d.lbldtShn, &Settings::Shn),
      bind(d.lbldtWv, &Settings::Wv),
      bind(d.edtTemp, &Settings::Temp),
      bind(d.chckbxCDTEXT, &Settings::CDTEXT),
      bind(d.chckbxAlbumAG, &Settings::AlbumAdditionalGain),
      bind(d.edtAlbumAG, &Settings::AlbumAdditionalGainValue),
      bind(d.chckbxAlbumHL, &Settings::AlbumHardLimiter),
      bind(d.chckbxAlbumDither, &Settings::AlbumDither),
      bind(d.cmbxAlbumDither, &Settings::AlbumDitherType),
      bind(d.chckbxTrackAG, &Settings::TrackAdditionalGain),
      bind(d.edtTrackAG, &Settings::TrackAdditionalGainValue),
      bind(d.chckbxTrackHL, &Settings::TrackHardLimiter),
      bind(d.chckbxTrackDither, &Settings::TrackDither),
      bind(d.cmbxTrackDither, &Settings::TrackDitherType),
      // The erase dialog.
      bind(frmErase->chckbxQuickErase, &Settings::QuickErase),
      // The cue sheet editor.
      {[&e](Settings& s) {
         s.Visible = e.isVisible();
         s.VIDuzuriLeft = e.pos().x();
         s.VIDuzuriTop = e.pos().y();
         s.Width = e.width();
         s.Height = e.height();
       },
       [&e](const Settings& s) {
         e.move(s.VIDuzuriLeft, s.VIDuzuriTop);
         e.resize(std::max(s.Width, EditorMinWidth), std::max(s.Height, EditorMinHeight));
       }},
      bind(e.chckbx1Replace, &Settings::Replace),
      bind(e.edt1From, &Settings::ReplaceFrom),
      bind(e.edt1To, &Settings::ReplaceTo),
      bind(e.chckbx1Case, &Settings::CaseSensitive),
      bind(e.chckbx2Paths, &Settings::Paths),
  };
}

Settings ScorchProgram::collectSettings() const {
  Settings s = defaultSettings(session_.systemTempPath);
  for (const SettingBinding& b : bindings()) b.collect(s);
  // The values the program holds rather than a control.
  s.Writer = session_.writerId;
  s.Language = session_.languageName;
  s.SPTI = session_.useSpti;
  return s;
}

void ScorchProgram::applySettings(const Settings& s) {
  session_.writerId = s.Writer;
  session_.tempFolder = s.Temp;
  session_.languageName = s.Language;
  session_.useSpti = s.SPTI;
  for (const SettingBinding& b : bindings()) b.apply(s);
  // What follows from the values: the on-top state, the gain arrows, the editor's visibility.
  frmMain->applyOnTop();
  setGainPosition(frmSettings->UpDownAlbumAG, s.AlbumAdditionalGainValue);
  setGainPosition(frmSettings->UpDownTrackAG, s.TrackAdditionalGainValue);
  if (s.Visible) frmVIDuzuri->show();
}

BurnSettings ScorchProgram::burnSettings() {
  BurnSettings b = burnSettingsFor(collectSettings(), session_);
  b.gainMode = frmMain->gainMode();
  // The settings show the temporary folder the burn uses.
  frmSettings->edtTemp->setText(qs(session_.tempFolder));
  return b;
}

void ScorchProgram::startBurn() {
  if (burnJob_ && burnJob_->isBusy()) return;
  if (frmVIDuzuri->isVisible()) {
    frmVIDuzuri->hide();
    editorHiddenByBurn_ = true;
  }
  frmProgress->beginBurn();
  frmMain->hide();
  burnJob_.reset();
  burnJob_ = std::make_unique<BurnJob>(session_.disc, session_.strings, runner_, burnSettings(), *frmProgress);
  burnJob_->start();
}

void ScorchProgram::LoadSettings() {
  const std::string temp = session_.systemTempPath;
  Settings settings = startSettings(temp);
  const SettingsLoadResult result =
      loadSettingsFile(settingsFilePath(programFolder()), settings, temp);
  applySettings(settings);
  if (!result.complete) {
    Dialogs::critical(frmMain.get(), QStringLiteral("Scorch"), qs(result.message));
    return;
  }
  if (const auto cue = cueSheetFromCommandLine(arguments_)) frmMain->intake().importCueSheet(*cue);
}

void ScorchProgram::SaveSettings() {
  std::string error;
  if (!saveSettingsFile(collectSettings(), settingsFilePath(programFolder()), &error))
    Dialogs::critical(nullptr, QStringLiteral("Scorch"), qs(error));
}

}  // namespace scorch
