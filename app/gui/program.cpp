#include "app/gui/program.h"

#include <QApplication>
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

Settings ScorchProgram::collectSettings() const {
  Settings s = defaultSettings(session_.systemTempPath);
  const MainWindow& m = *frmMain;
  s.Writer = session_.writerId;
  s.Speed = ss(m.speedBox->currentText());
  const TfrmSettings& d = *frmSettings;
  s.Aac = ss(d.lbldtAac->text());
  s.Ape = ss(d.lbldtApe->text());
  s.Flac = ss(d.lbldtFlac->text());
  s.Mp3 = ss(d.lbldtMp3->text());
  s.Mpc = ss(d.lbldtMpc->text());
  s.Ofr = ss(d.lbldtOfr->text());
  s.Ogg = ss(d.lbldtOgg->text());
  s.Shn = ss(d.lbldtShn->text());
  s.Wv = ss(d.lbldtWv->text());
  s.Left = m.pos().x();
  s.Top = m.pos().y();
  s.Temp = ss(d.edtTemp->text());
  s.Eject = m.ejectBox->isChecked();
  s.QuickErase = frmErase->chckbxQuickErase->isChecked();
  s.OnTop = m.onTopButton->isChecked();
  s.Language = session_.languageName;
  s.SPTI = session_.useSpti;
  s.CloseCD = m.closeDiscBox->isChecked();
  s.CDTEXT = d.chckbxCDTEXT->isChecked();

  s.ReplayGain = m.replayGainBox->isChecked();
  s.ReplayGainType = m.replayGainTypeBox->currentIndex();
  s.AlbumAdditionalGain = d.chckbxAlbumAG->isChecked();
  s.AlbumAdditionalGainValue = ss(d.edtAlbumAG->text());
  s.AlbumHardLimiter = d.chckbxAlbumHL->isChecked();
  s.AlbumDither = d.chckbxAlbumDither->isChecked();
  s.AlbumDitherType = d.cmbxAlbumDither->currentIndex();
  s.TrackAdditionalGain = d.chckbxTrackAG->isChecked();
  s.TrackAdditionalGainValue = ss(d.edtTrackAG->text());
  s.TrackHardLimiter = d.chckbxTrackHL->isChecked();
  s.TrackDither = d.chckbxTrackDither->isChecked();
  s.TrackDitherType = d.cmbxTrackDither->currentIndex();

  const TfrmVIDuzuri& e = *frmVIDuzuri;
  s.Visible = e.isVisible();
  s.VIDuzuriLeft = e.pos().x();
  s.VIDuzuriTop = e.pos().y();
  s.Width = e.width();
  s.Height = e.height();
  s.Replace = e.chckbx1Replace->isChecked();
  s.ReplaceFrom = ss(e.edt1From->text());
  s.ReplaceTo = ss(e.edt1To->text());
  s.CaseSensitive = e.chckbx1Case->isChecked();
  s.Paths = e.chckbx2Paths->isChecked();
  return s;
}

void ScorchProgram::applySettings(const Settings& s) {
  MainWindow& m = *frmMain;
  session_.writerId = s.Writer;
  m.speedBox->setCurrentIndex(std::max(0, speedEntryIndex(s.Speed)));
  TfrmSettings& d = *frmSettings;
  d.lbldtAac->setText(qs(s.Aac));
  d.lbldtApe->setText(qs(s.Ape));
  d.lbldtFlac->setText(qs(s.Flac));
  d.lbldtMp3->setText(qs(s.Mp3));
  d.lbldtMpc->setText(qs(s.Mpc));
  d.lbldtOfr->setText(qs(s.Ofr));
  d.lbldtOgg->setText(qs(s.Ogg));
  d.lbldtShn->setText(qs(s.Shn));
  d.lbldtWv->setText(qs(s.Wv));
  m.move(s.Left, s.Top);
  d.edtTemp->setText(qs(s.Temp));
  session_.tempFolder = s.Temp;
  m.ejectBox->setChecked(s.Eject);
  frmErase->chckbxQuickErase->setChecked(s.QuickErase);
  m.onTopButton->setChecked(s.OnTop);
  m.applyOnTop();
  session_.languageName = s.Language;
  session_.useSpti = s.SPTI;
  m.closeDiscBox->setChecked(s.CloseCD);
  d.chckbxCDTEXT->setChecked(s.CDTEXT);

  m.replayGainBox->setChecked(s.ReplayGain);
  m.replayGainTypeBox->setCurrentIndex(s.ReplayGainType);
  d.chckbxAlbumAG->setChecked(s.AlbumAdditionalGain);
  d.edtAlbumAG->setText(qs(s.AlbumAdditionalGainValue));
  setGainPosition(d.UpDownAlbumAG, s.AlbumAdditionalGainValue);
  d.chckbxAlbumHL->setChecked(s.AlbumHardLimiter);
  d.chckbxAlbumDither->setChecked(s.AlbumDither);
  d.cmbxAlbumDither->setCurrentIndex(s.AlbumDitherType);
  d.chckbxTrackAG->setChecked(s.TrackAdditionalGain);
  d.edtTrackAG->setText(qs(s.TrackAdditionalGainValue));
  setGainPosition(d.UpDownTrackAG, s.TrackAdditionalGainValue);
  d.chckbxTrackHL->setChecked(s.TrackHardLimiter);
  d.chckbxTrackDither->setChecked(s.TrackDither);
  d.cmbxTrackDither->setCurrentIndex(s.TrackDitherType);

  TfrmVIDuzuri& e = *frmVIDuzuri;
  e.move(s.VIDuzuriLeft, s.VIDuzuriTop);
  e.resize(std::max(s.Width, EditorMinWidth), std::max(s.Height, EditorMinHeight));
  e.chckbx1Replace->setChecked(s.Replace);
  e.edt1From->setText(qs(s.ReplaceFrom));
  e.edt1To->setText(qs(s.ReplaceTo));
  e.chckbx1Case->setChecked(s.CaseSensitive);
  e.chckbx2Paths->setChecked(s.Paths);
  if (s.Visible) e.show();
}

BurnSettings ScorchProgram::burnSettings() {
  const Settings s = collectSettings();
  BurnSettings b;
  b.decoders = {{"Aac", s.Aac}, {"Ape", s.Ape}, {"Flac", s.Flac}, {"Mp3", s.Mp3}, {"Mpc", s.Mpc},
                {"Ofr", s.Ofr}, {"Ogg", s.Ogg}, {"Shn", s.Shn}, {"Wv", s.Wv}};
  b.writerId = s.Writer;
  b.speed = s.Speed;
  b.eject = s.Eject;
  b.closeDisc = s.CloseCD;
  b.cdText = s.CDTEXT;
  b.gainMode = frmMain->gainMode();
  // The temporary folder ends in "/"; one that is no absolute path gives way to the
  // system's, and the settings show what is used.
  std::string temp = s.Temp;
  if (!temp.empty() && temp.back() != '/') temp += '/';
  if (temp.empty() || temp.front() != '/') temp = session_.systemTempPath;
  frmSettings->edtTemp->setText(qs(temp));
  session_.tempFolder = temp;
  b.jobDirectory = session_.jobDirectory();
  b.tocPath = programFolder() + "scorch.toc";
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
