/*
 * Shows the output settings of the current task item and writes changes back while the dialog is
 * still open. A change in one of the main lists runs OnListChange and ApplySettings, which hands
 * the texts of the lists to the task list and emits SettingsApplied. OK therefore only closes, and
 * Cancel has to undo: Remember records widgets and tasks at the first show of an opening, and
 * Restore puts them back. The flags loading_ and restoring_ keep the signals raised by filling the
 * widgets from being taken for the user's edits.
 */
#include "profiles/windows/output_settings_dialog.h"

#include <QPainter>
#include <algorithm>

#include "profiles/user_profiles.h"
#include "profiles/windows/save_profile_dialog.h"
#include "tasks/apply_profile.h"
#include "tasks/output_settings_fill.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace profiles {
namespace {

// Two columns of a label and its list. The labels are wide enough for
// their texts at the application's font with room to spare, the lists for
// their longest entries ("2 Channels Stereo", "mpeg2video").
constexpr int kLabelA = 20, kListA = 116, kListAWidth = 170;
// The first list ends at 116 + 170 = 286, which leaves 30 pixels before this label. Both label
// columns come out 88 pixels wide once kLabelGap is taken off.
constexpr int kLabelB = 316, kListB = 412, kListBWidth = 150;
constexpr int kRight = 630;  // the right margin
constexpr int kLabelGap = 8;
constexpr int kRowHeight = 22;
constexpr int kHeadVideo = 40, kRow1 = 68, kRow2 = 100, kRow3 = 132, kRow4 = 164;  // video
constexpr int kHeadAudio = 196, kRow5 = 224, kRow6 = 256, kRow7 = 288;             // audio
constexpr int kHeadTracks = 320, kRow8 = 348;                                      // subtitle and track
constexpr int kButtonTop = 410;

const char* const kMergeNotice =
    "1.After activate the \"Merge into one file\", all of selected items \r  will be merged to one video "
    "file. "
    "\r2.If you have used video cutting, this function will be disabled.";

QStringList ToQt(const std::vector<std::string>& items) {
  QStringList out;
  for (const std::string& s : items) out << QString::fromStdString(s);
  return out;
}

// Clearing, adding and selecting can each emit currentIndexChanged, so callers set loading_ first.
// A Selected of -1 leaves the list without a choice.
void FillCombo(QComboBox* c, const tasks::ComboFill& f) {
  c->clear();
  c->addItems(ToQt(f.Items));
  c->setCurrentIndex(f.Selected);
}

std::string Text(const QComboBox* c) { return c->currentText().toStdString(); }

}  // namespace

TForm_Set::TForm_Set(tasks::TaskList& list, ProfileCatalogue& catalogue, const settings::SettingsStore& store,
                     QWidget* parent)
    : ui::CardDialog("Setting", QSize(650, 460), parent), list_(list), catalogue_(catalogue), store_(store) {
  setObjectName("TForm_Set");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  yyysys_max = close_button_;
  yyysys_max->setObjectName("yyysys_max");
  // Drops any connection from the close button to this dialog, so that a click runs only the
  // handler connected next, which asks about unsaved changes.
  yyysys_max->disconnect(this);
  connect(yyysys_max, &QAbstractButton::clicked, this, &TForm_Set::cancel_buttonClick);

  Video_size1 = AddCombo("Video_size1", "Resolution:", 0, kRow1);
  video_quality1 = AddCombo("video_quality1", "Bit Rate:", 1, kRow1);
  // The VBR level covers the bit rate list exactly while the box is ticked.
  Vbr_value = new QComboBox(this);
  Vbr_value->setObjectName("Vbr_value");
  Vbr_value->addItems({"Highest", "Medium", "Lowest"});
  Vbr_value->setGeometry(video_quality1->geometry());
  Vbr_value->setEnabled(false);
  Vbr_value->hide();
  // The box gets what is left of the row beside the list: from 412 + 150 + 10 = 572 to the margin
  // at 630, 58 pixels.
  VBR_CHECK =
      AddCheck("VBR_CHECK", "VBR",
               QRect(kListB + kListBWidth + 10, kRow1, kRight - kListB - kListBWidth - 10, kRowHeight));
  Video_Encoder = AddCombo("Video_Encoder", "Encoder:", 0, kRow2);
  Video_FrameRate = AddCombo("Video_FrameRate", "Frame Rate:", 1, kRow2);
  Norm = AddCombo("Norm", "Norm:", 0, kRow3);
  // The order must match TFormat::Norm (0, 1, 2), because the profile's number is used directly as
  // the list index.
  Norm->addItems({"Auto", "PAL", "NTSC"});
  AspectRatio = AddCombo("AspectRatio", "Aspect Ratio:", 1, kRow3);
  AspectRatio->addItems({"Auto", "4:3", "16:9", "37:20", "47:20"});
  Deinterlace_check =
      AddCheck("Deinterlace_check", "Deinterlace", QRect(kListA, kRow4, kListAWidth, kRowHeight));
  Join_check =
      AddCheck("Join_check", "Merge into one file", QRect(kListB, kRow4, kRight - kListB, kRowHeight));
  Join_check->hide();

  Audio_Encoder = AddCombo("Audio_Encoder", "Encoder:", 0, kRow5);
  audio_quality1 = AddCombo("audio_quality1", "Bit Rate:", 1, kRow5);
  Channels = AddCombo("Channels", "Channels:", 0, kRow6);
  Audio_SampleRate = AddCombo("Audio_SampleRate", "Sample Rate:", 1, kRow6);
  Audio_Volume = AddCombo("Audio_Volume", "Volume:", 0, kRow7);
  Audio_Volume->addItems({"Keep original", "255", "225", "200", "180", "150", "100", "50", "0"});

  Subtitle_item = AddCombo("Subtitle_item", "Subtitle:", 0, kRow8);
  audiochannels_item = AddCombo("audiochannels_item", "Audio Track:", 1, kRow8, &Label20);
  // Track descriptions are long: the list runs to the right margin.
  audiochannels_item->setGeometry(kListB, kRow8, kRight - kListB, kRowHeight);
  Label20->setObjectName("Label20");
  Label20->setEnabled(false);

  DEFAULT_BUTTON = AddButton("DEFAULT_BUTTON", "set_default", "Default", 20, false);
  SAVE_BUTTON = AddButton("SAVE_BUTTON", "set_save", "Save", 120, false);
  ok_button = AddButton("ok_button", "tips_ok", "OK", 440, true);
  cancel_button = AddButton("cancel_button", "tips_cancel", "Cancel", 540, false);
  connect(ok_button, &QAbstractButton::clicked, this, &TForm_Set::ok_buttonClick);
  connect(cancel_button, &QAbstractButton::clicked, this, &TForm_Set::cancel_buttonClick);
  connect(DEFAULT_BUTTON, &QAbstractButton::clicked, this, &TForm_Set::DEFAULT_BUTTONClick);
  connect(SAVE_BUTTON, &QAbstractButton::clicked, this, &TForm_Set::SAVE_BUTTONClick);

  // Connected only after the fixed lists have their entries: the first entry added to an empty
  // list selects itself, which would otherwise run OnListChange from within the constructor.
  for (QComboBox* c : ChangeLists())
    connect(c, &QComboBox::currentIndexChanged, this, &TForm_Set::OnListChange);
  // A new level counts as a change for the question on Cancel, but does not run ApplySettings.
  connect(Vbr_value, &QComboBox::currentIndexChanged, this, [this] {
    if (!restoring_) changed_ = true;
  });
  connect(VBR_CHECK, &QCheckBox::toggled, this, &TForm_Set::VBR_CHECKClick);
  connect(Join_check, &QCheckBox::toggled, this, &TForm_Set::Join_checkClick);
}

// Column 0 is the left pair of label and list, any other value the right one. The list starts
// disabled until LoadFromItem enables it by its object name, so the name must be the one the fill
// uses. The dialog owns both widgets as their parent.
QComboBox* TForm_Set::AddCombo(const char* name, const QString& label, int column, int y,
                               QLabel** label_out) {
  const int label_x = column == 0 ? kLabelA : kLabelB;
  const int list_x = column == 0 ? kListA : kListB;
  auto* c = new QComboBox(this);
  c->setObjectName(name);
  c->setGeometry(list_x, y, column == 0 ? kListAWidth : kListBWidth, kRowHeight);
  c->setEnabled(false);
  auto* l = new QLabel(label, this);
  l->setGeometry(label_x, y, list_x - label_x - kLabelGap, kRowHeight);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setBuddy(c);
  if (label_out) *label_out = l;
  return c;
}

QCheckBox* TForm_Set::AddCheck(const char* name, const QString& text, QRect geometry) {
  auto* b = new QCheckBox(text, this);
  b->setObjectName(name);
  b->setGeometry(geometry);
  b->setEnabled(false);
  return b;
}

ui::TVexButton* TForm_Set::AddButton(const char* name, const char* skin, const QString& text, int x,
                                     bool accent) {
  auto* b = new ui::TVexButton(skin, this);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->SetAccent(accent);
  b->setGeometry(x, kButtonTop, 90, 28);
  return b;
}

// The lists whose change is written to the tasks at once. Vbr_value has its own handler, and
// audiochannels_item is not connected here.
std::vector<QComboBox*> TForm_Set::ChangeLists() const {
  return {Video_size1,   Video_Encoder,  video_quality1,   Video_FrameRate, AspectRatio, Channels,
          Audio_Encoder, audio_quality1, Audio_SampleRate, Audio_Volume,    Norm,        Subtitle_item};
}

TForm_saveof* TForm_Set::SaveDialog() {
  // Created at the first use and then kept; as a child of this dialog it is deleted along with it.
  if (!save_dialog_) save_dialog_ = new TForm_saveof(this);
  return save_dialog_;
}

void TForm_Set::LoadFromItem(TFormat& profile, tasks::TDVDItem& item) {
  // The old value is put back at the end rather than false, because DEFAULT_BUTTONClick calls this
  // with loading_ already set and goes on changing widgets afterwards.
  bool was_loading = loading_;
  loading_ = true;
  tasks::OutputSettingsFill f = tasks::FillOutputSettings(profile, item);
  FillCombo(Video_size1, f.Video_size1);
  FillCombo(video_quality1, f.video_quality1);
  FillCombo(Video_FrameRate, f.Video_FrameRate);
  FillCombo(Video_Encoder, f.Video_Encoder);
  FillCombo(audio_quality1, f.audio_quality1);
  FillCombo(Audio_SampleRate, f.Audio_SampleRate);
  FillCombo(Channels, f.Channels);
  FillCombo(Audio_Encoder, f.Audio_Encoder);
  // Norm keeps the three entries from the constructor, so only the selection follows the fill.
  Norm->setCurrentIndex(f.Norm.Selected);
  FillCombo(Subtitle_item, f.Subtitle_item);
  // The names are looked up as object names, and one that matches no child is skipped. Disabling
  // comes last, so a name in both lists ends up disabled.
  for (const std::string& name : f.Emptied)
    if (auto* c = findChild<QComboBox*>(QString::fromStdString(name))) c->clear();
  for (const std::string& name : f.Enabled)
    if (auto* w = findChild<QWidget*>(QString::fromStdString(name))) w->setEnabled(true);
  for (const std::string& name : f.Disabled)
    if (auto* w = findChild<QWidget*>(QString::fromStdString(name))) w->setEnabled(false);
  if (!VBR_CHECK->isEnabled()) VBR_CHECK->setChecked(false);  // -qscale is not for a quality encoder
  loading_ = was_loading;
}

void TForm_Set::LoadCurrentItem() {
  tasks::TDVDItem* item = list_.Current();
  if (!item || !catalogue_.Valid(catalogue_.CurrentProfile)) return;
  LoadFromItem(catalogue_.Profiles[size_t(catalogue_.CurrentProfile)], *item);
}

// Only switches the widgets off; their entries and choices stay. The subtitle and track lists and
// the Deinterlace and merge boxes are left as they are.
void TForm_Set::DisableOutputSettings() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           Video_size1, video_quality1, Video_FrameRate, Video_Encoder, AspectRatio, audio_quality1,
           Audio_SampleRate, Channels, Audio_Encoder, Audio_Volume, VBR_CHECK, Vbr_value, Norm})
    w->setEnabled(false);
}

void TForm_Set::OnListChange() {
  if (restoring_ || loading_) return;  // fills and restores write nothing back
  // The bit rate entries depend on the encoder and must be rebuilt first, because ApplySettings
  // reads the text that video_quality1 shows.
  if (sender() == Video_Encoder) FollowVideoEncoder();
  ApplySettings();
}

void TForm_Set::FollowVideoEncoder() {
  const tasks::TDVDItem* item = list_.Current();
  if (!item || !catalogue_.Valid(catalogue_.CurrentProfile)) return;
  const TFormat& profile = catalogue_.Profiles[size_t(catalogue_.CurrentProfile)];
  const std::string encoder = Text(Video_Encoder);
  tasks::ComboFill rates;
  rates.Items = tasks::VideoRateEntries(profile.VideoBitrateList, item->OutputExt, encoder);
  // A quality that the new encoder has no use for gives way to the bit rate.
  std::string wanted = Text(video_quality1);
  // If "Quality: high" is missing from the new entries, an item with VideoBitrate 1500000 asks for
  // "1500 kbps" instead. If that is missing too, the first entry is taken, or -1 when there are
  // none.
  if (std::find(rates.Items.begin(), rates.Items.end(), wanted) == rates.Items.end())
    wanted = std::to_string(item->VideoBitrate / 1000) + " kbps";
  auto at = std::find(rates.Items.begin(), rates.Items.end(), wanted);
  rates.Selected = at != rates.Items.end() ? int(at - rates.Items.begin()) : (rates.Items.empty() ? -1 : 0);
  const bool was_loading = loading_;
  loading_ = true;
  FillCombo(video_quality1, rates);
  const bool vbr = tasks::VbrServes(item->OutputExt, encoder);
  // Unticking hides the level list through VBR_CHECKClick, so the bit rate list beneath shows
  // again. With loading_ set, that handler applies nothing; OnListChange does so once after this
  // method.
  if (!vbr) VBR_CHECK->setChecked(false);
  VBR_CHECK->setEnabled(vbr);
  Vbr_value->setEnabled(vbr);
  loading_ = was_loading;
}

void TForm_Set::ApplySettings() {
  changed_ = true;
  // While lists are being filled their texts may not belong together, so none are read; the change
  // is still marked and announced.
  if (!loading_) {
    tasks::OutputSettingsTexts t;
    t.Video_size1 = Text(Video_size1);
    t.Video_Encoder = Text(Video_Encoder);
    t.video_quality1 = Text(video_quality1);
    t.Video_FrameRate = Text(Video_FrameRate);
    t.AspectRatio = Text(AspectRatio);
    t.Channels = Text(Channels);
    t.Audio_Encoder = Text(Audio_Encoder);
    t.audio_quality1 = Text(audio_quality1);
    t.Audio_SampleRate = Text(Audio_SampleRate);
    t.Audio_Volume = Text(Audio_Volume);
    t.Norm = Text(Norm);
    t.Subtitle_item = Text(Subtitle_item);
    tasks::ApplySettings(list_, t);
  }
  emit SettingsApplied();
}

void TForm_Set::VBR_CHECKClick(bool checked) {
  // Stands before the guard so that fills and Restore also show or hide the level list to match
  // the box. It shares its place with video_quality1 and has to be raised to cover it.
  Vbr_value->setVisible(checked);
  if (checked) Vbr_value->raise();
  if (restoring_ || loading_) return;
  ApplySettings();
}

void TForm_Set::Join_checkClick(bool checked) {
  if (!restoring_) changed_ = true;
  // Sent during Restore as well, so that listeners return to the remembered state. The notice
  // needs a tick by the user and a stored "0", which then becomes "1", so it is not shown again.
  emit MergeFlagChanged(checked);
  if (checked && !restoring_ && store_.MergeTip() == "0") {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kMergeNotice);
    store_.SetMergeTip("1");
  }
}

void TForm_Set::Remember() {
  combo_states_.clear();
  check_states_.clear();
  // Direct children only, so that widgets inside the save dialog, itself a child of this one, stay
  // out. The entries are recorded along with the index because fills replace them.
  for (QComboBox* c : findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    combo_states_.push_back({c, items, c->currentIndex(), c->isEnabled()});
  }
  for (QCheckBox* b : findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
    check_states_.push_back({b, b->isChecked(), b->isEnabled()});
  snapshot_.Take(list_);
  changed_ = false;
  remembered_ = true;
}

void TForm_Set::Restore() {
  restoring_ = true;
  for (const ComboState& s : combo_states_) {
    s.combo->clear();
    s.combo->addItems(s.items);
    // Must follow addItems: clearing loses the choice, and the index only has a meaning within the
    // remembered entries.
    s.combo->setCurrentIndex(s.index);
    s.combo->setEnabled(s.enabled);
  }
  for (const CheckState& s : check_states_) {
    s.box->setChecked(s.checked);
    s.box->setEnabled(s.enabled);
  }
  snapshot_.Restore(list_);
  restoring_ = false;
  changed_ = false;
  // Sent once the tasks are back and restoring_ is off, so that listeners see the restored state.
  emit SettingsApplied();
}

void TForm_Set::showEvent(QShowEvent* e) {
  // A window can be shown more than once during one opening; remembering again would take edited
  // values for the original ones and Cancel could no longer undo them.
  if (!remembered_) Remember();
  ui::CardDialog::showEvent(e);
}

void TForm_Set::done(int r) {
  remembered_ = false;  // the next opening remembers afresh
  ui::CardDialog::done(r);
}

void TForm_Set::ok_buttonClick() { accept(); }

// Qt calls this for the Escape key, which thus asks the same question as the Cancel button.
void TForm_Set::reject() { cancel_buttonClick(); }

void TForm_Set::cancel_buttonClick() {
  // The edits are already in the tasks, so a yes needs no work and a no runs Restore. The dialog
  // closes either way, through the base class's reject, because the one above would call this
  // method again.
  if (changed_ && remembered_ && !ui::ShowMessage(ui::TForm_Tips::kQuestion, "Do you want to save changes?"))
    Restore();
  ui::CardDialog::reject();
}

void TForm_Set::DEFAULT_BUTTONClick() {
  tasks::TDVDItem* item = list_.Current();
  if (!item || !catalogue_.Valid(item->ProfileIndex)) return;
  const int b = item->ProfileIndex;
  tasks::ApplyProfile(list_, catalogue_, b);
  // The lists below show "Auto" and "Keep original" (volume and subtitles);
  // the items follow them.
  for (auto& i : list_.items()) {
    for (auto& s : i->MergeSources) {
      s->AspectRatio = "Auto";
      s->Volume = -1;
      s->KeepSubtitles = true;
    }
    i->AspectRatio = "Auto";
    i->Volume = -1;
    i->KeepSubtitles = true;
  }
  // Covers all the setters below; otherwise each change would run ApplySettings and write the
  // texts of a half reset form into the tasks.
  loading_ = true;
  TFormat& profile = catalogue_.Profiles[size_t(b)];
  LoadFromItem(profile, *item);
  VBR_CHECK->setChecked(false);
  AspectRatio->setCurrentIndex(0);
  Audio_Volume->setCurrentIndex(0);
  // A user profile may hold -1 here, which would leave the list without a choice, so anything
  // outside 0 to 2 shows "Auto".
  Norm->setCurrentIndex(profile.Norm >= 0 && profile.Norm < 3 ? profile.Norm : 0);
  Join_check->setChecked(false);
  Deinterlace_check->setChecked(false);
  Subtitle_item->setCurrentIndex(Subtitle_item->count() > 0 ? 0 : -1);
  if (audiochannels_item->count() > 2) audiochannels_item->setCurrentIndex(1);
  loading_ = false;
  // Set by hand, since the handlers returned early under loading_ and did not mark the change.
  changed_ = true;
  emit SettingsApplied();
}

void TForm_Set::SAVE_BUTTONClick() {
  tasks::TDVDItem* item = list_.Current();
  if (!item) return;
  const int index = item->ProfileIndex;
  QString name =
      catalogue_.Valid(index) ? QString::fromStdString(catalogue_.Profiles[size_t(index)].Name) : QString();
  TForm_saveof* dialog = SaveDialog();
  if (!dialog->Ask(name, this)) return;
  // The values come from the item, not from the widgets; changes in the main lists have already
  // been applied to it.
  UserProfileShift shift = SaveUserProfile(UserIni(store_.folders().Config), catalogue_, index,
                                           dialog->Name().toStdString(), tasks::UserProfileValuesOf(*item));
  tasks::FollowShift(list_, shift);
  FollowShift(store_, shift);
  // The snapshot holds indexes from before the save, and Cancel does not take the saved profile
  // back. Without this step a later Restore would give tasks indexes that now name other profiles.
  // Tasks, store and snapshot each follow the same shift once.
  snapshot_.FollowShift(shift);
  emit UserProfilesChanged();
}

void TForm_Set::paintEvent(QPaintEvent* e) {
  // The base paints first, so that the headings and rules drawn here lie on top of the card.
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  const struct {
    int y;
    const char* title;
  } heads[] = {{kHeadVideo, "Video"}, {kHeadAudio, "Audio"}, {kHeadTracks, "Subtitle and audio track"}};
  for (const auto& h : heads) {
    p.setPen(QColor(ui::kAccentDark));
    p.drawText(QRect(20, h.y, 300, 20), Qt::AlignLeft | Qt::AlignVCenter, h.title);
    int w = p.fontMetrics().horizontalAdvance(h.title);
    p.setPen(QColor(0xE3, 0xE6, 0xEC));
    // The rule starts 8 pixels after the title, which begins at 20 and is w wide in bold, and runs
    // at half the height of the 20 pixel heading.
    p.drawLine(28 + w, h.y + 10, width() - 20, h.y + 10);
  }
  p.drawLine(20, kButtonTop - 14, width() - 20, kButtonTop - 14);
}

}  // namespace profiles
