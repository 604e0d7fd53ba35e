#include "app/core/programcore.h"

#include <QCollator>
#include <QDir>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/burnsettings.h"
#include "app/core/listcommands.h"
#include "app/core/listsheet.h"
#include "burn/model/jobfolder.h"
#include "platform/core/folders.h"
#include "platform/model/atomicfile.h"
#include "platform/model/paths.h"

namespace scorch {

namespace {
// How long the end of the program waits for cdrdao to stop a write in order.
constexpr int kWriteStopWaitMs = 120000;
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

ProgramCore::ProgramCore()
    : settings_(systemTempFolder()),
      intake_(disc_, strings_, static_cast<IntakeObserver&>(*this)),
      drive_(runner_, strings_),
      session_(strings_, runner_, &disc_),
      imageFolder_(withTrailingSlash(QDir::homePath().toStdString())) {
  // A file whose decoder program is not installed is not taken in.
  intake_.setDecoderTemplates(&settings_.values().decoders);
  // Names are sorted the way the user's locale sorts them, without regard to case.
  strings_.setCompare([](std::string_view a, std::string_view b) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
  });
  connect(&session_, &BurnSession::activityChanged, this, &ProgramCore::burnActivityChanged);
}

ProgramCore::~ProgramCore() {
  abandonJobs();
  // The job folder goes with the program.
  jobFolder_.remove();
}

void ProgramCore::abandonJobs() {
  // A write is never killed: cdrdao is asked to stop in order, and waited for.
  if (burnStage() == BurnStage::Writing && runner_.isRunning()) {
    runner_.terminate();
    runner_.waitForEnd(kWriteStopWaitMs);
  }
  session_.abandon();
}

SettingsLoadResult ProgramCore::loadSettings() {
  const SettingsLoadResult result = settings_.load(settingsFilePath(programFolder()));
  // A file that could not be read may hold the user's settings: it is left as it is.
  saveSettingsAtExit_ = !result.unreadable;
  // Job folders that Scorches killed earlier left behind go now.
  removeStaleJobFolders(usableTempFolder(settings_.values().tempFolder, systemTempPath()));
  return result;
}

bool ProgramCore::saveSettings(Message* error) {
  if (!saveSettingsAtExit_) return true;
  return settings_.save(settingsFilePath(programFolder()), error);
}

void ProgramCore::loadLanguage() { strings_.loadLanguageFile(languageFolder(), settings_.values().language); }

template <class Change>
bool ProgramCore::step(const std::string& mergeKey, bool edit, Change&& change) {
  if (burnActive()) return false;
  Disc::Contents before = disc_.contents();
  change();
  if (!(before == disc_.contents())) {
    history_.record(std::move(before), disc_, mergeKey);
    if (edit) editedSinceSave_ = true;
  } else if (mergeKey.empty()) {
    history_.closeStep();
  }
  emit historyChanged();
  return true;
}

bool ProgramCore::drop(std::vector<std::string> paths) {
  return step({}, false, [&] {
    intake_.drop(std::move(paths));
    // A saved list opened into an empty list is the list's file now, as saved.
    if (const std::optional<std::string> opened = intake_.takeOpenedList()) {
      listFile_ = *opened;
      savedContents_ = disc_.contents();
      editedSinceSave_ = false;
    }
  });
}

bool ProgramCore::clearList() {
  return step({}, true, [&] { clearDisc(disc_, jobDirectory()); });
}

bool ProgramCore::deleteTracks(const std::vector<int>& rows) {
  return step({}, true, [&] { scorch::deleteTracks(disc_, rows, jobDirectory()); });
}

bool ProgramCore::moveTracks(const std::vector<int>& selectedRows, int targetRow) {
  return step({}, true, [&] { disc_.move(selectedRows, targetRow); });
}

bool ProgramCore::editTrack(int row, const TrackEdit& edit) {
  if (row < 0 || row >= disc_.trackCount()) return false;
  return step({}, true, [&] { disc_.editTrack(row, edit); });
}

bool ProgramCore::editTrackAndDisc(int row, const TrackEdit& track, const DiscEdit& disc) {
  if (row < 0 || row >= disc_.trackCount()) return false;
  return step({}, true, [&] {
    disc_.editTrack(row, track);
    disc_.editDisc(disc);
  });
}

bool ProgramCore::editTrackTitle(int row, const std::string& title) {
  if (row < 0 || row >= disc_.trackCount()) return false;
  return step({}, true, [&] { disc_.setTrackTitle(row, title); });
}

bool ProgramCore::editTrackPerformer(int row, const std::string& performer) {
  if (row < 0 || row >= disc_.trackCount()) return false;
  return step({}, true, [&] { disc_.setTrackPerformer(row, performer); });
}

bool ProgramCore::editDisc(const DiscEdit& edit) {
  return step({}, true, [&] { disc_.editDisc(edit); });
}

bool ProgramCore::enterArtist(const std::string& artist) {
  return step("artist", true, [&] { disc_.enterArtist(artist); });
}

bool ProgramCore::enterTitle(const std::string& title) {
  return step("title", true, [&] { disc_.enterTitle(title); });
}

bool ProgramCore::enterCatalog(const std::string& catalog) {
  return step("catalog", true, [&] { disc_.enterCatalog(catalog); });
}

bool ProgramCore::undo() {
  if (burnActive() || !history_.undo(disc_)) return false;
  editedSinceSave_ = true;
  emit historyChanged();
  return true;
}

bool ProgramCore::redo() {
  if (burnActive() || !history_.redo(disc_)) return false;
  editedSinceSave_ = true;
  emit historyChanged();
  return true;
}

bool ProgramCore::hasUnsavedEdits() const {
  return editedSinceSave_ && disc_.trackCount() > 0 && !(disc_.contents() == savedContents_);
}

bool ProgramCore::saveList(const std::string& path, std::string* error) {
  const ListSheetText sheet = listSheetText(disc_, path);
  if (!sheet.unnameable.empty()) {
    if (error) *error = strings_.text(TextId::ListFileUnnameable) + "\n" + sheet.unnameable;
    return false;
  }
  std::string why;
  if (!writeFileAtomically(path, sheet.text, &why)) {
    if (error) *error = strings_.text(TextId::CannotCreateNamedFile, {path}) + " " + why;
    return false;
  }
  listFile_ = path;
  savedContents_ = disc_.contents();
  editedSinceSave_ = false;
  history_.closeStep();
  emit historyChanged();
  return true;
}

void ProgramCore::setCopies(int copies) { copies_ = std::clamp(copies, 1, kMostCopies); }

std::optional<std::string> ProgramCore::writePlayList(const std::vector<int>& rows, std::string* error) {
  const std::string path = programFolder() + "scorch.m3u";
  std::string why;
  if (!writeFileAtomically(path, playListText(disc_, rows), &why)) {
    if (error) *error = strings_.text(TextId::CannotCreateNamedFile, {path}) + " " + why;
    return std::nullopt;
  }
  return path;
}

bool ProgramCore::prepareJobFolder(std::string* error) {
  // The folder of a plan being checked or burned stays as it is.
  if (burnActive()) return jobFolder_.isOpen();
  const std::string temp = withTrailingSlash(usableTempFolder(settings_.values().tempFolder, systemTempPath()));
  if (jobFolder_.isOpen() && jobFolder_.tempFolder() == temp) return true;
  if (jobFolder_.isOpen()) {
    // The decoded files go with the old folder: nothing decoded can be written again.
    jobFolder_.remove();
    disc_.setReburnReady(false);
    disc_.setDecodePosition(0);
  }
  removeStaleJobFolders(temp);
  std::string why;
  if (jobFolder_.create(temp, &why)) return true;
  if (error) *error = strings_.text(TextId::JobFolderFailed) + " " + why;
  return false;
}

BurnSettings ProgramCore::burnSettings() {
  BurnSettings b = burnSettingsFor(settings_);
  b.jobDirectory = jobFolder_.path();
  b.copies = copies_;
  return b;
}

BurnPlan ProgramCore::planBurn(BurnSettings settings, std::vector<NewFileSet::Replaceable> replaceable) {
  return scorch::planBurn(disc_, std::move(settings), std::move(replaceable));
}

bool ProgramCore::startBurn(BurnPlan plan, CheckObserver& checks, BurnObserver& observer) {
  return session_.start(std::move(plan), checks, observer);
}

void ProgramCore::setWriteTarget(WriteTarget target) {
  if (target == writeTarget_) return;
  writeTarget_ = target;
  emit writeTargetChanged();
}

WriterScan ProgramCore::scanWriters() {
  WriterScan scan = scorch::scanWriters(cdromInfoPath_);
  writerList_ = scan.entries;
  return scan;
}

DriveTarget ProgramCore::driveTarget() const { return {settings_.values().writer, settings_.values().speed}; }

bool ProgramCore::discInfo(DriveObserver& observer) { return drive_.discInfo(driveTarget(), observer); }

bool ProgramCore::erase(DriveObserver& observer) {
  return drive_.erase(driveTarget(), settings_.values().eject, settings_.values().quickErase, observer);
}

bool ProgramCore::unlock(DriveObserver& observer) { return drive_.unlock(driveTarget(), observer); }

void ProgramCore::errorRaised(const std::string& message) { emit errorReported(qs(message)); }

void ProgramCore::messageRaised(const std::string& message) { emit messageReported(qs(message)); }

void ProgramCore::filesSkipped(const std::vector<SkippedFile>& skipped) {
  emit skippedFilesReported(qs(skippedFilesMessage(skipped, strings_)));
}

void ProgramCore::longOperationStarted() { emit longOperationBegan(); }

void ProgramCore::longOperationFinished() { emit longOperationEnded(); }

}  // namespace scorch
