// The running program: its eight windows, created in a fixed order and destroyed in the
// reverse order, the settings loaded while the About window is created and saved while it
// is destroyed, and the quit signals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/session.h"
#include "burn/core/burnjob.h"
#include "runner/core/toolrunner.h"
#include "drive/core/drivecommands.h"
#include "settings/model/settings.h"

namespace scorch {

class QuitSignals;
struct SettingBinding;
class AboutDialog;
class CueEditorWindow;
class DiscInfoDialog;
class EraseDialog;
class GainSpinner;
class MainWindow;
class ProgressWindow;
class SettingsDialog;
class UnlockReport;
class WaitWindow;

class ScorchProgram final {
 public:
  // `arguments` as the program received them; the ones after the program's name are files
  // taken in as one drop once the windows exist.
  explicit ScorchProgram(std::vector<std::string> arguments);
  ~ScorchProgram();
  ScorchProgram(const ScorchProgram&) = delete;
  ScorchProgram& operator=(const ScorchProgram&) = delete;

  // True once a quit was asked for (the Quit button, a quit signal) and not cancelled.
  bool quitRequested() const { return quitRequested_; }

  // Shows the main window (and the editor when the settings say so) and runs the event
  // loop until the main window closes.
  int exec();
  // What Quit does: every open dialog and message box is closed, then the main window.
  void quit();

  Session& session() { return session_; }
  MainWindow& main() { return *mainWindow_; }
  SettingsDialog& settingsDialog() { return *settingsDialog_; }
  EraseDialog& eraseDialog() { return *eraseDialog_; }
  CueEditorWindow& editor() { return *cueEditor_; }
  ProgressWindow& progressWindow() { return *progressWindow_; }
  ToolRunner& runner() { return runner_; }
  AboutDialog& about() { return *aboutDialog_; }
  DiscInfoDialog& discInfoDialog() { return *discInfoDialog_; }
  WaitWindow& waitWindow() { return *waitWindow_; }

  // The values the windows hold now, and putting values into them.
  Settings collectSettings() const;
  void applySettings(const Settings& settings);

  // Fills the settings dialog's language list from the Language folder.
  void ListLanguages();

  // The Settings button: the writer scan when no writer list is known yet, then the
  // dialog, modal, showing the chosen writer.
  void openSettings();
  // Runs the writer scan and offers what it found; tells the user when it found nothing.
  void scanForWriters();
  // The chosen writer and the speed the main window shows, for the drive commands.
  DriveTarget driveTarget() const;

  // The burn button: decode, write the TOC file and the disc, with the progress window up.
  void startBurn();
  // What the windows say the next burn should do.
  BurnSettings burnSettings();

  // Reading and writing scorch.ini in the program's folder.
  void loadSettings();
  void saveSettings();

 private:
  void wireMainWindow();
  // Remembers whether the editor is open as shutdown begins, before windows are hidden.
  void noteEditorAtShutdown();
  void setGainPosition(GainSpinner* upDown, const std::string& text);
  // Every setting held by a control, in one table.
  std::vector<SettingBinding> bindings() const;

  std::vector<std::string> arguments_;
  Session session_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<SettingsDialog> settingsDialog_;
  std::unique_ptr<EraseDialog> eraseDialog_;
  std::unique_ptr<CueEditorWindow> cueEditor_;
  std::unique_ptr<AboutDialog> aboutDialog_;
  std::unique_ptr<DiscInfoDialog> discInfoDialog_;
  std::unique_ptr<ProgressWindow> progressWindow_;
  std::unique_ptr<WaitWindow> waitWindow_;
  std::unique_ptr<QuitSignals> quitSignals_;
  ToolRunner runner_;
  std::unique_ptr<BurnJob> burnJob_;
  DriveCommands drive_{runner_, session_.strings};
  std::unique_ptr<UnlockReport> unlockReport_;
  // The burn hid the cue sheet editor; closing the progress window shows it again.
  bool editorHiddenByBurn_ = false;
  std::optional<bool> editorOpenAtShutdown_;
  bool quitRequested_ = false;
  // False when the settings file exists but could not be read at start: it is not
  // replaced by the defaults at exit.
  bool saveSettingsAtExit_ = true;
};

}  // namespace scorch
