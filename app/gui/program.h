// The running program: its eight windows, created in a fixed order and destroyed in the
// reverse order, the settings loaded while the About window is created and saved while it
// is destroyed, and the quit signals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/session.h"
#include "burn/core/burnjob.h"
#include "burn/core/toolrunner.h"
#include "settings/model/settings.h"

namespace scorch {

class QuitSignals;
struct SettingBinding;
class TfrmAbout;
class TfrmDiscInfo;
class TfrmErase;
class MainWindow;
class TfrmProgress;
class TfrmSettings;
class TfrmVIDuzuri;
class TfrmWait;
class TUpDown;

class ScorchProgram final {
 public:
  // `arguments` as the program received them; the first one after the program's name may
  // name a cue sheet to import.
  explicit ScorchProgram(std::vector<std::string> arguments);
  ~ScorchProgram();
  ScorchProgram(const ScorchProgram&) = delete;
  ScorchProgram& operator=(const ScorchProgram&) = delete;

  // Shows the main window (and the editor when the settings say so) and runs the event
  // loop until the main window closes.
  int exec();
  // What Quit does: every open dialog and message box is closed, then the main window.
  void quit();

  Session& session() { return session_; }
  MainWindow& main() { return *frmMain; }
  TfrmSettings& settingsDialog() { return *frmSettings; }
  TfrmErase& eraseDialog() { return *frmErase; }
  TfrmVIDuzuri& editor() { return *frmVIDuzuri; }
  TfrmProgress& progressWindow() { return *frmProgress; }
  ToolRunner& runner() { return runner_; }
  TfrmAbout& about() { return *frmAbout; }
  TfrmWait& waitWindow() { return *frmWait; }

  // The values the windows hold now, and putting values into them.
  Settings collectSettings() const;
  void applySettings(const Settings& settings);

  // Fills the settings dialog's language list from the Language folder.
  void ListLanguages();

  // The burn button: decode, write the TOC file and the disc, with the progress window up.
  void startBurn();
  // What the windows say the next burn should do.
  BurnSettings burnSettings();

  // Reading and writing scorch.ini in the program's folder.
  void LoadSettings();
  void SaveSettings();

 private:
  void wireMainWindow();
  void setGainPosition(TUpDown* upDown, const std::string& text);
  // Every setting held by a control, in one table.
  std::vector<SettingBinding> bindings() const;

  std::vector<std::string> arguments_;
  Session session_;
  std::unique_ptr<MainWindow> frmMain;
  std::unique_ptr<TfrmSettings> frmSettings;
  std::unique_ptr<TfrmErase> frmErase;
  std::unique_ptr<TfrmVIDuzuri> frmVIDuzuri;
  std::unique_ptr<TfrmAbout> frmAbout;
  std::unique_ptr<TfrmDiscInfo> frmDiscInfo;
  std::unique_ptr<TfrmProgress> frmProgress;
  std::unique_ptr<TfrmWait> frmWait;
  std::unique_ptr<QuitSignals> quitSignals_;
  ToolRunner runner_;
  std::unique_ptr<BurnJob> burnJob_;
  // The burn hid the cue sheet editor; closing the progress window shows it again.
  bool editorHiddenByBurn_ = false;
};

}  // namespace scorch
