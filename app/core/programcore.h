// The running program apart from its windows. It owns the disc being prepared, the
// interface texts, the settings, the intake, the tool runner, the job folder and the burn
// session; it loads the language, writes the Play list, plans and starts the burns and
// runs the drive commands. The
// windows show its models and call on it for the work; what it has to tell them comes as
// signals. Removing the job folder is the last thing it does.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/burnsession.h"
#include "app/core/intake.h"
#include "burn/core/burnjob.h"
#include "burn/model/jobfolder.h"
#include "disc/model/disc.h"
#include "disc/model/listhistory.h"
#include "drive/core/drivecommands.h"
#include "drive/core/writerscanner.h"
#include "runner/core/toolrunner.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

namespace scorch {

// Where the burn button sends the disc: to the CD writer, or into a disc image.
enum class WriteTarget { Writer, Image };

class ProgramCore final : public QObject, private IntakeObserver {
  Q_OBJECT

 public:
  ProgramCore();
  ~ProgramCore() override;
  ProgramCore(const ProgramCore&) = delete;
  ProgramCore& operator=(const ProgramCore&) = delete;

  Disc& disc() { return disc_; }
  const StringTable& strings() const { return strings_; }
  SettingsModel& settings() { return settings_; }
  const SettingsModel& settings() const { return settings_; }
  Intake& intake() { return intake_; }
  ToolRunner& runner() { return runner_; }

  // The system's temporary folder with a trailing "/", read once at start.
  const std::string& systemTempPath() const { return settings_.defaults().tempFolder; }
  // Where the decoded files are: this program's own job folder (see JobFolder), made by the
  // first burn and kept for the session; empty before.
  const std::string& jobDirectory() const { return jobFolder_.path(); }
  // Makes sure the job folder exists in the temporary folder the settings name. A folder
  // made in another temporary folder before is removed, and with it the decoded files, so
  // the list is decoded afresh. False, with the reason, when the folder cannot be made.
  bool prepareJobFolder(std::string* error);

  // Reads scorch.ini in the program folder into the settings. A file that exists but
  // cannot be read is remembered: saveSettings() leaves it alone.
  SettingsLoadResult loadSettings();
  // Writes the settings into scorch.ini. False, with `error`, when the write failed; a file
  // that could not be read at start is not written and gives true.
  bool saveSettings(Message* error);
  // Loads the language file the settings name; without one the built-in texts rule.
  void loadLanguage();

  // The list commands, each a step that can be undone. Refused (false) while a plan is
  // checked or burned: the list waits for the burn.
  //
  // Paths dropped or added, taken in as one drop. A list Scorch saved, opened into an
  // empty list, becomes the list's file: Save List… proposes it, and it counts as saved.
  bool drop(std::vector<std::string> paths);
  bool clearList();
  bool deleteTracks(const std::vector<int>& rows);
  // Rows 1-based, as Disc::move takes them.
  bool moveTracks(const std::vector<int>& selectedRows, int targetRow);
  // The user's edits of texts and pauses (0-based rows). Typing into one field makes one step.
  bool editTrack(int row, const TrackEdit& edit);
  // The track dialog's OK: the track's and the disc's edits as one step.
  bool editTrackAndDisc(int row, const TrackEdit& track, const DiscEdit& disc);
  bool editTrackTitle(int row, const std::string& title);
  bool editTrackPerformer(int row, const std::string& performer);
  bool editDisc(const DiscEdit& edit);
  bool enterArtist(const std::string& artist);
  bool enterTitle(const std::string& title);
  bool enterCatalog(const std::string& catalog);
  // Undo and redo of the steps above.
  bool canUndo() const { return !burnActive() && history_.canUndo(); }
  bool canRedo() const { return !burnActive() && history_.canRedo(); }
  bool undo();
  bool redo();

  // Save List…: the list as a cue sheet at `path` (listsheet.h). False, with the reason in
  // words for the user, when it cannot be written.
  bool saveList(const std::string& path, std::string* error);
  // The file the list was last saved as or opened from; empty before.
  const std::string& listFile() const { return listFile_; }
  // The user edited the list since it was last saved or opened, and it holds tracks that
  // differ from what was saved: quitting asks first.
  bool hasUnsavedEdits() const;
  // The user chose to drop those edits: they are not asked about again.
  void forgetUnsavedEdits() { editedSinceSave_ = false; }
  // Writes scorch.m3u in the program folder with the rows' files (0-based rows); its path,
  // or nothing with `error` when it cannot be written.
  std::optional<std::string> writePlayList(const std::vector<int>& rows, std::string* error);

  // What the next burn does, from the settings (burnSettingsFor), in the job folder.
  BurnSettings burnSettings();
  // Freezes the disc and `settings` into the plan of a burn; `replaceable` are the image's
  // files the user agreed to replace.
  BurnPlan planBurn(BurnSettings settings, std::vector<NewFileSet::Replaceable> replaceable = {});
  // Checks the plan and burns it (BurnSession): `checks` hears the checks, `observer` the
  // burn. False, and nothing happens, while another plan is checked or burned.
  bool startBurn(BurnPlan plan, CheckObserver& checks, BurnObserver& observer);
  // The user's answer to the checks' question.
  void answerBurnQuestion(bool goOn) { session_.answer(goOn); }
  // The user's answer when the next blank disc of the copies is asked for.
  void answerNextBlank(bool goOn) { session_.nextBlank(goOn); }
  // A plan is being checked or burned: the list, the settings that make a burn and the
  // drive commands wait.
  bool burnActive() const { return session_.active(); }
  // Where the next burn writes the disc; kept for the session, not in the settings (with
  // no writer on this computer, the image is offered at every start).
  WriteTarget writeTarget() const { return writeTarget_; }
  void setWriteTarget(WriteTarget target);
  // How many discs a burn writes (1 to kMostCopies), each from the same decoded files and
  // TOC file; kept for the session.
  static constexpr int kMostCopies = 99;
  int copies() const { return copies_; }
  void setCopies(int copies);
  // The folder the last image of this session went to; the user's home folder before.
  const std::string& imageFolder() const { return imageFolder_; }
  void setImageFolder(std::string folder) { imageFolder_ = std::move(folder); }
  // A burn has a tool or a conversion running (disk-info of its checks included).
  bool burnBusy() const { return session_.busy(); }
  // The stage the burn is in (Idle without one, Checking while the plan is checked).
  BurnStage burnStage() const { return session_.stage(); }
  // Stops the burn: see BurnSession::cancel.
  void cancelBurn() { session_.cancel(); }
  // A tool runs on the program's runner (a drive command, a burn's ReplayGain or write).
  bool toolRunning() const { return runner_.isRunning(); }
  // Lets go of every running job: tools still running no longer report to anyone. For the
  // end of the program, before the windows go.
  void abandonJobs();

  // The writers the scan found, kept for the run; empty until a scan found some.
  const std::vector<std::string>& writerList() const { return writerList_; }
  // Runs the writer scan and keeps what it found.
  WriterScan scanWriters();
  // Where the kernel lists its CD drives, offered when the scan names no writer.
  void setCdromInfoPath(std::string path) { cdromInfoPath_ = std::move(path); }

  // The drive commands, on the chosen writer at the chosen speed; Erase ejects and blanks
  // quickly as the settings say. False when the command could not start (the observer has
  // been told).
  bool discInfo(DriveObserver& observer);
  bool erase(DriveObserver& observer);
  bool unlock(DriveObserver& observer);

 signals:
  // What the intake has to tell the user: a failure, a message of the program's own, the
  // files one drop skipped (in one message, in the user's language).
  void errorReported(const QString& message);
  void messageReported(const QString& message);
  void skippedFilesReported(const QString& message);
  // The write target changed.
  void writeTargetChanged();
  // A long list operation starts and ends.
  void longOperationBegan();
  void longOperationEnded();
  // burnActive() changed.
  void burnActivityChanged();
  // What can be undone or redone changed, or the list was saved.
  void historyChanged();

 private:
  DriveTarget driveTarget() const;
  // Runs one list command as a step of the history; `edit`: the user changed the list
  // (rather than adding to it).
  template <class Change>
  bool step(const std::string& mergeKey, bool edit, Change&& change);
  // IntakeObserver
  void errorRaised(const std::string& message) override;
  void messageRaised(const std::string& message) override;
  void filesSkipped(const std::vector<SkippedFile>& skipped) override;
  void longOperationStarted() override;
  void longOperationFinished() override;

  Disc disc_;
  StringTable strings_;
  SettingsModel settings_;
  Intake intake_;
  ToolRunner runner_;
  DriveCommands drive_;
  BurnSession session_;
  JobFolder jobFolder_;
  std::vector<std::string> writerList_;
  WriteTarget writeTarget_ = WriteTarget::Writer;
  std::string imageFolder_;
  std::string cdromInfoPath_ = "/proc/sys/dev/cdrom/info";
  ListHistory history_;
  // The list as it was last saved or opened, and whether the user edited it since.
  Disc::Contents savedContents_;
  bool editedSinceSave_ = false;
  std::string listFile_;
  int copies_ = 1;
  // False when scorch.ini exists but could not be read at start.
  bool saveSettingsAtExit_ = true;
};

}  // namespace scorch
