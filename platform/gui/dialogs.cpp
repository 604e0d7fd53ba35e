#include "platform/gui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QList>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace scorch {

namespace {
struct Seam {
  bool testMode = false;
  QList<QMessageBox::StandardButton> answers;
  QList<QStringList> fileNames;
  QStringList shown;
  QStringList opened;
  bool desktopOpens = true;
  QString lastFilter;
  QString lastCaption;
  QString lastDirectory;
  bool lastDetailsHidden = false;
};
Seam& seam() {
  static Seam instance;
  return instance;
}

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  Seam& s = seam();
  if (s.testMode) {
    s.shown << text;
    if (!s.answers.isEmpty()) return s.answers.takeFirst();
    return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
  }
  QMessageBox box(icon, title, text, buttons, parent);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QStringList nextNames() {
  Seam& s = seam();
  return s.fileNames.isEmpty() ? QStringList() : s.fileNames.takeFirst();
}
}  // namespace

QMessageBox::StandardButton Dialogs::information(QWidget* parent, const QString& title, const QString& text) {
  return show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
QMessageBox::StandardButton Dialogs::warning(QWidget* parent, const QString& title, const QString& text) {
  return show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
QMessageBox::StandardButton Dialogs::critical(QWidget* parent, const QString& title, const QString& text) {
  return show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
QMessageBox::StandardButton Dialogs::question(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
  return show(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

QStringList Dialogs::openFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  seam().lastFilter = filter;
  seam().lastDetailsHidden = true;
  if (seam().testMode) return nextNames();
  return QFileDialog::getOpenFileNames(parent, caption, dir, filter, nullptr, QFileDialog::HideNameFilterDetails);
}
QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                              bool showHidden) {
  if (seam().testMode) return nextNames().value(0);
  if (!showHidden) return QFileDialog::getOpenFileName(parent, caption, dir, filter);
  QFileDialog dialog(parent, caption, dir, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                              bool confirmOverwrite) {
  seam().lastFilter = filter;
  seam().lastCaption = caption;
  seam().lastDirectory = dir;
  if (seam().testMode) return nextNames().value(0);
  return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                      confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}
QString Dialogs::existingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
  seam().lastCaption = caption;
  seam().lastDirectory = dir;
  if (seam().testMode) return nextNames().value(0);
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool Dialogs::openWithDesktop(const QString& path) {
  if (seam().testMode) {
    if (seam().desktopOpens) seam().opened << path;
    return seam().desktopOpens;
  }
  // The desktop's opener starts whether or not a program is set for the type, so the
  // desktop's own table of default programs is asked first where it can be.
  const QString type = QMimeDatabase().mimeTypeForFile(path).name();
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (!query.isEmpty()) {
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
        process.readAllStandardOutput().trimmed().isEmpty())
      return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList Dialogs::openedFiles() { return seam().opened; }
void Dialogs::setDesktopOpens(bool opens) { seam().desktopOpens = opens; }
QString Dialogs::lastFileFilter() { return seam().lastFilter; }
QString Dialogs::lastFileCaption() { return seam().lastCaption; }
QString Dialogs::lastFileDirectory() { return seam().lastDirectory; }
bool Dialogs::lastFilterDetailsHidden() { return seam().lastDetailsHidden; }

void Dialogs::setTestMode(bool on) { seam().testMode = on; }
bool Dialogs::testMode() { return seam().testMode; }
void Dialogs::setNextAnswer(QMessageBox::StandardButton answer) { seam().answers << answer; }
void Dialogs::setNextFileNames(const QStringList& names) { seam().fileNames << names; }
QStringList Dialogs::shownMessages() { return seam().shown; }
void Dialogs::resetForTest() {
  Seam& s = seam();
  s.answers.clear();
  s.fileNames.clear();
  s.shown.clear();
  s.opened.clear();
  s.desktopOpens = true;
  s.lastFilter.clear();
  s.lastCaption.clear();
  s.lastDirectory.clear();
  s.lastDetailsHidden = false;
  s.testMode = true;
}

}  // namespace scorch
