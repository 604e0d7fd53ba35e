#include "settings/gui/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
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

#include "disc/model/timetext.h"
#include "drive/model/writerscan.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/model/paths.h"
#include "settings/model/gaintext.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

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

SettingsDialog::SettingsDialog(const StringTable& texts, QWidget* parent)
    : QDialog(parent), systemTempPath(systemTempFolder()), texts_(texts) {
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

  connect(writerBox, &QComboBox::activated, this, [this](int index) { emit writerChosen(writerBox->itemText(index)); });
  connect(tempFolderButton, &QToolButton::clicked, this, &SettingsDialog::chooseTempFolder);
  tempFolderEdit->installEventFilter(this);
  connect(defaultDecodersButton, &QPushButton::clicked, this, &SettingsDialog::restoreDefaultDecoders);
  connect(defaultGainButton, &QPushButton::clicked, this, &SettingsDialog::restoreDefaultGains);
  for (const GainControls& group : gainGroups()) wireGainGroup(group);
  updateEnabling();
}

// The values the controls hold before the settings file is read: the keys' defaults. They
// survive only where loading stops early. The temp folder starts as the system's temporary
// folder, a place every user can write to.
void SettingsDialog::setStartValues() {
  const Settings start = startSettings(systemTempPath);
  auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  setDecoderTexts(start);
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

void SettingsDialog::setDecoderTexts(const Settings& settings) {
  const std::string* templates[] = {&settings.Aac, &settings.Ape, &settings.Flac, &settings.Mp3, &settings.Mpc,
                                    &settings.Ofr, &settings.Ogg, &settings.Shn,  &settings.Wv};
  const std::array<QLineEdit*, 9> edits = decoderEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(QString::fromStdString(*templates[i]));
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
  updateEnabling();
  QDialog::showEvent(event);
}

// --- The writer list ---

void SettingsDialog::setWriterEntries(const std::vector<std::string>& entries) {
  writerBox->clear();
  for (const std::string& entry : entries) writerBox->addItem(QString::fromStdString(entry));
}

void SettingsDialog::showChosenWriter(const std::string& writerId) {
  for (int i = 0; i < writerBox->count(); ++i) {
    if (writerIdOf(writerBox->itemText(i).toStdString()) == writerId) {
      writerBox->setCurrentIndex(i);
      return;
    }
  }
}

// --- The temp folder ---

void SettingsDialog::tempFolderEditLeft() {
  const std::string folder = usableTempFolder(tempFolderEdit->text().toStdString(), systemTempPath);
  tempFolderEdit->setText(QString::fromStdString(folder));
}

void SettingsDialog::chooseTempFolder() {
  auto* chooser = new TempFolderDialog(texts_, this);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->move(pos() + QPoint(8, 27));
  chooser->showFolder(tempFolderEdit->text());
  connect(chooser->okButton, &QPushButton::clicked, this, [this, chooser] {
    const QString folder = chooser->chosenFolder();
    // The top of the tree or a place that is no folder leaves the edit as it is.
    if (isAbsolutePath(folder.toStdString()))
      tempFolderEdit->setText(QString::fromStdString(withTrailingSlash(folder.toStdString())));
    chooser->close();
    tempFolderEdit->setFocus(Qt::OtherFocusReason);
  });
  chooser->open();
}

// --- Decoders ---

void SettingsDialog::restoreDefaultDecoders() { setDecoderTexts(defaultSettings(systemTempPath)); }

// --- ReplayGain ---

std::array<SettingsDialog::GainControls, 2> SettingsDialog::gainGroups() const {
  return {GainControls{albumGainBox, albumGainEdit, albumGainSpinner, albumLimiterBox, albumDitherBox, albumDitherTypeBox},
          GainControls{trackGainBox, trackGainEdit, trackGainSpinner, trackLimiterBox, trackDitherBox, trackDitherTypeBox}};
}

void SettingsDialog::wireGainGroup(const GainControls& group) {
  connect(group.gainBox, &QCheckBox::toggled, this, &SettingsDialog::updateEnabling);
  connect(group.ditherBox, &QCheckBox::toggled, this, &SettingsDialog::updateEnabling);
  group.edit->installEventFilter(this);
  // An arrow click shows the new value in the edit, selected, with the focus there.
  QLineEdit* edit = group.edit;
  GainSpinner* spinner = group.spinner;
  connect(spinner, &GainSpinner::clicked, this, [edit, spinner] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(QString::fromStdString(GainText(spinner->value())));
    edit->selectAll();
  });
}

void SettingsDialog::updateEnabling() {
  for (const GainControls& group : gainGroups()) {
    group.edit->setEnabled(group.gainBox->isChecked());
    group.spinner->setEnabled(group.gainBox->isChecked());
    group.ditherTypeBox->setEnabled(group.ditherBox->isChecked());
  }
}

void SettingsDialog::restoreDefaultGains() {
  for (const GainControls& group : gainGroups()) {
    group.gainBox->setChecked(false);
    group.edit->setText(QStringLiteral("0.0"));
    group.spinner->setValue(0);
    group.limiterBox->setChecked(false);
    group.ditherBox->setChecked(true);
    group.ditherTypeBox->setCurrentIndex(2);  // with medium noise shaping
  }
  updateEnabling();
}

std::optional<int> SettingsDialog::gainTenthsOf(QLineEdit* edit) {
  try {
    return GainTenths(edit->text().toStdString());
  } catch (const ConversionError& e) {
    Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(e.what()));
    return std::nullopt;
  }
}

void SettingsDialog::gainEditLeft(QLineEdit* edit) {
  for (const GainControls& group : gainGroups()) {
    if (group.edit != edit) continue;
    const std::optional<int> tenths = gainTenthsOf(edit);
    if (!tenths) return;
    group.spinner->setValue(*tenths);  // limited to the arrows' range
    edit->setText(QString::fromStdString(GainText(group.spinner->value())));
  }
}

namespace {
// The characters a gain edit takes from the keyboard; control characters (backspace, the
// clipboard shortcuts) pass as well.
bool acceptedInGain(const QKeyEvent* key) {
  const QString text = key->text();
  if (text.isEmpty()) return true;  // arrows, Delete, Home and the like
  if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return true;  // shortcuts
  const QChar c = text.front();
  if (c.category() == QChar::Other_Control) return true;
  return text.size() == 1 && ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('.'));
}

// Leaving an edit for another control of the program; a message box or another window
// taking the focus is no leaving.
bool isLeaving(const QFocusEvent* focus) {
  return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}
}  // namespace

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tempFolderEdit) {
    if (event->type() == QEvent::FocusOut && isLeaving(static_cast<QFocusEvent*>(event))) tempFolderEditLeft();
    return QDialog::eventFilter(watched, event);
  }
  const std::array<GainControls, 2> groups = gainGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const GainControls& group = groups[i];
    if (watched != group.edit) continue;
    switch (event->type()) {
      case QEvent::KeyPress:
        if (!acceptedInGain(static_cast<QKeyEvent*>(event))) return true;  // discarded
        break;
      case QEvent::KeyRelease: {
        // The arrows follow what is typed; the text stays as typed until the edit is left.
        // A text is read once: releasing Ctrl after a paste does not report it again.
        const QString text = group.edit->text();
        if (text == releasedText_[i]) break;
        releasedText_[i] = text;
        if (const std::optional<int> tenths = gainTenthsOf(group.edit)) group.spinner->setValue(*tenths);
        break;
      }
      case QEvent::FocusOut:
        if (isLeaving(static_cast<QFocusEvent*>(event))) gainEditLeft(group.edit);
        releasedText_[i] = group.edit->text();
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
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

void TempFolderDialog::showFolder(const QString& path) {
  const QModelIndex index = folderModel->index(path);
  if (!index.isValid()) return;
  folderTree->setCurrentIndex(index);
  folderTree->scrollTo(index);
}

QString TempFolderDialog::chosenFolder() const {
  const QModelIndex index = folderTree->currentIndex();
  return index.isValid() ? folderModel->filePath(index) : QString();
}

void TempFolderDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
