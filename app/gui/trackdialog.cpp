#include "app/gui/trackdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "disc/model/disccodes.h"
#include "disc/model/timetext.h"
#include "platform/gui/dialogs.h"
#include "texts/model/stringtable.h"
#include "texts/model/textid.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.trimmed().toStdString(); }
// Room for a title of CD-TEXT's usual length.
constexpr int kFieldWidth = 260;
}  // namespace

TrackDialog::TrackDialog(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("trackDialog"));
  setWindowModality(Qt::WindowModal);

  trackGroup_ = new QGroupBox(this);
  trackGroup_->setObjectName(QStringLiteral("trackGroup"));
  auto* trackForm = new QFormLayout(trackGroup_);
  trackForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  titleEdit_ = addField(trackForm, titleLabel_, "trackTitleEdit");
  performerEdit_ = addField(trackForm, performerLabel_, "trackPerformerEdit");
  songwriterEdit_ = addField(trackForm, songwriterLabel_, "songwriterEdit");
  composerEdit_ = addField(trackForm, composerLabel_, "composerEdit");
  arrangerEdit_ = addField(trackForm, arrangerLabel_, "arrangerEdit");
  messageEdit_ = addField(trackForm, messageLabel_, "trackMessageEdit");
  isrcEdit_ = addField(trackForm, isrcLabel_, "isrcEdit");
  isrcEdit_->setMaxLength(20);
  pauseEdit_ = addField(trackForm, pauseLabel_, "pauseEdit");
  pauseEdit_->setPlaceholderText(QStringLiteral("mm:ss:ff"));
  pregapNote_ = new QLabel(trackGroup_);
  pregapNote_->setObjectName(QStringLiteral("pregapNote"));
  pregapNote_->setWordWrap(true);
  trackForm->addRow(pregapNote_);

  discGroup_ = new QGroupBox(this);
  discGroup_->setObjectName(QStringLiteral("discGroup"));
  auto* discForm = new QFormLayout(discGroup_);
  discForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  discTitleEdit_ = addField(discForm, discTitleLabel_, "discTitleEdit");
  discPerformerEdit_ = addField(discForm, discPerformerLabel_, "discPerformerEdit");
  catalogEdit_ = addField(discForm, catalogLabel_, "catalogEdit");
  catalogEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}")), catalogEdit_));
  catalogEdit_->setClearButtonEnabled(true);
  discMessageEdit_ = addField(discForm, discMessageLabel_, "discMessageEdit");

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  okButton_->setObjectName(QStringLiteral("okButton"));
  cancelButton_ = buttons->addButton(QDialogButtonBox::Cancel);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TrackDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TrackDialog::reject);

  auto* groups = new QHBoxLayout;
  groups->addWidget(trackGroup_, 3);
  groups->addWidget(discGroup_, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(buttons);
  setMinimumWidth(2 * kFieldWidth + 240);
}

TrackDialog::~TrackDialog() = default;

QLineEdit* TrackDialog::addField(QFormLayout* form, QLabel*& label, const char* name) {
  auto* edit = new QLineEdit(form->parentWidget());
  edit->setObjectName(QLatin1String(name));
  edit->setMinimumWidth(kFieldWidth / 2);
  label = new QLabel(form->parentWidget());
  label->setBuddy(edit);
  form->addRow(label, edit);
  return edit;
}

void TrackDialog::applyTexts() {
  const auto text = [this](TextId id) { return qs(texts_.text(id)); };
  setWindowTitle(text(TextId::TrackDialogTitle));
  trackGroup_->setTitle(qs(texts_.text(TextId::TrackGroupTitle, {twoDigits(row_ + 1)})));
  discGroup_->setTitle(text(TextId::DiscGroupTitle));
  titleLabel_->setText(text(TextId::TitleLabel));
  performerLabel_->setText(text(TextId::PerformerColumn));
  songwriterLabel_->setText(text(TextId::SongwriterLabel));
  composerLabel_->setText(text(TextId::ComposerLabel));
  arrangerLabel_->setText(text(TextId::ArrangerLabel));
  messageLabel_->setText(text(TextId::MessageLabel));
  isrcLabel_->setText(text(TextId::IsrcLabel));
  pauseLabel_->setText(text(TextId::PauseLabel));
  pauseEdit_->setToolTip(text(TextId::PauseHint));
  discTitleLabel_->setText(text(TextId::TitleLabel));
  discPerformerLabel_->setText(text(TextId::PerformerColumn));
  catalogLabel_->setText(text(TextId::CatalogLabel));
  catalogEdit_->setToolTip(text(TextId::CatalogHint));
  discMessageLabel_->setText(text(TextId::MessageLabel));
  okButton_->setText(text(TextId::OkButton));
  cancelButton_->setText(text(TextId::CancelButton));
  const bool note = indexPregap_.count() > 0;
  pregapNote_->setVisible(note);
  if (note) pregapNote_->setText(qs(texts_.text(TextId::IndexPregapNote, {indexPregap_.text()})));
}

void TrackDialog::load(const Disc& disc, int row) {
  row_ = row;
  const Track& track = disc.track(row);
  titleEdit_->setText(qs(track.title));
  performerEdit_->setText(qs(track.performer));
  songwriterEdit_->setText(qs(track.songwriter));
  composerEdit_->setText(qs(track.composer));
  arrangerEdit_->setText(qs(track.arranger));
  messageEdit_->setText(qs(track.message));
  isrcEdit_->setText(qs(track.isrc));
  pauseEdit_->setText(track.pause().count() > 0 ? qs(track.pause().text()) : QString());
  indexPregap_ = track.fromCueSheet() ? track.pregapLength : Frames(0);
  discTitleEdit_->setText(qs(disc.title()));
  discPerformerEdit_->setText(qs(disc.artist()));
  catalogEdit_->setText(qs(disc.catalog()));
  discMessageEdit_->setText(qs(disc.message()));
  applyTexts();
  titleEdit_->setFocus();
  titleEdit_->selectAll();
}

std::optional<Frames> TrackDialog::pauseOf(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return Frames(0);
  static const QRegularExpression time(QStringLiteral("^([0-9]{1,3}):([0-5][0-9]):([0-6][0-9]|7[0-4])$"));
  const QRegularExpressionMatch m = time.match(t);
  if (!m.hasMatch()) return std::nullopt;
  return Frames((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * Frames::kPerSecond + m.captured(3).toInt());
}

std::string TrackDialog::isrcOf(const QString& text) {
  QString code = text.toUpper();
  code.remove(QLatin1Char('-'));
  code.remove(QLatin1Char(' '));
  return code.toStdString();
}

TrackEdit TrackDialog::trackEdit() const {
  TrackEdit edit;
  edit.title = ss(titleEdit_->text());
  edit.performer = ss(performerEdit_->text());
  edit.songwriter = ss(songwriterEdit_->text());
  edit.composer = ss(composerEdit_->text());
  edit.arranger = ss(arrangerEdit_->text());
  edit.message = ss(messageEdit_->text());
  edit.isrc = isrcOf(isrcEdit_->text());
  edit.pause = pauseOf(pauseEdit_->text()).value_or(Frames(0));
  return edit;
}

DiscEdit TrackDialog::discEdit() const {
  return DiscEdit{ss(discTitleEdit_->text()), ss(discPerformerEdit_->text()), ss(catalogEdit_->text()),
                  ss(discMessageEdit_->text())};
}

void TrackDialog::accept() {
  const auto refuse = [this](TextId why, QLineEdit* field) {
    Dialogs::warning(this, windowTitle(), qs(texts_.text(why)));
    field->setFocus();
    field->selectAll();
  };
  const std::string isrc = isrcOf(isrcEdit_->text());
  if (!isrc.empty() && !isValidIsrc(isrc)) return refuse(TextId::IsrcInvalid, isrcEdit_);
  if (!pauseOf(pauseEdit_->text())) return refuse(TextId::PauseInvalid, pauseEdit_);
  const std::string catalog = ss(catalogEdit_->text());
  if (!catalog.empty() && !isValidCatalog(catalog)) return refuse(TextId::CatalogEntryInvalid, catalogEdit_);
  QDialog::accept();
}

}  // namespace scorch
