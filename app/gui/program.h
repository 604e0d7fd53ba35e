// The running program: the program core and the eight windows, created in a fixed order
// and destroyed in the reverse order, the settings read while the About window is created
// and saved while it is destroyed, the windows' requests wired to the core and to each
// other, and the quit signals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/programcore.h"
#include "platform/gui/closeguard.h"

namespace scorch {

class AboutDialog;
class CueEditorWindow;
class DiscInfoDialog;
class EraseDialog;
class MainWindow;
class ProgressWindow;
class QuitSignals;
class SettingsDialog;
class Translations;
class UnlockReport;
class WaitWindow;

class ScorchProgram final : private CloseGuard, private CheckObserver {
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
  // While a disc is being written, the write is never broken off: the progress window says
  // that Scorch quits when the write has ended, and it does so then.
  void quit();
  // True while a quit waits for the write to end.
  bool quitsAfterWrite() const { return quitAfterWrite_; }

  ProgramCore& core() { return core_; }
  MainWindow& main() { return *mainWindow_; }
  SettingsDialog& settingsDialog() { return *settingsDialog_; }
  EraseDialog& eraseDialog() { return *eraseDialog_; }
  CueEditorWindow& editor() { return *cueEditor_; }
  AboutDialog& about() { return *aboutDialog_; }
  DiscInfoDialog& discInfoDialog() { return *discInfoDialog_; }
  ProgressWindow& progressWindow() { return *progressWindow_; }
  WaitWindow& waitWindow() { return *waitWindow_; }

 private:
  // Connects what the windows ask for to the core and to the other windows.
  void wire();
  // The main window appeared: the language file, the texts, and the question for a writer
  // while none is chosen.
  void mainWindowShown();
  // Loads the chosen language's file and Qt's own texts for it.
  void loadLanguage();
  // The Settings button: the writer scan when no writer list is known yet, then the
  // dialog, modal.
  void openSettings();
  // Runs the writer scan and offers what it found in the settings dialog.
  WriterScan scanForWriters();
  // Tells the user that the scan found no writer, with what cdrdao said about it.
  void warnNoWriter(const WriterScan& scan);
  // The settings dialog, modal, at its place beside the main window.
  void showSettingsDialog();
  // No writer is chosen as the main window appears: with none on this computer the disc
  // image is offered; otherwise (or when the user declines) the writer is asked for.
  void askForWriter();
  // Where a disc image goes: its path without extension, and the files of its names that
  // the user agreed to replace.
  struct ImageChoice {
    std::string base;
    std::vector<NewFileSet::Replaceable> replaceable;
  };
  // The save dialog of a disc image, or nothing when the user cancelled. Existing files of
  // the image's three names are replaced only when the user says so.
  std::optional<ImageChoice> askImageBase();
  // The burn button: the list and the settings frozen into a plan, which the core checks
  // and burns, with the progress window up.
  void startBurn();
  // CheckObserver: the disc being checked (progress window, Cancel), a refusal or a
  // question in a message box, the burn beginning (the main window goes).
  void checkingDisc() override;
  void refused(const std::vector<std::string>& reasons) override;
  void confirmationNeeded(const std::string& question) override;
  void declined() override;
  void burnBegins() override;
  // A copy is written: the next blank disc is asked for (OK goes on, Cancel stops).
  void nextBlankNeeded(int written, int copies) override;
  // Cancel (or Esc) in the progress window: a burn before its write stops at once; a write
  // only once the user has confirmed that the disc will be unusable.
  void cancelBurn();
  // Reading and writing scorch.ini through the core; what went wrong is shown.
  void loadSettings();
  void saveSettings();
  // Notes in the settings whether the editor is open, as shutdown begins, before windows
  // are hidden.
  void noteEditorAtShutdown();
  // CloseGuard: the main window asks the editor about unsaved changes, the progress
  // window and the erase dialog wait for their tools.
  bool mayClose(const QWidget& window) override;

  std::vector<std::string> arguments_;
  ProgramCore core_;
  std::unique_ptr<QuitSignals> quitSignals_;
  std::unique_ptr<Translations> translations_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<SettingsDialog> settingsDialog_;
  std::unique_ptr<EraseDialog> eraseDialog_;
  std::unique_ptr<CueEditorWindow> cueEditor_;
  std::unique_ptr<AboutDialog> aboutDialog_;
  std::unique_ptr<DiscInfoDialog> discInfoDialog_;
  std::unique_ptr<ProgressWindow> progressWindow_;
  std::unique_ptr<WaitWindow> waitWindow_;
  std::unique_ptr<UnlockReport> unlockReport_;
  // The burn hid the cue sheet editor; closing the progress window shows it again.
  bool editorHiddenByBurn_ = false;
  bool editorNotedAtShutdown_ = false;
  bool quitRequested_ = false;
  bool quitAfterWrite_ = false;
};

}  // namespace scorch
