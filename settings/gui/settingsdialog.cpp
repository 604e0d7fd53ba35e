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

// --- TUpDown ---------------------------------------------------------------------------

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  up_ = named(new QToolButton(this), "btnUp");
  up_->setArrowType(Qt::UpArrow);
  up_->setAutoRepeat(true);
  up_->setFocusPolicy(Qt::NoFocus);
  down_ = named(new QToolButton(this), "btnDown");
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

void TUpDown::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum < minimum ? minimum : maximum;
  setValue(value_);
}

void TUpDown::setValue(int value) {
  const int limited = value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
  if (limited == value_) return;
  value_ = limited;
  emit valueChanged(value_);
}

void TUpDown::stepUp() { setValue(value_ > maximum_ - step_ ? maximum_ : value_ + step_); }

void TUpDown::stepDown() { setValue(value_ < minimum_ + step_ ? minimum_ : value_ - step_); }

// --- TfrmSettings ----------------------------------------------------------------------

std::array<QLineEdit*, 9> TfrmSettings::decoderEdits() const {
  return {lbldtAac, lbldtApe, lbldtFlac, lbldtMp3, lbldtMpc, lbldtOfr, lbldtOgg, lbldtShn, lbldtWv};
}

TfrmSettings::TfrmSettings(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmSettings"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1General = buildGeneralPage();
  TabSheet2Decoders = buildDecodersPage();
  TabSheet3ReplayGain = buildReplayGainPage();
  PageControl1->addTab(TabSheet1General, QString());
  PageControl1->addTab(TabSheet2Decoders, QString());
  PageControl1->addTab(TabSheet3ReplayGain, QString());
  PageControl1->setCurrentIndex(0);

  btnOK = named(new QPushButton(this), "btnOK");
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);

  setStartValues();
}

// The values the controls hold before the settings file is read: the keys' defaults. They
// survive only where loading stops early. The temp folder starts as the system's temporary
// folder, a place every user can write to.
void TfrmSettings::setStartValues() {
  const Settings start = startSettings(systemTempFolder());
  auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  const std::string* templates[] = {&start.Aac, &start.Ape, &start.Flac, &start.Mp3, &start.Mpc,
                                    &start.Ofr, &start.Ogg, &start.Shn,  &start.Wv};
  const std::array<QLineEdit*, 9> edits = decoderEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(qs(*templates[i]));
  edtTemp->setText(qs(start.Temp));
  chckbxCDTEXT->setChecked(start.CDTEXT);
  chckbxAlbumAG->setChecked(start.AlbumAdditionalGain);
  edtAlbumAG->setText(qs(start.AlbumAdditionalGainValue));
  chckbxAlbumHL->setChecked(start.AlbumHardLimiter);
  chckbxAlbumDither->setChecked(start.AlbumDither);
  cmbxAlbumDither->setCurrentIndex(start.AlbumDitherType);
  chckbxTrackAG->setChecked(start.TrackAdditionalGain);
  edtTrackAG->setText(qs(start.TrackAdditionalGainValue));
  chckbxTrackHL->setChecked(start.TrackHardLimiter);
  chckbxTrackDither->setChecked(start.TrackDither);
  cmbxTrackDither->setCurrentIndex(start.TrackDitherType);
}

TfrmSettings::~TfrmSettings() = default;

QString TfrmSettings::text(int n) const { return QString::fromStdString(texts_.GetLangText(n)); }

QWidget* TfrmSettings::buildGeneralPage() {
  auto* page = named(new QWidget, "TabSheet1General");

  grpbxWriter = named(new QGroupBox(page), "grpbxWriter");
  cmbxWriter = named(new QComboBox(grpbxWriter), "cmbxWriter");
  cmbxWriter->setEditable(false);
  cmbxWriter->setMinimumWidth(300);
  chckbxCDTEXT = named(new QCheckBox(grpbxWriter), "chckbxCDTEXT");
  auto* writer = new QVBoxLayout(grpbxWriter);
  writer->addWidget(cmbxWriter);
  writer->addWidget(chckbxCDTEXT);

  grpbxTemp = named(new QGroupBox(page), "grpbxTemp");
  edtTemp = named(new QLineEdit(grpbxTemp), "edtTemp");
  spdbtnSelect = named(new QToolButton(grpbxTemp), "spdbtnSelect");
  spdbtnSelect->setText(QStringLiteral("..."));
  auto* temp = new QHBoxLayout(grpbxTemp);
  temp->addWidget(edtTemp, 1);
  temp->addWidget(spdbtnSelect);

  grpbxLanguage = named(new QGroupBox(page), "grpbxLanguage");
  cmbxLanguage = named(new QComboBox(grpbxLanguage), "cmbxLanguage");
  cmbxLanguage->setEditable(false);
  cmbxLanguage->setMaxVisibleItems(14);
  cmbxLanguage->addItem(QStringLiteral("English"));
  cmbxLanguage->setEnabled(false);
  auto* language = new QVBoxLayout(grpbxLanguage);
  language->addWidget(cmbxLanguage);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(grpbxWriter);
  layout->addWidget(grpbxTemp);
  layout->addWidget(grpbxLanguage);
  layout->addStretch(1);
  return page;
}

QWidget* TfrmSettings::buildDecodersPage() {
  auto* page = named(new QWidget, "TabSheet2Decoders");
  QLineEdit** edits[] = {&lbldtAac, &lbldtApe, &lbldtFlac, &lbldtMp3, &lbldtMpc,
                         &lbldtOfr, &lbldtOgg, &lbldtShn, &lbldtWv};
  static const char* const names[] = {"lbldtAac", "lbldtApe", "lbldtFlac", "lbldtMp3", "lbldtMpc",
                                      "lbldtOfr", "lbldtOgg", "lbldtShn",  "lbldtWv"};
  // Fixed labels: the file types, not translated.
  static const char* const labels[] = {".aac", ".ape", ".flac", ".mp3", ".mpc", ".ofr", ".ogg", ".shn", ".wv"};
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    QLineEdit* edit = named(new QLineEdit(page), names[i]);
    auto* label = new QLabel(QLatin1String(labels[i]), page);
    label->setObjectName(QLatin1String("lbl") + QLatin1String(names[i] + 5));
    label->setBuddy(edit);
    form->addRow(label, edit);
    *edits[i] = edit;
  }
  btnDefault = named(new QPushButton(page), "btnDefault");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnDefault);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

QGroupBox* TfrmSettings::buildGainGroup(const char* prefix, QCheckBox*& ag, QLineEdit*& edit, TUpDown*& upDown,
                                        QCheckBox*& hl, QCheckBox*& dither, QComboBox*& ditherList) {
  const QString p = QLatin1String(prefix);
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("grpbxRG") + p);
  ag = new QCheckBox(group);
  ag->setObjectName(QStringLiteral("chckbx%1AG").arg(p));
  edit = new QLineEdit(group);
  edit->setObjectName(QStringLiteral("edt%1AG").arg(p));
  edit->setFixedWidth(48);
  upDown = new TUpDown(group);
  upDown->setObjectName(QStringLiteral("UpDown%1AG").arg(p));
  upDown->setRange(-120, 120);
  upDown->setSingleStep(1);
  upDown->setValue(0);
  auto* dB = new QLabel(QStringLiteral("dB"), group);
  hl = new QCheckBox(group);
  hl->setObjectName(QStringLiteral("chckbx%1HL").arg(p));
  dither = new QCheckBox(group);
  dither->setObjectName(QStringLiteral("chckbx%1Dither").arg(p));
  ditherList = new QComboBox(group);
  ditherList->setObjectName(QStringLiteral("cmbx%1Dither").arg(p));
  ditherList->setEditable(false);
  // The four entries exist from the start so that the stored choice can be selected
  // before the dialog is first shown; showing re-texts them.
  for (int n = 98; n <= 101; ++n) ditherList->addItem(text(n));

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

QWidget* TfrmSettings::buildReplayGainPage() {
  auto* page = named(new QWidget, "TabSheet3ReplayGain");
  grpbxRGAlbum = buildGainGroup("Album", chckbxAlbumAG, edtAlbumAG, UpDownAlbumAG, chckbxAlbumHL, chckbxAlbumDither,
                                cmbxAlbumDither);
  grpbxRGTrack = buildGainGroup("Track", chckbxTrackAG, edtTrackAG, UpDownTrackAG, chckbxTrackHL, chckbxTrackDither,
                                cmbxTrackDither);
  grpbxRGAlbum->setParent(page);
  grpbxRGTrack->setParent(page);
  // Five characters hold the widest gain, "-12.0"; the track edit has no limit.
  edtAlbumAG->setMaxLength(5);
  btnDefaultRG = named(new QPushButton(page), "btnDefaultRG");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnDefaultRG);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(grpbxRGAlbum);
  layout->addWidget(grpbxRGTrack);
  layout->addStretch(1);
  layout->addLayout(buttons);
  return page;
}

void TfrmSettings::FormShow() {
  setWindowTitle(text(46));
  btnOK->setText(text(47));
  PageControl1->setTabText(0, text(93));
  PageControl1->setTabText(1, text(94));
  PageControl1->setTabText(2, text(71));
  grpbxWriter->setTitle(text(50));
  chckbxCDTEXT->setText(text(108));
  grpbxTemp->setTitle(text(51));
  grpbxLanguage->setTitle(text(52));
  btnDefault->setText(text(49));
  btnDefaultRG->setText(text(49));
  grpbxRGAlbum->setTitle(text(73));
  grpbxRGTrack->setTitle(text(74));
  const QStringList dither{text(98), text(99), text(100), text(101)};
  for (QCheckBox* ag : {chckbxAlbumAG, chckbxTrackAG}) ag->setText(text(95));
  for (QCheckBox* hl : {chckbxAlbumHL, chckbxTrackHL}) hl->setText(text(96));
  for (QCheckBox* d : {chckbxAlbumDither, chckbxTrackDither}) d->setText(text(97));
  retextList(cmbxAlbumDither, dither);
  retextList(cmbxTrackDither, dither);
}

void TfrmSettings::btnOKClick() { close(); }

void TfrmSettings::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// --- TfrmTemp --------------------------------------------------------------------------

TfrmTemp::TfrmTemp(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmTemp"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(320, 400);

  folderModel = new QFileSystemModel(this);
  folderModel->setObjectName(QStringLiteral("folderModel"));
  folderModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folderModel->setReadOnly(true);
  folderModel->setRootPath(QString());

  shltrvwTemp = named(new QTreeView(this), "shltrvwTemp");
  shltrvwTemp->setModel(folderModel);
  shltrvwTemp->setHeaderHidden(true);
  for (int column = 1; column < folderModel->columnCount(); ++column) shltrvwTemp->hideColumn(column);
  shltrvwTemp->setSelectionMode(QAbstractItemView::SingleSelection);
  shltrvwTemp->setEditTriggers(QAbstractItemView::NoEditTriggers);

  btnOK = named(new QPushButton(this), "btnOK");
  btnOK->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(shltrvwTemp, 1);
  layout->addLayout(buttons);
}

TfrmTemp::~TfrmTemp() = default;

void TfrmTemp::FormShow() {
  setWindowTitle(QString::fromStdString(texts_.GetLangText(60)));
  btnOK->setText(QString::fromStdString(texts_.GetLangText(47)));
}

void TfrmTemp::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace scorch
