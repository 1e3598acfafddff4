/*
 * Lays out the merge dialog and keeps its buttons, its paint box and the session's merge model in
 * step. Prepare opens the session on the task list, hands the model to the box, loads the tile
 * pictures and sets the buttons. From then on a scroll button changes the model directly, while
 * edits made in the box arrive as ModelChanged; both end in UpdateButtons. OK lets the session
 * rebuild the task list and reports the result, and closing with changes can lead down the same
 * path.
 */
#include "conversion/windows/merge_dialog.h"

#include <QPainter>
#include <algorithm>
#include <set>

#include "conversion/windows/merge_paint_box.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace conversion::windows {
namespace {

constexpr const char* kSmallGroupText =
    "There are one or more Merge Mission is empty or with only 1 video.\rMerge Mission is empty or with only "
    "1 "
    "video file will be ignored.";

// Skin pictures are named "merge_" + the control's name, apart from the
// main window's buttons of the same names.
ui::TVexButton* Button(QWidget* parent, const char* name, const QString& text, QRect r,
                       const QString& tip = {}) {
  auto* b = new ui::TVexButton(QString("merge_") + name, parent);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->setGeometry(r);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

}  // namespace

TForm_merge::TForm_merge(MergeSession& session, tasks::TaskList& list,
                         const profiles::ProfileCatalogue& catalogue, QWidget* parent)
    : ui::CardDialog("Merge", QSize(829, 600), parent),
      session_(session),
      list_(list),
      catalogue_(catalogue) {
  setObjectName("TForm_merge");
  VexButton1 = close_button_;
  VexButton1->setObjectName("VexButton1");
  // Drops the base class's own connections from the close button to this dialog, so that a click
  // runs only cancel_buttonClick and its question about changes.
  VexButton1->disconnect(this);
  connect(VexButton1, &QAbstractButton::clicked, this, &TForm_merge::cancel_buttonClick);
  PaintBox1 = new MergePaintBox(this);
  PaintBox1->move(10, 36);
  // The box starts at y 36 and draws its buttons at 196 inside it, so 232 puts the row arrows
  // level with them; the second strip follows at 272.
  const int strip = 36 + 196, second = strip + 40;
  list_up_button =
      Button(this, "list_up_button", QString::fromUtf8("\u25B2"), {710, strip, 48, 30}, "Previous row");
  list_down_button =
      Button(this, "list_down_button", QString::fromUtf8("\u25BC"), {764, strip, 48, 30}, "Next row");
  VexButton3 =
      Button(this, "VexButton3", QString::fromUtf8("\u25C0"), {602, second, 48, 26}, "Earlier members");
  VexButton2 =
      Button(this, "VexButton2", QString::fromUtf8("\u25B6"), {656, second, 48, 26}, "Later members");
  VexButton4 = Button(this, "VexButton4", QString::fromUtf8("\u25B2"), {710, second, 48, 26}, "Groups above");
  VexButton5 = Button(this, "VexButton5", QString::fromUtf8("\u25BC"), {764, second, 48, 26}, "Groups below");
  OK_BUTTON = Button(this, "OK_BUTTON", "OK", {611, 562, 96, 30});
  OK_BUTTON->SetAccent(true);
  cancel_button = Button(this, "cancel_button", "Cancel", {717, 562, 96, 30});
  // The model is fetched from the session on each click, not captured. Scrolling from here emits
  // no ModelChanged, so the box and the buttons are refreshed by hand.
  auto scroll = [this](ui::TVexButton* b, void (MergeModel::*f)(int), int step) {
    connect(b, &QAbstractButton::clicked, this, [this, f, step] {
      (session_.Model().*f)(step);
      PaintBox1->update();
      UpdateButtons();
    });
  };
  scroll(list_up_button, &MergeModel::ScrollGrid, -1);
  scroll(list_down_button, &MergeModel::ScrollGrid, 1);
  scroll(VexButton4, &MergeModel::ScrollGroups, -1);
  scroll(VexButton5, &MergeModel::ScrollGroups, 1);
  scroll(VexButton2, &MergeModel::ScrollMembers, 1);
  scroll(VexButton3, &MergeModel::ScrollMembers, -1);
  connect(OK_BUTTON, &QAbstractButton::clicked, this, &TForm_merge::OK_BUTTONClick);
  connect(cancel_button, &QAbstractButton::clicked, this, &TForm_merge::cancel_buttonClick);
  connect(PaintBox1, &MergePaintBox::ModelChanged, this, &TForm_merge::UpdateButtons);
  PaintBox1->SetModel(&session_.Model());
}

QImage TForm_merge::MergeIcon() {
  QPixmap skin = ui::SkinPicture("image_merge_icon");
  if (!skin.isNull()) return skin.toImage();
  QImage icon(130, 99, QImage::Format_RGB32);
  icon.fill(QColor(ui::kAccent));
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  // The bars start at x 18, 52 and 86; the last ends at 112, which leaves 18 pixels on both sides
  // of the 130.
  for (int k = 0; k < 3; ++k) p.drawRoundedRect(QRect(18 + k * 34, 24, 26, 34), 4, 4);
  p.setPen(Qt::white);
  QFont f;
  f.setBold(true);
  f.setPixelSize(14);
  p.setFont(f);
  p.drawText(QRect(0, 64, 130, 24), Qt::AlignCenter, "Merge");
  return icon;
}

void TForm_merge::LoadPictures() {
  QMap<QString, QImage> pictures;
  // An audio-only source shows the audio picture of its task row: the
  // note at the picture's left end, enlarged (a drawn note without a skin).
  const QPixmap audio = ui::SkinPicture("Image_audio");
  QImage audio_tile(60, 40, QImage::Format_ARGB32_Premultiplied);
  audio_tile.fill(QColor(0xEE, 0xF2, 0xF8));
  {
    // The inner scope ends the painter before the map takes copies of the image.
    QPainter p(&audio_tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!audio.isNull() && audio.height() > 0) {
      // Cuts a square from the left end: a 120 x 30 picture gives its first 30 x 30 pixels, drawn
      // at 32 x 32.
      const int side = std::min(audio.width(), audio.height());
      p.drawPixmap(QRect(14, 4, 32, 32), audio, QRect(0, 0, side, side));
    } else {
      QFont f;
      f.setPixelSize(28);
      p.setFont(f);
      p.setPen(QColor(ui::kAccent));
      p.drawText(QRect(0, 0, 60, 40), Qt::AlignCenter, QString::fromUtf8("\u266A"));
    }
  }
  // The stream test comes before the thumbnail, so an audio-only source shows the note even if it
  // has a thumbnail. An item with neither gets no entry, and the box paints a dark field for it.
  auto add = [&](const tasks::TDVDItem& item) {
    if (item.VideoStreamCount <= 0 && item.AudioStreamCount > 0)
      pictures.insert(QString::fromStdString(item.SourcePath), audio_tile);
    else if (!item.Thumbnail.isNull())
      pictures.insert(QString::fromStdString(item.SourcePath),
                      item.Thumbnail.scaled(60, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  };
  for (const auto& item : list_.items()) {
    add(*item);
    for (const auto& s : item->MergeSources) add(*s);
  }
  PaintBox1->SetPictures(std::move(pictures));
}

void TForm_merge::Prepare() {
  // Must come first, as the steps below read the session's model.
  session_.Open(list_);
  PaintBox1->SetModel(&session_.Model());
  LoadPictures();
  UpdateButtons();
}

int TForm_merge::Open(QWidget* over) {
  Prepare();
  return RunCentred(over);
}

void TForm_merge::UpdateButtons() {
  const MergeModel& m = session_.Model();
  list_up_button->setEnabled(m.CanGridUp());
  list_down_button->setEnabled(m.CanGridDown());
  VexButton4->setEnabled(m.CanGroupsUp());
  VexButton5->setEnabled(m.CanGroupsDown());
  // VexButton2 scrolls by +1 and goes with CanMembersLeft: showing later members moves the tiles
  // to the left.
  VexButton2->setEnabled(m.CanMembersLeft());
  VexButton3->setEnabled(m.CanMembersRight());
  std::set<int> copied;
  // Without a copy check the loop does not run, and the empty set below clears earlier marks.
  for (int g = 0; copy_check_ && g < int(m.Groups.size()); ++g) {
    std::vector<tasks::TDVDItem*> sources;
    for (int i : m.Members(g))
      if (tasks::TDVDItem* item = ItemOf(m.Tiles[size_t(i)].Path)) sources.push_back(item);
    // Every member must have been found: a group of three with one unknown path yields two sources
    // and gets no mark. The check is called only after both counts hold.
    if (sources.size() >= 2 && sources.size() == m.Members(g).size() && copy_check_(sources))
      copied.insert(g);
  }
  PaintBox1->SetCopyGroups(std::move(copied));
  PaintBox1->update();
}

// A merged item is passed over itself, but its sources are searched, since a grouped path may
// exist only there. The list keeps ownership of the result; the first match wins.
tasks::TDVDItem* TForm_merge::ItemOf(const std::string& path) {
  for (auto& item : list_.items()) {
    if (!item->Merged && item->SourcePath == path) return item.get();
    for (auto& s : item->MergeSources)
      if (s->SourcePath == path) return s.get();
  }
  return nullptr;
}

void TForm_merge::OK_BUTTONClick() {
  // Only a notice: the confirmation goes on whatever the groups hold.
  if (session_.Model().HasSmallGroup()) ui::ShowMessage(ui::TForm_Tips::kNotice, kSmallGroupText);
  const MergeSession::Result r = session_.Confirm(list_, catalogue_, MergeIcon());
  // Sent after the list has been rebuilt and before the dialog is accepted.
  emit MergeConfirmed(r.MergePending);
  accept();
}

void TForm_merge::cancel_buttonClick() {
  // Saving takes the OK path, which accepts the dialog; the return keeps reject from following it.
  // Without changes no question is asked.
  if (session_.Model().Changed &&
      ui::ShowMessage(ui::TForm_Tips::kQuestion, "Do you want to save changes?")) {
    OK_BUTTONClick();
    return;
  }
  reject();
}

}  // namespace conversion::windows
