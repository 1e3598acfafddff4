/*
 * Option changes go to the settings store as they are made, so OK just closes the dialog and
 * Cancel has to put the old values back. The constructor builds the pages, connects the controls
 * and then fills them from the store with quiet_ set, which keeps the handlers from writing.
 * Showing the dialog takes a snapshot through Current; Cancel, Escape and the close button hand it
 * to Show and WriteOptions. The pages must be built before Connect runs, as it uses their
 * controls.
 */
#include "maintenance/windows/options_dialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>

#include "maintenance/update_check.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_button_trun.h"

namespace maintenance {
namespace {

constexpr int kPageWidth = 350;
// The order is that of the addWidget calls in the constructor, since one index picks the button,
// the page and the heading. Files has to stay last: ShowPage refreshes the folders at kPageCount -
// 1.
const char* const kPageNames[TForm_option::kPageCount] = {"Conversion", "Processor", "Download",
                                                          "Update",     "Picture",   "Files"};

QLabel* AddLabel(QWidget* page, const QString& text, QRect r) {
  auto* l = new QLabel(text, page);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QComboBox* AddCombo(QWidget* page, const char* name, const QStringList& items, QRect r) {
  auto* c = new QComboBox(page);
  c->setObjectName(name);
  c->addItems(items);
  c->setGeometry(r);
  return c;
}

QCheckBox* AddCheck(QWidget* page, const char* name, const QString& text, QRect r) {
  auto* b = new QCheckBox(text, page);
  b->setObjectName(name);
  b->setGeometry(r);
  return b;
}

// Both ends are included, so Numbers(1, 5) gives five entries, and an end below the start gives
// none.
QStringList Numbers(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString::number(i);
  return out;
}

}  // namespace

TForm_option::TForm_option(const settings::SettingsStore& store, int processors, QWidget* parent)
    : ui::CardDialog("Option", QSize(500, 411), parent), store_(store) {
  setObjectName("TForm_option");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // Keeps at least one entry in the core list.
  if (processors < 1) processors = 1;
  VexButton1 = close_button_;
  VexButton1->setObjectName("VexButton1");
  // Drops any connection the base class made from this button to the dialog, so that a click takes
  // the Cancel path alone.
  VexButton1->disconnect(this);
  connect(VexButton1, &QAbstractButton::clicked, this, &TForm_option::VexButton3Click);

  pages_ = new QStackedWidget(this);
  pages_->setGeometry(138, 62, kPageWidth, 280);
  pages_->addWidget(BuildGeneralPage());
  pages_->addWidget(BuildCpuPage(processors));
  pages_->addWidget(BuildDownloadPage());
  pages_->addWidget(BuildUpdatePage());
  pages_->addWidget(BuildPicturePage());
  pages_->addWidget(BuildFilesPage());
  for (int i = 0; i < kPageCount; ++i) {
    auto* b = new ui::TVexButton_trun("option_page", this);
    b->setObjectName(QString("VexButton%1").arg(i + 5));
    b->SetFallbackText(kPageNames[i]);
    b->setGeometry(12, 48 + i * 40, 110, 32);
    connect(b, &QAbstractButton::clicked, this, [this, i] { ShowPage(i); });
    page_buttons[i] = b;
  }
  auto button = [this](const char* name, const char* skin, const QString& text, int x, bool accent) {
    auto* b = new ui::TVexButton(skin, this);
    b->setObjectName(name);
    b->SetFallbackText(text);
    b->SetAccent(accent);
    b->setGeometry(x, 366, 90, 28);
    return b;
  };
  VexButton4 = button("VexButton4", "option_default", "Default", 12, false);
  VexButton2 = button("VexButton2", "tips_ok", "OK", 298, true);
  VexButton3 = button("VexButton3", "tips_cancel", "Cancel", 398, false);
  connect(VexButton2, &QAbstractButton::clicked, this, &TForm_option::VexButton2Click);
  connect(VexButton3, &QAbstractButton::clicked, this, &TForm_option::VexButton3Click);
  connect(VexButton4, &QAbstractButton::clicked, this, &TForm_option::VexButton4Click);

  // Connecting before the fill lets the handlers set which fields are enabled, while quiet_ stops
  // their writes to the store.
  Connect();
  Remembered start;
  start.values = ReadOptions(store_, processors);
  quiet_ = true;  // filling from the store writes nothing back
  Show(start);
  quiet_ = false;
  ShowPage(0);
}

QWidget* TForm_option::BuildGeneralPage() {
  auto* page = new QWidget;
  AddLabel(page, "The maximum number of batch conversion (1-10) :", QRect(0, 0, 270, 22));
  // "Auto" takes index 0, so the index equals the number shown: choosing 4 stores 4, and Auto
  // stores 0.
  ComboBox2 = AddCombo(page, "ComboBox2", QStringList{"Auto"} + Numbers(1, 10), QRect(272, 0, 78, 22));
  auto* note = AddLabel(page,
                        "For most video files, it supports maximum 10 conversion tasks at one "
                        "time. But for codec h264 and AVC1 format files, the maximum number "
                        "is limited to 2 items. Even if you set 10 tasks, it will only run 2 at one "
                        "time.",
                        QRect(0, 30, kPageWidth, 64));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  note->setStyleSheet("color: #6B7280;");
  Sound_complete = AddCheck(page, "Sound_complete", "Play sound when the converting process finished.",
                            QRect(0, 104, kPageWidth, 22));
  Edit3 = new QLineEdit(page);
  Edit3->setObjectName("Edit3");
  Edit3->setGeometry(20, 132, 286, 22);
  // The application sheet draws the main window's Edit3 as its own; this one is a field.
  Edit3->setStyleSheet("QLineEdit { border: 1px solid #C9D0DC; background: #FFFFFF; border-radius: 4px; }");
  openfolderbutton = new ui::TVexButton("option_browse", page);
  openfolderbutton->setObjectName("openfolderbutton");
  openfolderbutton->SetFallbackText("...");
  openfolderbutton->setGeometry(312, 132, 38, 22);
  AddLabel(page, "After conversion:", QRect(0, 176, 110, 22));
  ComboBox1 = AddCombo(page, "ComboBox1",
                       {"No Action", "Exit", "Open Destination Folder", "Exit and Open Destinaltion Folder",
                        "Restart Computer", "Shut Down"},
                       QRect(110, 176, 240, 22));
  KeepDate_check =
      AddCheck(page, "KeepDate_check", "Keep the source's date on the output", QRect(0, 212, kPageWidth, 22));
  return page;
}

QWidget* TForm_option::BuildCpuPage(int processors) {
  auto* page = new QWidget;
  AddLabel(page, "Core Number:", QRect(0, 0, 100, 22));
  // This list starts at 1, so the stored index is one below the number shown: 4 cores are stored
  // as 3.
  ComboBox4 = AddCombo(page, "ComboBox4", Numbers(1, processors), QRect(100, 0, 80, 22));
  AddLabel(page, "Priority:", QRect(0, 40, 100, 22));
  grpPriority = new QButtonGroup(this);
  grpPriority->setObjectName("grpPriority");
  const char* names[6] = {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest"};
  for (int i = 0; i < 6; ++i) {
    auto* r = new QRadioButton(names[i], page);
    // Two columns filled row by row: i = 3 lands at x 220, y 68.
    r->setGeometry(100 + (i % 2) * 120, 40 + (i / 2) * 28, 110, 22);
    // The button id is stored as the thread mode, so reordering the names would change what saved
    // settings mean; 3 is Normal, which Current and the Default button count on.
    grpPriority->addButton(r, i);
    priority_radios[i] = r;
  }
  gpu_check = AddCheck(page, "gpu_check", "Enable GPU Acceleration", QRect(0, 140, kPageWidth, 22));
  gpu_check->setChecked(true);
  return page;
}

QWidget* TForm_option::BuildDownloadPage() {
  auto* page = new QWidget;
  AddLabel(page, "Max Tasks:", QRect(0, 0, 100, 22));
  ComboBox5 = AddCombo(page, "ComboBox5", Numbers(1, 5), QRect(100, 0, 80, 22));
  return page;
}

QWidget* TForm_option::BuildUpdatePage() {
  auto* page = new QWidget;
  update_check = AddCheck(page, "update_check", "Check for updates automatically:", QRect(0, 0, 220, 22));
  ComboBox3 = AddCombo(page, "ComboBox3", {"Every Day", "Every Week", "Every Month"}, QRect(224, 0, 126, 22));
  Button_now = new ui::TVexButton("option_check_now", page);
  Button_now->setObjectName("Button_now");
  Button_now->SetFallbackText("Check Now");
  Button_now->setGeometry(224, 36, 126, 28);
  Button_now->hide();
  connect(Button_now, &QAbstractButton::clicked, this, &TForm_option::CheckNowRequested);
  // The note lies over the same spot as the check box and the interval list. Installed decides
  // which of them are visible, so they do not overlap.
  package_note = AddLabel(page, kPackageManagedText, QRect(0, 0, kPageWidth, 44));
  package_note->setObjectName("package_note");
  package_note->setWordWrap(true);
  package_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const bool installed = store_.folders().Installed;
  package_note->setVisible(installed);
  update_check->setVisible(!installed);
  ComboBox3->setVisible(!installed);
  return page;
}

QWidget* TForm_option::BuildPicturePage() {
  auto* page = new QWidget;
  DVDloadtip_check =
      AddCheck(page, "DVDloadtip_check", "Tick this option will allow you to convert SD video to HD video",
               QRect(0, 0, kPageWidth, 40));
  DVDloadtip_check->setStyleSheet("QCheckBox { padding: 0; }");
  enhance_check = AddCheck(page, "enhance_check", "Picture Enhancement", QRect(0, 52, kPageWidth, 22));
  enhance_check->setChecked(true);
  normal_mode = new QRadioButton("Normal Mode", page);
  normal_mode->setGeometry(20, 80, 150, 22);
  force_mode = new QRadioButton("Force Mode", page);
  force_mode->setGeometry(20, 106, 150, 22);
  normal_mode->setChecked(true);
  return page;
}

// The loops in BuildFilesPage and ShowFolders run over five rows, so a row added here needs both
// counts, and the size of folder_paths, to match.
std::vector<std::pair<QString, QString>> TForm_option::FolderRows() const {
  const settings::UserFolders& f = store_.folders();
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  return {{"Settings and profiles:", q(f.Config)},
          {"Output folder:", q(store_.OutputDIR())},
          {"Downloads:", q(f.Download)},
          {"Subtitles and merge parts:", q(f.Work)},
          {"Program:", q(f.Program)}};
}

QWidget* TForm_option::BuildFilesPage() {
  auto* page = new QWidget;
  const bool installed = store_.folders().Installed;
  auto* intro = AddLabel(page,
                         installed ? "This copy is installed for every user of the computer; your files "
                                     "are kept in your own folders:"
                                   : "This copy keeps your files in its own folder:",
                         QRect(0, 0, kPageWidth, 36));
  intro->setWordWrap(true);
  intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (int i = 0; i < 5; ++i) {
    const int y = 44 + i * 44;
    // Captions and paths stay empty until ShowFolders fills them; it finds the captions by this
    // object name, so the two spellings must agree.
    AddLabel(page, QString(), QRect(0, y, kPageWidth, 18))->setObjectName(QString("folder_caption%1").arg(i));
    folder_paths[i] = AddLabel(page, QString(), QRect(12, y + 18, kPageWidth - 12, 18));
    folder_paths[i]->setObjectName(QString("folder_path%1").arg(i));
    folder_paths[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder_paths[i]->setStyleSheet("color: #6B7280;");
  }
  return page;
}

// Reads the folders anew whenever the Files page is opened. A path too long for its label loses
// its middle, and the tooltip keeps the whole text.
void TForm_option::ShowFolders() {
  const auto rows = FolderRows();
  for (int i = 0; i < 5; ++i) {
    auto* caption = findChild<QLabel*>(QString("folder_caption%1").arg(i));
    caption->setText(rows[i].first);
    QLabel* path = folder_paths[i];
    path->setToolTip(rows[i].second);
    path->setText(path->fontMetrics().elidedText(rows[i].second, Qt::ElideMiddle, path->width()));
  }
}

void TForm_option::Connect() {
  // Wraps a store write so that it is skipped while quiet_ is set. The flag is tested when the
  // signal comes, not when the connection is made.
  auto write = [this](auto fn) {
    return [this, fn](auto v) {
      if (!quiet_) fn(v);
    };
  };
  connect(ComboBox2, &QComboBox::currentIndexChanged, this,
          write([this](int i) { store_.SetBatchCount(i); }));
  // Switching the priority signals twice, once for the button going off and once for the one going
  // on; the second carries the new mode.
  connect(grpPriority, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !quiet_) store_.SetThreadMode(id);
  });
  connect(Edit3, &QLineEdit::textChanged, this,
          write([this](const QString& t) { store_.SetSoundFile(t.toStdString()); }));
  // Enabling stands outside the quiet_ test, so the sound fields follow the check box during the
  // fill as well.
  connect(Sound_complete, &QCheckBox::toggled, this, [this](bool on) {
    Edit3->setEnabled(on);
    openfolderbutton->setEnabled(on);
    if (!quiet_) store_.SetSound(on);
  });
  // A chooser_, when set, stands in for the file dialog. An empty result, as from a cancelled
  // dialog, keeps the old file; otherwise setText triggers the textChanged handler, which stores
  // the path.
  connect(openfolderbutton, &QAbstractButton::clicked, this, [this] {
    QString f = chooser_
                    ? chooser_(this)
                    : QFileDialog::getOpenFileName(this, "Sound file", Edit3->text(), "Wave File (*.wav)");
    if (!f.isEmpty()) Edit3->setText(f);
  });
  connect(update_check, &QCheckBox::toggled, this, [this](bool on) {
    ComboBox3->setEnabled(on);
    if (!quiet_) store_.SetUpdata(on);
  });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this,
          write([this](int i) { store_.SetAutoupdata(i); }));
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, write([this](int i) { store_.SetCpuCore(i); }));
  connect(ComboBox5, &QComboBox::currentIndexChanged, this,
          write([this](int i) { store_.SetDownloadThread(i); }));
  connect(DVDloadtip_check, &QCheckBox::toggled, this, write([this](bool on) { store_.SetLoadDVDTip(on); }));
  connect(KeepDate_check, &QCheckBox::toggled, this,
          write([this](bool on) { store_.SetKeepSourceDate(on); }));
  connect(enhance_check, &QCheckBox::toggled, this, [this](bool on) {
    normal_mode->setEnabled(on);
    force_mode->setEnabled(on);
  });
  // clicked comes from the user and not from setChecked, so filling the dialog does not reach this
  // handler and no quiet_ test is needed.
  for (QRadioButton* r : {normal_mode, force_mode})
    connect(r, &QRadioButton::clicked, this, [this] { store_.SetLoadDVDTip(DVDloadtip_check->isChecked()); });
  // Not held back by quiet_: a Cancel that puts another index back also tells the listeners. An
  // index of -1 means no selection and is dropped.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) emit AfterConversionChanged(i);
  });
}

// Serves both the first fill and Cancel. Whether the store is written along the way depends on
// quiet_, which the caller sets.
void TForm_option::Show(const Remembered& r) {
  const OptionValues& v = r.values;
  ComboBox2->setCurrentIndex(v.BatchCount);
  // ThreadMode indexes the array directly and has to be 0 to 5.
  priority_radios[v.ThreadMode]->setChecked(true);
  Sound_complete->setChecked(v.Sound);
  Edit3->setText(QString::fromStdString(v.SoundFile));
  // toggled is sent on a change alone, so a box that was already off would leave these fields
  // enabled; hence the state is set outright.
  Edit3->setEnabled(v.Sound);
  openfolderbutton->setEnabled(v.Sound);
  ComboBox4->setCurrentIndex(v.CpuCore);
  ComboBox5->setCurrentIndex(v.DownloadThread);
  update_check->setChecked(v.Updata);
  ComboBox3->setCurrentIndex(v.Autoupdata);
  ComboBox3->setEnabled(v.Updata);
  DVDloadtip_check->setChecked(v.LoadDVDTip);
  KeepDate_check->setChecked(v.KeepSourceDate);
  ComboBox1->setCurrentIndex(r.after);
  gpu_check->setChecked(r.gpu);
  enhance_check->setChecked(r.enhance);
  (r.normal ? normal_mode : force_mode)->setChecked(true);
}

TForm_option::Remembered TForm_option::Current() const {
  Remembered r;
  OptionValues& v = r.values;
  v.BatchCount = ComboBox2->currentIndex();
  // checkedId is -1 when no radio button is chosen; 3, Normal, then stands in so that Show gets a
  // usable index.
  v.ThreadMode = grpPriority->checkedId() >= 0 ? grpPriority->checkedId() : 3;
  v.Sound = Sound_complete->isChecked();
  v.SoundFile = Edit3->text().toStdString();
  v.CpuCore = ComboBox4->currentIndex();
  v.DownloadThread = ComboBox5->currentIndex();
  v.Updata = update_check->isChecked();
  v.Autoupdata = ComboBox3->currentIndex();
  v.LoadDVDTip = DVDloadtip_check->isChecked();
  v.KeepSourceDate = KeepDate_check->isChecked();
  r.after = ComboBox1->currentIndex();
  r.gpu = gpu_check->isChecked();
  r.enhance = enhance_check->isChecked();
  r.normal = normal_mode->isChecked();
  return r;
}

void TForm_option::ShowPage(int page) {
  if (page == kPageCount - 1) ShowFolders();
  pages_->setCurrentIndex(page);
  for (int i = 0; i < kPageCount; ++i) page_buttons[i]->setChecked(i == page);
  // The heading is painted by paintEvent from the current page, so a page change needs a repaint.
  update();
}

void TForm_option::showEvent(QShowEvent* e) {
  // A show event also comes when a minimized window is restored; the flag keeps the first
  // snapshot, from before the user's edits.
  if (!has_remembered_) {
    remembered_ = Current();
    has_remembered_ = true;
  }
  ui::CardDialog::showEvent(e);
}

void TForm_option::done(int r) {
  // Accepting and rejecting both end here, so the next opening takes a new snapshot.
  has_remembered_ = false;
  ui::CardDialog::done(r);
}

void TForm_option::VexButton2Click() { accept(); }

// Escape arrives here and has to undo the edits like the Cancel button.
void TForm_option::reject() { VexButton3Click(); }

void TForm_option::VexButton3Click() {
  if (has_remembered_) {
    Show(remembered_);  // the change handlers write the old values back
    // Controls whose value did not change send no signal, so the whole set is written once more.
    WriteOptions(store_, remembered_.values);
  }
  // The qualified call matters: this class's own reject leads back to this method and would
  // recurse without end.
  ui::CardDialog::reject();
}

// Sets the controls with the handlers live, so the defaults are stored at once, yet Cancel can
// still bring back the snapshot. Core number, download tasks, GPU and picture enhancement keep
// their values.
void TForm_option::VexButton4Click() {
  ComboBox1->setCurrentIndex(0);
  // The name is joined without a separator, so program_folder() has to end in one.
  Edit3->setText(QString::fromStdString(store_.program_folder() + "Complete.wav"));
  ComboBox2->setCurrentIndex(0);
  priority_radios[3]->setChecked(true);
  Sound_complete->setChecked(true);
  update_check->setChecked(true);
  ComboBox3->setCurrentIndex(1);
  DVDloadtip_check->setChecked(true);
  KeepDate_check->setChecked(false);
}

void TForm_option::paintEvent(QPaintEvent* e) {
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  // The strip behind the page buttons, 128 wide, runs down to y 348, where a line parts it from
  // the bottom buttons at y 366.
  p.fillRect(QRect(0, 30, 128, 318), QColor(ui::kWindowBack));
  p.setPen(QColor(0xE3, 0xE6, 0xEC));
  p.drawLine(128, 30, 128, 348);
  p.drawLine(0, 348, width(), 348);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(ui::kAccentDark));
  p.drawText(QRect(138, 36, kPageWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
             kPageNames[pages_->currentIndex()]);
}

}  // namespace maintenance
