#include "settings/gui/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <iterator>

#include "platform/core/folders.h"
#include "settings/model/settings.h"
#include "settings/model/stringtable.h"

namespace scorch {

namespace {
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Re-texts a list whose entries are translated, keeping the selected entry.
void retextList(QComboBox* list, const QStringList& entries) {
  const int selected = list->currentIndex();
  for (int i = 0; i < entries.size(); ++i) {
    if (i < list->count())
      list->setItemText(i, entries[i]);
    else
      list->addItem(entries[i]);
  }
  list->setCurrentIndex(selected);
}
}  // namespace

// --- GainSpinner ---------------------------------------------------------------------------

GainSpinner::GainSpinner(QWidget* parent) : QWidget(parent) {
  up_ = named(new QToolButton(this), "upButton");
  up_->setArrowType(Qt::UpArrow);
  up_->setAutoRepeat(true);
  up_->setFocusPolicy(Qt::NoFocus);
  down_ = named(new QToolButton(this), "downButton");
  down_->setArrowType(Qt::DownArrow);
  down_->setAutoRepeat(true);
  down_->setFocusPolicy(Qt::NoFocus);
  for (QToolButton* b : {up_, down_}) b->setFixedSize(16, 11);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  connect(up_, &QToolButton::clicked, this, [this] {
    stepUp();
    emit clicked(true);
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    stepDown();
    emit clicked(false);
  });
}

void GainSpinner::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum < minimum ? minimum : maximum;
  setValue(value_);
}

void GainSpinner::setValue(int value) {
  const int limited = value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
  if (limited == value_) return;
  value_ = limited;
  emit valueChanged(value_);
}

void GainSpinner::stepUp() { setValue(value_ > maximum_ - step_ ? maximum_ : value_ + step_); }

void GainSpinner::stepDown() { setValue(value_ < minimum_ + step_ ? minimum_ : value_ - step_); }

// --- SettingsDialog ----------------------------------------------------------------------

std::array<QLineEdit*, 9> SettingsDialog::decoderEdits() const {
  return {aacDecoderEdit, apeDecoderEdit, flacDecoderEdit, mp3DecoderEdit, mpcDecoderEdit, ofrDecoderEdit, oggDecoderEdit, shnDecoderEdit, wvDecoderEdit};
}

SettingsDialog::SettingsDialog(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("settingsDialog"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  pages = named(new QTabWidget(this), "pages");
  generalPage = buildGeneralPage();
  decodersPage = buildDecodersPage();
  replayGainPage = buildReplayGainPage();
  pages->addTab(generalPage, QString());
  pages->addTab(decodersPage, QString());
  pages->addTab(replayGainPage, QString());
  pages->setCurrentIndex(0);

  okButton = named(new QPushButton(this), "okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &SettingsDialog::onOkClicked);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(pages);
  layout->addLayout(buttons);

  setStartValues();
}

// The values the controls hold before the settings file is read: the keys' defaults. They
// survive only where loading stops early. The temp folder starts as the system's temporary
// folder, a place every user can write to.
void SettingsDialog::setStartValues() {
  const Settings start = startSettings(systemTempFolder());
  auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  const std::string* templates[] = {&start.Aac, &start.Ape, &start.Flac, &start.Mp3, &start.Mpc,
                                    &start.Ofr, &start.Ogg, &start.Shn,  &start.Wv};
  const std::array<QLineEdit*, 9> edits = decoderEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(qs(*templates[i]));
  tempFolderEdit->setText(qs(start.Temp));
  cdTextBox->setChecked(start.CDTEXT);
  albumGainBox->setChecked(start.AlbumAdditionalGain);
  albumGainEdit->setText(qs(start.AlbumAdditionalGainValue));
  albumLimiterBox->setChecked(start.AlbumHardLimiter);
  albumDitherBox->setChecked(start.AlbumDither);
  albumDitherTypeBox->setCurrentIndex(start.AlbumDitherType);
  trackGainBox->setChecked(start.TrackAdditionalGain);
  trackGainEdit->setText(qs(start.TrackAdditionalGainValue));
  trackLimiterBox->setChecked(start.TrackHardLimiter);
  trackDitherBox->setChecked(start.TrackDither);
  trackDitherTypeBox->setCurrentIndex(start.TrackDitherType);
}

SettingsDialog::~SettingsDialog() = default;

QString SettingsDialog::text(TextId id) const { return QString::fromStdString(texts_.text(id)); }

QWidget* SettingsDialog::buildGeneralPage() {
  auto* page = named(new QWidget, "generalPage");

  writerGroup = named(new QGroupBox(page), "writerGroup");
  writerBox = named(new QComboBox(writerGroup), "writerBox");
  writerBox->setEditable(false);
  writerBox->setMinimumWidth(300);
  cdTextBox = named(new QCheckBox(writerGroup), "cdTextBox");
  auto* writer = new QVBoxLayout(writerGroup);
  writer->addWidget(writerBox);
  writer->addWidget(cdTextBox);

  tempFolderGroup = named(new QGroupBox(page), "tempFolderGroup");
  tempFolderEdit = named(new QLineEdit(tempFolderGroup), "tempFolderEdit");
  tempFolderButton = named(new QToolButton(tempFolderGroup), "tempFolderButton");
  tempFolderButton->setText(QStringLiteral("..."));
  auto* temp = new QHBoxLayout(tempFolderGroup);
  temp->addWidget(tempFolderEdit, 1);
  temp->addWidget(tempFolderButton);

  languageGroup = named(new QGroupBox(page), "languageGroup");
  languageBox = named(new QComboBox(languageGroup), "languageBox");
  languageBox->setEditable(false);
  languageBox->setMaxVisibleItems(14);
  languageBox->addItem(QStringLiteral("English"));
  languageBox->setEnabled(false);
  auto* language = new QVBoxLayout(languageGroup);
  language->addWidget(languageBox);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(writerGroup);
  layout->addWidget(tempFolderGroup);
  layout->addWidget(languageGroup);
  layout->addStretch(1);
  return page;
}

QWidget* SettingsDialog::buildDecodersPage() {
  auto* page = named(new QWidget, "decodersPage");
  QLineEdit** edits[] = {&aacDecoderEdit, &apeDecoderEdit, &flacDecoderEdit, &mp3DecoderEdit, &mpcDecoderEdit,
                         &ofrDecoderEdit, &oggDecoderEdit, &shnDecoderEdit, &wvDecoderEdit};
  static const char* const names[] = {"aacDecoderEdit", "apeDecoderEdit", "flacDecoderEdit", "mp3DecoderEdit", "mpcDecoderEdit",
                                      "ofrDecoderEdit", "oggDecoderEdit", "shnDecoderEdit",  "wvDecoderEdit"};
  // Fixed labels: the file types, not translated.
  static const char* const labels[] = {".aac", ".ape", ".flac", ".mp3", ".mpc", ".ofr", ".ogg", ".shn", ".wv"};
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    QLineEdit* edit = named(new QLineEdit(page), names[i]);
    auto* label = new QLabel(QLatin1String(labels[i]), page);
    label->setObjectName(QString::fromLatin1(names[i]).replace(QLatin1String("Edit"), QLatin1String("Label")));
    label->setBuddy(edit);
    form->addRow(label, edit);
    *edits[i] = edit;
  }
  defaultDecodersButton = named(new QPushButton(page), "defaultDecodersButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(defaultDecodersButton);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

QGroupBox* SettingsDialog::buildGainGroup(const char* prefix, QCheckBox*& ag, QLineEdit*& edit, GainSpinner*& upDown,
                                        QCheckBox*& hl, QCheckBox*& dither, QComboBox*& ditherList) {
  const QString p = QLatin1String(prefix);
  auto* group = new QGroupBox;
  group->setObjectName(p + QStringLiteral("GainGroup"));
  ag = new QCheckBox(group);
  ag->setObjectName(QStringLiteral("%1GainBox").arg(p));
  edit = new QLineEdit(group);
  edit->setObjectName(QStringLiteral("%1GainEdit").arg(p));
  edit->setFixedWidth(48);
  upDown = new GainSpinner(group);
  upDown->setObjectName(QStringLiteral("%1GainSpinner").arg(p));
  upDown->setRange(-120, 120);
  upDown->setSingleStep(1);
  upDown->setValue(0);
  auto* dB = new QLabel(QStringLiteral("dB"), group);
  hl = new QCheckBox(group);
  hl->setObjectName(QStringLiteral("%1LimiterBox").arg(p));
  dither = new QCheckBox(group);
  dither->setObjectName(QStringLiteral("%1DitherBox").arg(p));
  ditherList = new QComboBox(group);
  ditherList->setObjectName(QStringLiteral("%1DitherTypeBox").arg(p));
  ditherList->setEditable(false);
  // The four entries exist from the start so that the stored choice can be selected
  // before the dialog is first shown; showing re-texts them.
  for (TextId id : {TextId::DitherWithoutShaping, TextId::DitherLightShaping, TextId::DitherMediumShaping, TextId::DitherHeavyShaping}) ditherList->addItem(text(id));

  auto* gain = new QHBoxLayout;
  gain->addWidget(ag);
  gain->addStretch(1);
  gain->addWidget(edit);
  gain->addWidget(upDown);
  gain->addWidget(dB);
  auto* ditherRow = new QHBoxLayout;
  ditherRow->addWidget(dither);
  ditherRow->addWidget(ditherList, 1);
  auto* layout = new QVBoxLayout(group);
  layout->addLayout(gain);
  layout->addWidget(hl);
  layout->addLayout(ditherRow);
  return group;
}

QWidget* SettingsDialog::buildReplayGainPage() {
  auto* page = named(new QWidget, "replayGainPage");
  albumGainGroup = buildGainGroup("album", albumGainBox, albumGainEdit, albumGainSpinner, albumLimiterBox, albumDitherBox,
                                albumDitherTypeBox);
  trackGainGroup = buildGainGroup("track", trackGainBox, trackGainEdit, trackGainSpinner, trackLimiterBox, trackDitherBox,
                                trackDitherTypeBox);
  albumGainGroup->setParent(page);
  trackGainGroup->setParent(page);
  // Five characters hold the widest gain, "-12.0"; the track edit has no limit.
  albumGainEdit->setMaxLength(5);
  defaultGainButton = named(new QPushButton(page), "defaultGainButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(defaultGainButton);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(albumGainGroup);
  layout->addWidget(trackGainGroup);
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

void SettingsDialog::applyShownTexts() {
  setWindowTitle(text(TextId::SettingsTitle));
  okButton->setText(text(TextId::OkButton));
  pages->setTabText(0, text(TextId::GeneralPage));
  pages->setTabText(1, text(TextId::DecodersPage));
  pages->setTabText(2, text(TextId::ReplayGain));
  writerGroup->setTitle(text(TextId::WriterGroup));
  cdTextBox->setText(text(TextId::CdTextBox));
  tempFolderGroup->setTitle(text(TextId::TempFolderGroup));
  languageGroup->setTitle(text(TextId::LanguageGroup));
  defaultDecodersButton->setText(text(TextId::DefaultButton));
  defaultGainButton->setText(text(TextId::DefaultButton));
  albumGainGroup->setTitle(text(TextId::AlbumGain));
  trackGainGroup->setTitle(text(TextId::TrackGain));
  const QStringList dither{text(TextId::DitherWithoutShaping), text(TextId::DitherLightShaping), text(TextId::DitherMediumShaping), text(TextId::DitherHeavyShaping)};
  for (QCheckBox* ag : {albumGainBox, trackGainBox}) ag->setText(text(TextId::AdditionalGainBox));
  for (QCheckBox* hl : {albumLimiterBox, trackLimiterBox}) hl->setText(text(TextId::HardLimiterBox));
  for (QCheckBox* d : {albumDitherBox, trackDitherBox}) d->setText(text(TextId::DitherBox));
  retextList(albumDitherTypeBox, dither);
  retextList(trackDitherTypeBox, dither);
}

void SettingsDialog::onOkClicked() { close(); }

void SettingsDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

// --- TempFolderDialog --------------------------------------------------------------------------

TempFolderDialog::TempFolderDialog(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("tempFolderDialog"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(320, 400);

  folderModel = new QFileSystemModel(this);
  folderModel->setObjectName(QStringLiteral("folderModel"));
  folderModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folderModel->setReadOnly(true);
  folderModel->setRootPath(QString());

  folderTree = named(new QTreeView(this), "folderTree");
  folderTree->setModel(folderModel);
  folderTree->setHeaderHidden(true);
  for (int column = 1; column < folderModel->columnCount(); ++column) folderTree->hideColumn(column);
  folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
  folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);

  okButton = named(new QPushButton(this), "okButton");
  okButton->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folderTree, 1);
  layout->addLayout(buttons);
}

TempFolderDialog::~TempFolderDialog() = default;

void TempFolderDialog::applyShownTexts() {
  setWindowTitle(QString::fromStdString(texts_.text(TextId::TempFolderTitle)));
  okButton->setText(QString::fromStdString(texts_.text(TextId::OkButton)));
}

void TempFolderDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
