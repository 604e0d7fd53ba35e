/*
 * Builds the modal settings dialog and its folder chooser, and keeps the controls and the shared
 * settings model in step both ways. What the user does goes through the handlers set up in
 * wireControls into the model; changes of the model come back through settingChanged or
 * settingsReplaced to showSetting, which fills the matching control. The flag showing_ breaks that
 * circle: while it is set, the handlers it guards write nothing. Texts are applied apart from the
 * values, so a change of language touches no setting. The gain edits also pass through
 * eventFilter, which ties their text to the arrows' whole number of tenths of a decibel.
 */
#include "settings/gui/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/model/paths.h"
#include "settings/model/gaintext.h"
#include "texts/model/stringtable.h"
#include "tools/model/extragain.h"

namespace scorch {

namespace {
// Hands back the same pointer with its own type, so creating, naming and storing a widget fit into
// one expression. The name is read as Latin-1.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Re-texts a list whose entries are translated, keeping the selected entry.
void retextList(QComboBox* list, const QStringList& entries) {
  // An empty list gives -1 here. The first item added to an empty list becomes current by itself,
  // so the index has to be read before the loop and set again after it. Entries of the list beyond
  // the new texts keep their old text.
  const int selected = list->currentIndex();
  for (int i = 0; i < entries.size(); ++i) {
    if (i < list->count())
      list->setItemText(i, entries[i]);
    else
      list->addItem(entries[i]);
  }
  list->setCurrentIndex(selected);
}
// The extensions of the files a decoder decodes by their format's row, in the table's order.
std::vector<std::string_view> decoderExtensions(Decoder decoder) {
  // Collects views, not copies, of the extensions. A decoder named in several rows gets the
  // extensions of all of them, and empty slots in a row are skipped.
  std::vector<std::string_view> out;
  for (const AudioFormatRow& row : audioFormatRows())
    if (row.decoder == decoder)
      for (const std::string_view ext : row.extensions)
        if (!ext.empty()) out.push_back(ext);
  return out;
}
}  // namespace

// --- GainSpinner ---------------------------------------------------------------------------

GainSpinner::GainSpinner(QWidget* parent) : QWidget(parent) {
  // A held arrow repeats its click, so the value keeps stepping. Without a focus policy the arrows
  // leave the focus where it is when pressed; otherwise pressing one would make the gain edit lose
  // the focus and be read as left.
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

  // The step comes before the signal, so a receiver that asks for value() gets the new one. The
  // signal clicked is sent even at the end of the range, where the value stays and valueChanged is
  // silent.
  connect(up_, &QToolButton::clicked, this, [this] {
    stepUp();
    emit clicked(true);
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    stepDown();
    emit clicked(false);
  });
}

// A maximum below the minimum is raised to the minimum, so the range holds at least one value. The
// current value is then put through setValue again: with a value of 50, a new range of 0 to 20
// moves it to 20 and reports the change.
void GainSpinner::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum < minimum ? minimum : maximum;
  setValue(value_);
}

// All changes of the value pass through here, so it stays inside the range, and valueChanged is
// sent just for a real change. At a maximum of 120, setting 150 gives 120, and setting 150 again
// sends nothing.
void GainSpinner::setValue(int value) {
  const int limited = value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
  if (limited == value_) return;
  value_ = limited;
  emit valueChanged(value_);
}

// The distance to the maximum is checked before adding, so the last step is shortened instead of
// overshooting. With a maximum of 120 and a step of 5, a value of 118 is above 115 and goes
// straight to 120.
void GainSpinner::stepUp() { setValue(value_ > maximum_ - step_ ? maximum_ : value_ + step_); }

// The mirror of stepUp: with a minimum of -120 and a step of 5, a value of -118 is below -115 and
// goes to -120.
void GainSpinner::stepDown() { setValue(value_ < minimum_ + step_ ? minimum_ : value_ - step_); }

// --- SettingsDialog ----------------------------------------------------------------------

SettingsDialog::SettingsDialog(const StringTable& texts, SettingsModel& settings, QWidget* parent)
    : QDialog(parent), texts_(texts), settings_(settings) {
  setObjectName(QStringLiteral("settingsDialog"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  // The tabs start without titles. applyShownTexts addresses them by position (0, 1, 2), so the
  // order of these calls and the numbers there must change together.
  pages_ = named(new QTabWidget(this), "pages");
  pages_->addTab(buildGeneralPage(), QString());
  pages_->addTab(buildDecodersPage(), QString());
  pages_->addTab(buildReplayGainPage(), QString());
  pages_->setCurrentIndex(0);

  okButton_ = named(new QPushButton(this), "okButton");
  okButton_->setDefault(true);
  // The other controls write into the settings as they are changed, so the writer is the one thing
  // left to store here, and closing the dialog by its title bar takes nothing back.
  connect(okButton_, &QPushButton::clicked, this, [this] {
    // The writer the list shows is the chosen one, also when the user left it as it was
    // (at the first start nothing is chosen yet, and the list shows its first writer).
    const int shown = writerBox_->currentIndex();
    // An empty writer list has the index -1; the stored writer is then left alone.
    if (shown >= 0 && shown < static_cast<int>(writers_.size()))
      settings_.set(&Settings::writer, writers_[static_cast<std::size_t>(shown)].id);
    close();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  auto* layout = new QVBoxLayout(this);
  // The layout holds the dialog at its preferred size: the user cannot resize it, and it adapts by
  // itself when texts of another length are put in.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  // The order matters. The stored values go in before the controls are connected, so filling them
  // calls no handler, and the dialog starts observing last, when all controls exist. The arrows
  // must follow here because buildGainGroup leaves them at 0 whatever gain is stored.
  showSettings(true);
  wireControls();
  // The texts are in place before the first layout, so the dialog opens at its size.
  applyShownTexts();
  updateEnabling();
  settings_.addObserver(this);
}

// The model is still used here, so it has to outlive the dialog. Without this call it would go on
// reporting changes to a destroyed object.
SettingsDialog::~SettingsDialog() { settings_.removeObserver(this); }

QString SettingsDialog::text(TextId id) const { return QString::fromStdString(texts_.text(id)); }

// The page is created without a parent; the tab widget takes it over in addTab. The groups belong
// to the page and the controls to their groups, so nothing here is deleted by hand.
QWidget* SettingsDialog::buildGeneralPage() {
  auto* page = named(new QWidget, "generalPage");

  writerGroup_ = named(new QGroupBox(page), "writerGroup");
  writerBox_ = named(new QComboBox(writerGroup_), "writerBox");
  writerBox_->setEditable(false);
  writerBox_->setMinimumWidth(300);
  cdTextBox_ = named(new QCheckBox(writerGroup_), "cdTextBox");
  auto* writer = new QVBoxLayout(writerGroup_);
  writer->addWidget(writerBox_);
  writer->addWidget(cdTextBox_);
  gaplessBox_ = named(new QCheckBox(writerGroup_), "gaplessBox");
  writer->addWidget(gaplessBox_);

  tempFolderGroup_ = named(new QGroupBox(page), "tempFolderGroup");
  tempFolderEdit_ = named(new QLineEdit(tempFolderGroup_), "tempFolderEdit");
  tempFolderButton_ = named(new QToolButton(tempFolderGroup_), "tempFolderButton");
  tempFolderButton_->setText(QStringLiteral("..."));
  auto* temp = new QHBoxLayout(tempFolderGroup_);
  temp->addWidget(tempFolderEdit_, 1);
  temp->addWidget(tempFolderButton_);

  languageGroup_ = named(new QGroupBox(page), "languageGroup");
  languageBox_ = named(new QComboBox(languageGroup_), "languageBox");
  languageBox_->setEditable(false);
  languageBox_->setMaxVisibleItems(14);
  // A single disabled entry stands in the list until listLanguages replaces it when the dialog is
  // shown.
  languageBox_->addItem(QStringLiteral("English"));
  languageBox_->setEnabled(false);
  auto* language = new QVBoxLayout(languageGroup_);
  language->addWidget(languageBox_);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(writerGroup_);
  layout->addWidget(tempFolderGroup_);
  layout->addWidget(languageGroup_);
  layout->addStretch(1);
  return page;
}

// The position in kAllDecoders is also the position in decoderEdits_ and decoderLabels_.
// wireControls, applyShownTexts and showSetting rely on this to find the edit of a decoder.
QWidget* SettingsDialog::buildDecodersPage() {
  auto* page = named(new QWidget, "decodersPage");
  decodersHint_ = named(new QLabel(page), "decodersHint");
  decodersHint_->setWordWrap(true);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  for (std::size_t i = 0; i < kAllDecoders.size(); ++i) {
    // The settings key names the edit ("Mp3": mp3DecoderEdit) and its label.
    QString key = QString::fromLatin1(decoderKey(kAllDecoders[i]).data(),
                                      static_cast<qsizetype>(decoderKey(kAllDecoders[i]).size()));
    key = key.toLower();
    auto* edit = new QLineEdit(page);
    edit->setObjectName(key + QStringLiteral("DecoderEdit"));
    // Wide enough to read most of a command line; ffmpeg's scrolls.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    auto* label = new QLabel(page);
    label->setObjectName(key + QStringLiteral("DecoderLabel"));
    // A shortcut letter in the label's text moves the focus to its edit.
    label->setBuddy(edit);
    form->addRow(label, edit);
    decoderEdits_[i] = edit;
    decoderLabels_[i] = label;
  }
  defaultDecodersButton_ = named(new QPushButton(page), "defaultDecodersButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(defaultDecodersButton_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(decodersHint_);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

// Gives the decoder's name with its first extensions in brackets, at most kLabelExtensions of
// them. If that limit were 3, a decoder with five extensions would show three and then "…", and
// one with exactly three would show them without the mark. A decoder without extensions shows its
// bare name. The full list is in decoderHint.
QString SettingsDialog::decoderLabel(Decoder decoder) const {
  const std::vector<std::string_view> extensions = decoderExtensions(decoder);
  QStringList shown;
  for (std::size_t i = 0; i < extensions.size() && i < kLabelExtensions; ++i)
    shown << QString::fromLatin1(extensions[i].data(), static_cast<qsizetype>(extensions[i].size()));
  if (extensions.size() > kLabelExtensions) shown << QStringLiteral("…");
  const QString name = text(decoderNameText(decoder));
  return shown.isEmpty() ? name : name + QStringLiteral(" (") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Puts all the extensions, separated by blanks, in place of "%1" in the translated text. That
// sentence is left out for a decoder without extensions, since it would have nothing to list.
// Decoder::Other gets a further line.
QString SettingsDialog::decoderHint(Decoder decoder) const {
  QStringList all;
  for (const std::string_view ext : decoderExtensions(decoder))
    all << QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
  QString hint =
      all.isEmpty() ? QString() : text(TextId::DecoderFilesHint).replace(QStringLiteral("%1"), all.join(' '));
  if (decoder == Decoder::Other) hint += QStringLiteral("\n") + text(TextId::DecoderOtherHint);
  return hint;
}

// One function serves both the album and the track group: the member pointers say which fields of
// Settings the group stands for, and the prefix keeps the object names apart ("albumGainEdit",
// "trackGainEdit"). The returned struct carries widgets and pointers together, so wireControls and
// showSetting can treat both groups in one loop. The group box has no parent yet;
// buildReplayGainPage gives it one.
SettingsDialog::GainGroup SettingsDialog::buildGainGroup(const char* prefix, bool Settings::*gain,
                                                         std::string Settings::*value, bool Settings::*limiter,
                                                         bool Settings::*dither, std::int32_t Settings::*ditherType) {
  const QString p = QLatin1String(prefix);
  GainGroup g{};
  g.gain = gain;
  g.value = value;
  g.limiter = limiter;
  g.dither = dither;
  g.ditherType = ditherType;
  g.group = new QGroupBox;
  g.group->setObjectName(p + QStringLiteral("GainGroup"));
  g.gainBox = new QCheckBox(g.group);
  g.gainBox->setObjectName(p + QStringLiteral("GainBox"));
  g.edit = new QLineEdit(g.group);
  g.edit->setObjectName(p + QStringLiteral("GainEdit"));
  g.edit->setFixedWidth(48);
  g.spinner = new GainSpinner(g.group);
  g.spinner->setObjectName(p + QStringLiteral("GainSpinner"));
  // The arrows count tenths of a decibel: -120 to 120 is -12.0 to 12.0 dB, and one step is 0.1 dB.
  // Whole numbers keep repeated steps free of rounding errors.
  g.spinner->setRange(-120, 120);
  g.spinner->setSingleStep(1);
  g.spinner->setValue(0);
  auto* dB = new QLabel(QStringLiteral("dB"), g.group);
  g.limiterBox = new QCheckBox(g.group);
  g.limiterBox->setObjectName(p + QStringLiteral("LimiterBox"));
  g.ditherBox = new QCheckBox(g.group);
  g.ditherBox->setObjectName(p + QStringLiteral("DitherBox"));
  g.ditherTypeBox = new QComboBox(g.group);
  g.ditherTypeBox->setObjectName(p + QStringLiteral("DitherTypeBox"));
  g.ditherTypeBox->setEditable(false);
  // The four entries exist from the start so that the stored choice can be selected
  // before the dialog is first shown; showing re-texts them.
  for (TextId id : {TextId::DitherWithoutShaping, TextId::DitherLightShaping, TextId::DitherMediumShaping,
                    TextId::DitherHeavyShaping})
    g.ditherTypeBox->addItem(text(id));

  auto* gainRow = new QHBoxLayout;
  gainRow->addWidget(g.gainBox);
  gainRow->addStretch(1);
  gainRow->addWidget(g.edit);
  gainRow->addWidget(g.spinner);
  gainRow->addWidget(dB);
  auto* ditherRow = new QHBoxLayout;
  ditherRow->addWidget(g.ditherBox);
  ditherRow->addWidget(g.ditherTypeBox, 1);
  auto* layout = new QVBoxLayout(g.group);
  layout->addLayout(gainRow);
  layout->addWidget(g.limiterBox);
  layout->addLayout(ditherRow);
  return g;
}

// The position of an entry is the number stored in the settings: 0 for ReplayGain 1, 1 for EBU
// R128, 2 for the tags. The list for untagged files has the first two in the same order.
// Reordering the entries would change the meaning of stored settings and break the test for 2 in
// updateEnabling.
QGroupBox* SettingsDialog::buildLoudnessGroup() {
  loudnessGroup_ = named(new QGroupBox, "loudnessGroup");
  loudnessLabel_ = new QLabel(loudnessGroup_);
  loudnessBox_ = named(new QComboBox(loudnessGroup_), "loudnessBox");
  untaggedLabel_ = new QLabel(loudnessGroup_);
  untaggedBox_ = named(new QComboBox(loudnessGroup_), "untaggedLoudnessBox");
  // The entries exist from the start, so that the stored choices can be selected before
  // the dialog is first shown; showing re-texts them.
  for (TextId id : {TextId::LoudnessReplayGain1, TextId::LoudnessEbuR128, TextId::LoudnessTags})
    loudnessBox_->addItem(text(id));
  for (TextId id : {TextId::LoudnessReplayGain1, TextId::LoudnessEbuR128}) untaggedBox_->addItem(text(id));
  ceilingLabel_ = new QLabel(loudnessGroup_);
  ceilingBox_ = named(new QDoubleSpinBox(loudnessGroup_), "truePeakCeilingBox");
  ceilingBox_->setRange(kLowestTruePeakCeilingDb, kHighestTruePeakCeilingDb);
  ceilingBox_->setDecimals(1);
  ceilingBox_->setSingleStep(0.1);
  // Without keyboard tracking valueChanged waits until typing is finished (Enter or leaving the
  // box), so a half-typed ceiling is not stored.
  ceilingBox_->setKeyboardTracking(false);
  loudnessLabel_->setBuddy(loudnessBox_);
  untaggedLabel_->setBuddy(untaggedBox_);
  ceilingLabel_->setBuddy(ceilingBox_);
  auto* layout = new QFormLayout(loudnessGroup_);
  layout->addRow(loudnessLabel_, loudnessBox_);
  layout->addRow(untaggedLabel_, untaggedBox_);
  layout->addRow(ceilingLabel_, ceilingBox_);
  return loudnessGroup_;
}

// Position 0 is the album group and 1 the track group; applyShownTexts gives the titles by these
// positions. The groups are built without a parent and are attached to the page here.
QWidget* SettingsDialog::buildReplayGainPage() {
  auto* page = named(new QWidget, "replayGainPage");
  QGroupBox* loudness = buildLoudnessGroup();
  gainGroups_[0] = buildGainGroup("album", &Settings::albumAdditionalGain, &Settings::albumAdditionalGainValue,
                                  &Settings::albumHardLimiter, &Settings::albumDither, &Settings::albumDitherType);
  gainGroups_[1] = buildGainGroup("track", &Settings::trackAdditionalGain, &Settings::trackAdditionalGainValue,
                                  &Settings::trackHardLimiter, &Settings::trackDither, &Settings::trackDitherType);
  // Five characters hold the widest gain, "-12.0"; the track edit has no limit.
  gainGroups_[0].edit->setMaxLength(5);
  defaultGainButton_ = named(new QPushButton(page), "defaultGainButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(defaultGainButton_);
  auto* layout = new QVBoxLayout(page);
  loudness->setParent(page);
  layout->addWidget(loudness);
  for (const GainGroup& g : gainGroups_) {
    g.group->setParent(page);
    layout->addWidget(g.group);
  }
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

// Every control writes what the user does into the settings; while the dialog itself shows
// the settings, nothing is written back.
void SettingsDialog::wireControls() {
  // writeFlag and writeIndex make handlers for a given field. The returned function holds copies
  // of the dialog pointer and the member pointer, because it is called long after these local
  // variables are gone.
  const auto writeFlag = [this](bool Settings::*field) {
    return [this, field](bool on) {
      if (!showing_) settings_.set(field, on);
    };
  };
  const auto writeIndex = [this](std::int32_t Settings::*field) {
    return [this, field](int index) {
      if (!showing_) settings_.set(field, index);
    };
  };
  // The signal activated is sent for the user's choice alone, not when the program selects an
  // entry, so this handler needs no look at showing_. The signal currentIndexChanged, used for the
  // lists further down, comes in both cases and does need it.
  connect(writerBox_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < static_cast<int>(writers_.size()))
      settings_.set(&Settings::writer, writers_[static_cast<std::size_t>(index)].id);
  });
  connect(cdTextBox_, &QCheckBox::toggled, this, writeFlag(&Settings::cdText));
  connect(gaplessBox_, &QCheckBox::toggled, this, writeFlag(&Settings::gapless));
  // Setting the text from the program also sends textChanged. This is how the folder chosen in the
  // chooser, or corrected when the edit is left, gets into the settings.
  connect(tempFolderEdit_, &QLineEdit::textChanged, this, [this](const QString& folder) {
    if (!showing_) settings_.set(&Settings::tempFolder, folder.toStdString());
  });
  connect(tempFolderButton_, &QToolButton::clicked, this, &SettingsDialog::chooseTempFolder);
  // The filter lets the dialog notice when the edit loses the focus; see eventFilter.
  tempFolderEdit_->installEventFilter(this);
  connect(languageBox_, &QComboBox::activated, this, [this](int index) {
    // The entry shows the language's own name; the setting keeps its file's name.
    settings_.set(&Settings::language, languageBox_->itemData(index).toString().toStdString());
    // Sent after the language is stored, so a receiver that reads the settings finds the new
    // choice.
    emit languageChosen();
  });
  for (std::size_t i = 0; i < kAllDecoders.size(); ++i) {
    const Decoder decoder = kAllDecoders[i];
    connect(decoderEdits_[i], &QLineEdit::textChanged, this, [this, decoder](const QString& templateText) {
      if (!showing_) settings_.setDecoder(decoder, templateText.toStdString());
    });
  }
  connect(defaultDecodersButton_, &QPushButton::clicked, this, &SettingsDialog::restoreDefaultDecoders);
  connect(defaultGainButton_, &QPushButton::clicked, this, &SettingsDialog::restoreDefaultGains);
  connect(loudnessBox_, &QComboBox::currentIndexChanged, this, writeIndex(&Settings::loudness));
  // A second handler for the same signal; Qt calls them in the order of connection, so the setting
  // is written first. This one does not look at showing_, so the enabling follows a choice made by
  // the program as well.
  connect(loudnessBox_, &QComboBox::currentIndexChanged, this, &SettingsDialog::updateEnabling);
  connect(untaggedBox_, &QComboBox::currentIndexChanged, this, writeIndex(&Settings::untaggedLoudness));
  connect(ceilingBox_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    // Stored with a point and one decimal, whatever the desktop's language writes.
    if (!showing_) settings_.set(&Settings::truePeakCeiling, QString::number(value, 'f', 1).toStdString());
  });
  for (const GainGroup& g : gainGroups_) {
    connect(g.gainBox, &QCheckBox::toggled, this, writeFlag(g.gain));
    connect(g.gainBox, &QCheckBox::toggled, this, &SettingsDialog::updateEnabling);
    connect(g.edit, &QLineEdit::textChanged, this, [this, field = g.value](const QString& gain) {
      if (!showing_) settings_.set(field, gain.toStdString());
    });
    connect(g.limiterBox, &QCheckBox::toggled, this, writeFlag(g.limiter));
    connect(g.ditherBox, &QCheckBox::toggled, this, writeFlag(g.dither));
    connect(g.ditherBox, &QCheckBox::toggled, this, &SettingsDialog::updateEnabling);
    connect(g.ditherTypeBox, &QComboBox::currentIndexChanged, this, writeIndex(g.ditherType));
    g.edit->installEventFilter(this);
    // An arrow click shows the new value in the edit, selected, with the focus there.
    QLineEdit* edit = g.edit;
    // Plain copies of the two pointers are captured. Setting the text sends textChanged, which
    // stores the new gain; the selection comes last because setText clears it. With the text
    // selected, the next key typed replaces the gain.
    GainSpinner* spinner = g.spinner;
    connect(spinner, &GainSpinner::clicked, this, [edit, spinner] {
      edit->setFocus(Qt::OtherFocusReason);
      edit->setText(QString::fromStdString(gainText(spinner->value())));
      edit->selectAll();
    });
  }
}

// Changes texts and tool tips, never a setting, so it can run as often as needed. It leaves the
// writer and language lists alone; their entries are filled by setWriterEntries and listLanguages.
void SettingsDialog::applyShownTexts() {
  setWindowTitle(text(TextId::SettingsTitle));
  okButton_->setText(text(TextId::OkButton));
  pages_->setTabText(0, text(TextId::GeneralPage));
  pages_->setTabText(1, text(TextId::DecodersPage));
  pages_->setTabText(2, text(TextId::ReplayGain));
  writerGroup_->setTitle(text(TextId::WriterGroup));
  cdTextBox_->setText(text(TextId::CdTextBox));
  gaplessBox_->setText(text(TextId::GaplessBox));
  tempFolderGroup_->setTitle(text(TextId::TempFolderGroup));
  languageGroup_->setTitle(text(TextId::LanguageGroup));
  defaultDecodersButton_->setText(text(TextId::DefaultButton));
  decodersHint_->setText(text(TextId::DecodersPageHint));
  for (std::size_t i = 0; i < kAllDecoders.size(); ++i) {
    decoderLabels_[i]->setText(decoderLabel(kAllDecoders[i]));
    decoderLabels_[i]->setToolTip(decoderHint(kAllDecoders[i]));
    decoderEdits_[i]->setToolTip(decoderHint(kAllDecoders[i]));
  }
  defaultGainButton_->setText(text(TextId::DefaultButton));
  loudnessGroup_->setTitle(text(TextId::LoudnessGroup));
  loudnessLabel_->setText(text(TextId::LoudnessLabel));
  untaggedLabel_->setText(text(TextId::UntaggedLabel));
  ceilingLabel_->setText(text(TextId::CeilingLabel));
  {
    // Blocked while the entries are re-texted, so that neither the items nor the restored index
    // are reported as a new choice.
    const QSignalBlocker quietLoudness(loudnessBox_);
    const QSignalBlocker quietUntagged(untaggedBox_);
    retextList(loudnessBox_,
               {text(TextId::LoudnessReplayGain1), text(TextId::LoudnessEbuR128), text(TextId::LoudnessTags)});
    retextList(untaggedBox_, {text(TextId::LoudnessReplayGain1), text(TextId::LoudnessEbuR128)});
  }
  gainGroups_[0].group->setTitle(text(TextId::AlbumGain));
  gainGroups_[1].group->setTitle(text(TextId::TrackGain));
  const QStringList dither{text(TextId::DitherWithoutShaping), text(TextId::DitherLightShaping),
                           text(TextId::DitherMediumShaping), text(TextId::DitherHeavyShaping)};
  for (const GainGroup& g : gainGroups_) {
    g.gainBox->setText(text(TextId::AdditionalGainBox));
    g.limiterBox->setText(text(TextId::HardLimiterBox));
    g.ditherBox->setText(text(TextId::DitherBox));
    const QSignalBlocker quiet(g.ditherTypeBox);  // the choice stays as it is
    retextList(g.ditherTypeBox, dither);
  }
}

void SettingsDialog::applyTexts() {
  applyShownTexts();
  updateEnabling();
}

// Runs at each showing, because the texts, the chosen writer and the languages on disk may have
// changed while the dialog was hidden. All of it is done before the base class handles the event.
void SettingsDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  showChosenWriter();
  listLanguages();
  updateEnabling();
  QDialog::showEvent(event);
}

// --- The settings shown ---

void SettingsDialog::showSettings(bool arrowsFollow) {
  // Neither the writer nor the language is shown here; showEvent takes care of both. With
  // arrowsFollow set, the arrows are read again from the gain edits even where the text did not
  // change.
  showSetting(&Settings::cdText, arrowsFollow);
  showSetting(&Settings::gapless, arrowsFollow);
  showSetting(&Settings::tempFolder, arrowsFollow);
  for (Decoder d : kAllDecoders) showSetting(d, arrowsFollow);
  for (const SettingField& field : {SettingField(&Settings::loudness), SettingField(&Settings::untaggedLoudness),
                                    SettingField(&Settings::truePeakCeiling)})
    showSetting(field, arrowsFollow);
  for (const GainGroup& g : gainGroups_)
    for (const SettingField& field : {SettingField(g.gain), SettingField(g.value), SettingField(g.limiter),
                                      SettingField(g.dither), SettingField(g.ditherType)})
      showSetting(field, arrowsFollow);
  updateEnabling();
}

// Fills the one control that belongs to the field. A change typed by the user comes back here as
// well: the edit already holds that text, so showText leaves it and its cursor alone.
void SettingsDialog::showSetting(const SettingField& field, bool arrowsFollow) {
  const Settings& s = settings_.values();
  // The former value is kept and put back at the end instead of a plain false, so a call made
  // inside another one does not end the outer one's protection early.
  const bool wasShowing = std::exchange(showing_, true);
  const auto showText = [](QLineEdit* edit, const std::string& value) {
    const QString text = QString::fromStdString(value);
    if (edit->text() == text) return false;  // the user's own change: the cursor stays
    edit->setText(text);
    edit->setCursorPosition(0);  // a long command line shows its program
    return true;
  };
  if (field == SettingField(&Settings::cdText)) cdTextBox_->setChecked(s.cdText);
  if (field == SettingField(&Settings::gapless)) gaplessBox_->setChecked(s.gapless);
  if (field == SettingField(&Settings::tempFolder)) showText(tempFolderEdit_, s.tempFolder);
  // A field is either a member pointer of Settings or a decoder. For a member pointer get_if gives
  // null and the search is skipped.
  if (const Decoder* d = std::get_if<Decoder>(&field))
    for (std::size_t i = 0; i < kAllDecoders.size(); ++i)
      if (kAllDecoders[i] == *d) showText(decoderEdits_[i], s.decoders[*d]);
  if (field == SettingField(&Settings::loudness)) loudnessBox_->setCurrentIndex(s.loudness);
  if (field == SettingField(&Settings::untaggedLoudness)) untaggedBox_->setCurrentIndex(s.untaggedLoudness);
  if (field == SettingField(&Settings::truePeakCeiling)) {
    double ceiling = kDefaultTruePeakCeilingDb;
    // A stored text that cannot be read leaves the box as it was. A value outside the range is
    // limited in the box, but since showing_ is set the limited value is not written back to the
    // settings.
    if (parseDecibels(s.truePeakCeiling, ceiling)) ceilingBox_->setValue(ceiling);
  }
  // For the gain text, showText has to stand before arrowsFollow in the condition: the other way
  // round, a true arrowsFollow would end the evaluation and the edit would never get the new text.
  for (const GainGroup& g : gainGroups_) {
    if (field == SettingField(g.gain)) g.gainBox->setChecked(s.*g.gain);
    if (field == SettingField(g.limiter)) g.limiterBox->setChecked(s.*g.limiter);
    if (field == SettingField(g.dither)) g.ditherBox->setChecked(s.*g.dither);
    if (field == SettingField(g.ditherType)) g.ditherTypeBox->setCurrentIndex(s.*g.ditherType);
    // A gain text the program puts into the edit takes the arrows with it.
    if (field == SettingField(g.value) && (showText(g.edit, s.*g.value) || arrowsFollow)) setArrows(g);
  }
  showing_ = wasShowing;
}

// Reads the text in the edit, not the stored setting. A text that cannot be read is reported by
// gainTenthsOf and the arrows keep their value. Moving the arrows this way sends valueChanged but
// not clicked, so the edit is not rewritten while the user types.
void SettingsDialog::setArrows(const GainGroup& group) {
  if (const std::optional<int> tenths = gainTenthsOf(group.edit)) group.spinner->setValue(*tenths);
}

// The arrows are not forced to follow, because the change may be the user's own typing, for which
// eventFilter moves them. They still follow when the program puts a different text into the edit.
void SettingsDialog::settingChanged(const SettingField& field) {
  showSetting(field, false);
  updateEnabling();
}

void SettingsDialog::settingsReplaced() { showSettings(true); }

// --- The writer list ---

void SettingsDialog::setWriterEntries(std::vector<WriterEntry> entries) {
  // Row numbers of the list are used as positions in writers_, so both are replaced together.
  // Refilling selects the first entry but sends no activated, so the stored writer stays.
  writers_ = std::move(entries);
  writerBox_->clear();
  for (const WriterEntry& entry : writers_) writerBox_->addItem(QString::fromStdString(entry.text));
}

// Looks for the stored writer by its id. Without a match the selection stays where it is, and the
// OK button then stores the writer the list shows.
void SettingsDialog::showChosenWriter() {
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    if (writers_[i].id == settings_.values().writer) {
      writerBox_->setCurrentIndex(static_cast<int>(i));
      return;
    }
  }
}

void SettingsDialog::listLanguages() {
  const auto choices = StringTable::languageChoices(languageFolder(), settings_.values().language);
  const QSignalBlocker quiet(languageBox_);
  languageBox_->clear();
  const std::string folder = languageFolder();
  for (const auto& name : choices.entries) {
    // With the choice disabled, the entry is shown under its plain name and ownLanguageName is not
    // called. The plain name is kept as item data in both cases, since that is what the setting
    // stores.
    const std::string shown = choices.enabled ? StringTable::ownLanguageName(folder, name) : name;
    languageBox_->addItem(QString::fromStdString(shown), QString::fromStdString(name));
  }
  languageBox_->setEnabled(choices.enabled);
  languageBox_->setCurrentIndex(choices.selected);
}

// --- The temp folder ---

void SettingsDialog::tempFolderEditLeft() {
  // The default folder is handed over as the fallback. The result goes back into the edit, whose
  // textChanged stores it.
  const std::string folder = usableTempFolder(tempFolderEdit_->text().toStdString(), settings_.defaults().tempFolder);
  tempFolderEdit_->setText(QString::fromStdString(folder));
}

void SettingsDialog::chooseTempFolder() {
  // open() returns at once, so the chooser must live on after this function: it is created on the
  // heap and deletes itself when closed. The answer comes through folderChosen. Closing it without
  // OK sends nothing and leaves the edit as it is.
  auto* chooser = new TempFolderDialog(texts_, this);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->move(pos() + QPoint(8, 27));
  chooser->showFolder(tempFolderEdit_->text());
  connect(chooser, &TempFolderDialog::folderChosen, this, [this](const QString& folder) {
    // The top of the tree or a place that is no folder leaves the edit as it is.
    if (isAbsolutePath(folder.toStdString()))
      tempFolderEdit_->setText(QString::fromStdString(withTrailingSlash(folder.toStdString())));
    tempFolderEdit_->setFocus(Qt::OtherFocusReason);
  });
  chooser->open();
}

// --- Decoders ---

void SettingsDialog::restoreDefaultDecoders() { settings_.restoreDefaultDecoders(); }

// --- ReplayGain ---

void SettingsDialog::updateEnabling() {
  // Files without tags are measured by a standard of their own only when the tags are used.
  const bool tags = loudnessBox_->currentIndex() == 2;
  // Index 2 is the entry for the tags, as ordered in buildLoudnessGroup.
  untaggedLabel_->setEnabled(tags);
  untaggedBox_->setEnabled(tags);
  for (const GainGroup& g : gainGroups_) {
    // The state is taken from the check boxes, not from the settings, so this has to run after the
    // boxes are set; showSettings and settingChanged therefore call it last.
    g.edit->setEnabled(g.gainBox->isChecked());
    g.spinner->setEnabled(g.gainBox->isChecked());
    g.ditherTypeBox->setEnabled(g.ditherBox->isChecked());
  }
}

void SettingsDialog::restoreDefaultGains() {
  settings_.restoreDefaultGains();
  // Needed for an edit that already shows the default gain: its text does not change, so
  // showSetting would leave the arrows where they are.
  for (const GainGroup& g : gainGroups_) setArrows(g);
  updateEnabling();
}

// Turns a failed conversion into a message box and an empty result, so the callers can simply
// leave the arrows and the text alone.
std::optional<int> SettingsDialog::gainTenthsOf(QLineEdit* edit) {
  try {
    return gainTenths(edit->text().toStdString());
  } catch (const ConversionError& e) {
    Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(e.what()));
    return std::nullopt;
  }
}

// Brings the text into its final form by way of the arrows. A gain of 15 dB is read as 150 tenths,
// limited to 120 by the spinner, and written back as the text for 12 dB. After an unreadable text
// nothing changes, and the user can correct what was typed.
void SettingsDialog::gainEditLeft(const GainGroup& group) {
  const std::optional<int> tenths = gainTenthsOf(group.edit);
  if (!tenths) return;
  group.spinner->setValue(*tenths);  // limited to the arrows' range
  group.edit->setText(QString::fromStdString(gainText(group.spinner->value())));
}

namespace {
// The characters a gain edit takes from the keyboard; control characters (backspace, the
// clipboard shortcuts) pass as well.
bool acceptedInGain(const QKeyEvent* key) {
  // Judges a single key, not the whole text: "1-2" can be typed and is judged when the text is
  // read.
  const QString text = key->text();
  if (text.isEmpty()) return true;  // arrows, Delete, Home and the like
  if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return true;  // shortcuts
  const QChar c = text.front();
  if (c.category() == QChar::Other_Control) return true;
  // QChar::isDigit also accepts the digits of other scripts; the limit of 128 leaves 0 to 9. A
  // comma is refused, so the decimal sign typed is the point.
  return text.size() == 1 && ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('.'));
}

// Leaving an edit for another control of the program; a message box or another window
// taking the focus is no leaving.
bool isLeaving(const QFocusEvent* focus) {
  // The message box of gainTenthsOf takes the focus itself. Were that counted as leaving, the same
  // unreadable text would be read and reported again.
  return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}
}  // namespace

// Returning true swallows an event. Apart from refused keys, events go on to the base class and
// the edit, so the work done here comes before the edit's own handling.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tempFolderEdit_) {
    if (event->type() == QEvent::FocusOut && isLeaving(static_cast<QFocusEvent*>(event))) tempFolderEditLeft();
    return QDialog::eventFilter(watched, event);
  }
  for (std::size_t i = 0; i < gainGroups_.size(); ++i) {
    const GainGroup& group = gainGroups_[i];
    if (watched != group.edit) continue;
    switch (event->type()) {
      case QEvent::KeyPress:
        if (!acceptedInGain(static_cast<QKeyEvent*>(event))) return true;  // discarded
        break;
      case QEvent::KeyRelease: {
        // The arrows follow what is typed; the text stays as typed until the edit is left.
        // A text is read once: releasing Ctrl after a paste does not report it again.
        const QString typed = group.edit->text();
        if (typed == releasedText_[i]) break;
        // Noted before setArrows, which may open a message box: a text that cannot be read is then
        // reported once and not again at the next key release.
        releasedText_[i] = typed;
        setArrows(group);
        break;
      }
      case QEvent::FocusOut:
        if (isLeaving(static_cast<QFocusEvent*>(event))) gainEditLeft(group);
        // gainEditLeft may have rewritten the text. Remembering it here keeps the first key
        // released after coming back, such as the Tab that led into the edit, from counting as
        // typing.
        releasedText_[i] = group.edit->text();
        break;
      default: break;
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

  folderModel_ = new QFileSystemModel(this);
  folderModel_->setObjectName(QStringLiteral("folderModel"));
  // Lists folders and drives but no files, and leaves out the "." and ".." entries.
  folderModel_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folderModel_->setReadOnly(true);
  folderModel_->setRootPath(QString());

  folderTree_ = named(new QTreeView(this), "folderTree");
  folderTree_->setModel(folderModel_);
  folderTree_->setHeaderHidden(true);
  // Column 0 holds the name; the others (size, type, date) are hidden.
  for (int column = 1; column < folderModel_->columnCount(); ++column) folderTree_->hideColumn(column);
  folderTree_->setSelectionMode(QAbstractItemView::SingleSelection);
  folderTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  okButton_ = named(new QPushButton(this), "okButton");
  okButton_->setDefault(true);
  // The folder is sent even when nothing is selected, then as an empty text. The receiver in
  // chooseTempFolder checks the path before using it.
  connect(okButton_, &QPushButton::clicked, this, [this] {
    emit folderChosen(chosenFolder());
    close();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folderTree_, 1);
  layout->addLayout(buttons);
}

TempFolderDialog::~TempFolderDialog() = default;

void TempFolderDialog::applyShownTexts() {
  setWindowTitle(QString::fromStdString(texts_.text(TextId::TempFolderTitle)));
  okButton_->setText(QString::fromStdString(texts_.text(TextId::OkButton)));
}

// A path the model does not know gives an invalid index, and the tree then keeps its selection.
void TempFolderDialog::showFolder(const QString& path) {
  const QModelIndex index = folderModel_->index(path);
  if (!index.isValid()) return;
  folderTree_->setCurrentIndex(index);
  folderTree_->scrollTo(index);
}

QString TempFolderDialog::chosenFolder() const {
  const QModelIndex index = folderTree_->currentIndex();
  return index.isValid() ? folderModel_->filePath(index) : QString();
}

// The texts are fetched at showing time, not in the constructor, so the chooser appears in the
// language in use then.
void TempFolderDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
