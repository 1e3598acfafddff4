/*
 * Paints the merge model and turns mouse and keyboard input into calls on it. The widget holds no
 * copy of the tiles or groups, only a pointer to the model and the state of the gesture under way.
 * Painting and hit testing share the same rectangle functions, so a tile reacts exactly where it
 * is drawn. A press runs a drawn button, or starts a click, a drag or a rubber band; moves update
 * only the band or the insertion marker, and the release applies the gesture and resets its state.
 * Changes to the model end in Changed, which repaints and tells the dialog.
 */
#include "conversion/windows/merge_paint_box.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include "tasks/text_helpers.h"
#include "ui/skin.h"

namespace conversion::windows {
namespace {

// Tiles are 90 pixels apart and 88 wide, so the ninth of a row ends
// inside the box.
constexpr int kTileW = 90, kTileH = 60, kTileDrawnW = 88;
constexpr int kGridBottom = kTileH * MergeModel::kVisibleRows;
// Three group rows of 65 pixels from y 321 end at 516, the fixed height of the box.
constexpr int kGroupTop = 321, kGroupH = 65;
constexpr int kButtonTop = 196;
const QColor kSelected(0xD6, 0xE6, 0xFB);
const QColor kLine(0xC9, 0xD0, 0xDC);

}  // namespace

MergePaintBox::MergePaintBox(QWidget* parent) : QWidget(parent) {
  setObjectName("PaintBox1");
  setFixedSize(809, 516);
  setMouseTracking(false);
  setFocusPolicy(Qt::ClickFocus);
  auto* all = new QShortcut(QKeySequence::SelectAll, this);
  // With the window context Ctrl+A works while another control of the dialog has the focus.
  all->setContext(Qt::WindowShortcut);
  connect(all, &QShortcut::activated, this, &MergePaintBox::SelectAllFree);
}

void MergePaintBox::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::SelectAll))
    SelectAllFree();
  else
    QWidget::keyPressEvent(e);
}

void MergePaintBox::SelectAllFree() {
  if (!model_) return;
  model_->SelectAllFree();
  Changed();
}

// The index counts places in the grid, not model tiles. Column 8 starts at x 721 and ends at 808,
// the last pixel column of the box. Rows scrolled out at the top get a negative y.
QRect MergePaintBox::TileRect(int k, int scroll) {
  const int row = k / MergeModel::kTilesPerRow - scroll, col = k % MergeModel::kTilesPerRow;
  return QRect(1 + col * kTileW, row * kTileH, kTileDrawnW, kTileH);
}

QRect MergePaintBox::GroupRect(int g, int scroll) {
  return QRect(0, (g - scroll) * kGroupH + kGroupTop, 809, kGroupH);
}

// Places before `first` would land left of the member area, so callers start their loops at
// `first`.
QRect MergePaintBox::MemberRect(int g, int place, int scroll, int first) {
  const QRect row = GroupRect(g, scroll);
  return QRect(MergeModel::kMemberLeft + (place - first) * MergeModel::kMemberStep, row.top() + 2,
               kTileDrawnW, kTileH);
}

QRect MergePaintBox::ButtonRect(Button b) { return QRect(10 + int(b) * 112, kButtonTop, 104, 30); }

QString MergePaintBox::ButtonCaption(Button b) {
  // Indexed by the Button value, so the order must follow the enum; kButtonCount has no caption.
  static const char* kCaptions[] = {"Merge", "Split", "Remove", "Add", "< Prev", "Next >"};
  return kCaptions[b];
}

// Painting and Press both ask here, so a button drawn grey does nothing when clicked. Without a
// model all are off.
bool MergePaintBox::ButtonEnabled(Button b) const {
  if (!model_) return false;
  switch (b) {
    case kMerge:
      return true;
    case kSplit:
      return model_->CanSplit();
    case kRemove:
      return model_->CanRemove();
    case kAdd:
      return model_->CanAdd();
    case kPrev:
      return model_->CanPrev();
    case kNext:
      return model_->CanNext();
    default:
      return false;
  }
}

bool MergePaintBox::Press(Button b) {
  if (!ButtonEnabled(b)) return false;
  switch (b) {
    case kMerge:
      model_->Merge();
      break;
    case kSplit:
      model_->Split();
      break;
    case kRemove:
      model_->Remove();
      break;
    case kAdd:
      model_->Add();
      break;
    case kPrev:
      model_->Prev();
      break;
    case kNext:
      model_->Next();
      break;
    default:
      return false;
  }
  // A new group goes where it can be seen.
  if (b == kMerge) {
    // Scrolls down only as far as needed: if three rows fit and the scroll is 0, group 3 takes one
    // step. CanGroupsDown ends the loop when no further step is possible.
    const int g = model_->SelectedGroup();
    while (g >= model_->GroupScroll + MergeModel::kVisibleGroups && model_->CanGroupsDown())
      model_->ScrollGroups(1);
  }
  Changed();
  return true;
}

void MergePaintBox::Changed() {
  update();
  emit ModelChanged();
}

// Returns an index into the model's Tiles, whether the point is on a free tile or on a group
// member; the grid place k is only used to find the rectangle.
int MergePaintBox::TileAt(QPoint p) const {
  if (!model_) return -1;
  if (p.y() < kButtonTop - 10) {
    // Only the rows shown: the strip below the third row is empty space.
    if (p.y() >= kGridBottom) return -1;
    const std::vector<int> free = model_->FreeTiles();
    for (int k = 0; k < int(free.size()); ++k)
      if (TileRect(k, model_->GridScroll).contains(p)) return free[size_t(k)];
    return -1;
  }
  const int g = GroupAt(p);
  if (g < 0) return -1;
  const std::vector<int> members = model_->Members(g);
  // Members scrolled out at the left are skipped, as they have no place on screen.
  const int first = model_->Groups[size_t(g)].FirstVisible;
  for (int k = first; k < int(members.size()); ++k)
    if (MemberRect(g, k, model_->GroupScroll, first).contains(p)) return members[size_t(k)];
  return -1;
}

int MergePaintBox::GroupAt(QPoint p) const {
  // The test for y is needed because integer division rounds towards zero: y 300 would give (300 -
  // 321) / 65 = 0 and count as the first row. Further down, y 400 with a scroll of 2 gives 1 + 2 =
  // group 3.
  if (!model_ || p.y() < kGroupTop) return -1;
  const int g = (p.y() - kGroupTop) / kGroupH + model_->GroupScroll;
  return g < int(model_->Groups.size()) ? g : -1;
}

// `g` must be a valid group. Half a step is added before the division, so a point past the middle
// of a step goes to the next place. Left of the members the result can be negative and right of
// them too large, hence the clamp; Count means after the last member.
int MergePaintBox::InsertPlace(int g, QPoint p) const {
  const int first = model_->Groups[size_t(g)].FirstVisible;
  const int place =
      first + (p.x() - MergeModel::kMemberLeft + MergeModel::kMemberStep / 2) / MergeModel::kMemberStep;
  return std::clamp(place, 0, model_->Groups[size_t(g)].Count);
}

void MergePaintBox::mousePressEvent(QMouseEvent* e) {
  if (!model_ || e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  // The drawn buttons are tested first and return before pressed_ is set, so pressing one starts
  // no drag.
  for (int b = 0; b < kButtonCount; ++b)
    if (ButtonRect(Button(b)).contains(p)) {
      Press(Button(b));
      return;
    }
  press_ = p;
  pressed_ = true;
  const bool range = e->modifiers() & Qt::ShiftModifier;
  const bool extend = (e->modifiers() & Qt::ControlModifier) || range;
  const int tile = TileAt(p);
  const int g = GroupAt(p);
  // A press on a member tile selects its group as well.
  if (g >= 0) model_->SelectGroup(g);
  if (tile >= 0) {
    // A press on a selected tile keeps the selection, so several can be
    // dragged; released without a drag, it selects that tile alone.
    if (extend || !model_->Tiles[size_t(tile)].Selected)
      model_->ClickTile(tile, bool(e->modifiers() & Qt::ControlModifier), range);
    else
      alone_ = tile;
  } else if (g < 0 && p.y() < kButtonTop - 10) {
    // A band starts only on empty grid space. With Ctrl or Shift held the old selection stays and
    // the band adds to it.
    banding_ = true;
    band_ = QRect(p, p);
    if (!extend) model_->ClearTileSelection();
  } else if (!extend) {
    // Reached on the empty part of a group row or on the space around the buttons.
    model_->ClearTileSelection();
  }
  Changed();
}

void MergePaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_ || !model_) return;
  const QPoint p = e->position().toPoint();
  if (banding_) {
    // Normalized, so that dragging up or to the left also gives a valid rectangle. The tiles are
    // chosen on release.
    band_ = QRect(press_, p).normalized();
    update();
    return;
  }
  // Small jitter stays a click: 3 pixels across and 1 down make 4, which is not enough; 3 and 2
  // start a drag. The press must have been on a tile.
  if (!dragging_ && (p - press_).manhattanLength() > 4 && TileAt(press_) >= 0) dragging_ = true;
  if (!dragging_) return;
  // Off the group rows both markers become -1 and no insertion line is drawn.
  marker_group_ = GroupAt(p);
  marker_place_ = marker_group_ >= 0 ? InsertPlace(marker_group_, p) : -1;
  update();
}

void MergePaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_ || !model_) return;
  const QPoint p = e->position().toPoint();
  if (banding_) {
    std::vector<int> chosen;
    const std::vector<int> free = model_->FreeTiles();
    // Only tiles that lie wholly in the visible rows can be chosen, so a band pulled over the edge
    // does not pick up scrolled-out ones. Touching a tile is enough.
    const QRect shown(0, 0, width(), kGridBottom);
    for (int k = 0; k < int(free.size()); ++k) {
      const QRect r = TileRect(k, model_->GridScroll);
      if (shown.contains(r) && r.intersects(band_)) chosen.push_back(free[size_t(k)]);
    }
    for (int i : chosen) model_->Tiles[size_t(i)].Selected = true;
  } else if (!dragging_ && alone_ >= 0) {
    // The press left the selection alone in case a drag followed; none did, so it now shrinks to
    // this tile.
    model_->ClickTile(alone_, false);
  } else if (dragging_) {
    const int g = GroupAt(p);
    if (g >= 0) {
      // The place is worked out before the move and so counts the group's present members,
      // including dragged ones.
      model_->InsertSelected(g, InsertPlace(g, p));
      model_->SelectGroup(g);
    } else if (p.y() < kButtonTop - 10) {
      // Dropping on the grid area takes the selected tiles out of their groups; a drop between the
      // grid and the rows changes nothing.
      model_->FreeSelected();
    }
  }
  // Each finished gesture must clear all of this, or the next press would start with a stale drag,
  // band or marker.
  pressed_ = dragging_ = banding_ = false;
  marker_group_ = marker_place_ = alone_ = -1;
  Changed();
}

void MergePaintBox::PaintTile(QPainter& p, const MergeTile& t, QRect r) const {
  p.fillRect(r.adjusted(1, 1, -1, -1), t.Selected ? kSelected : QColor(Qt::white));
  p.setPen(t.Selected ? QColor(ui::kAccent) : kLine);
  // An outline one pixel wide reaches one pixel beyond its rectangle at the right and bottom, so
  // -2 puts it on the edge of the fill above.
  p.drawRect(r.adjusted(1, 1, -2, -2));
  const QRect pic(r.left() + 15, r.top() + 4, 60, 40);
  const QImage image = pictures_.value(QString::fromStdString(t.Path));
  if (image.isNull())
    p.fillRect(pic, QColor(0x30, 0x34, 0x3C));
  else
    p.drawImage(pic, image);
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);
  p.setPen(QColor(ui::kText));
  const QString name = QFileInfo(QString::fromStdString(t.Path)).fileName();
  p.drawText(QRect(r.left() + 3, r.top() + 45, r.width() - 6, 14), Qt::AlignCenter,
             p.fontMetrics().elidedText(name, Qt::ElideMiddle, r.width() - 6));
}

void MergePaintBox::PaintButtons(QPainter& p) const {
  for (int b = 0; b < kButtonCount; ++b) {
    const QRect r = ButtonRect(Button(b));
    const bool on = ButtonEnabled(Button(b));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(b == kMerge ? ui::kAccent : 0xE8EEF7) : QColor(0xF0, 0xF1, 0xF3));
    p.drawRoundedRect(r, 6, 6);
    p.setPen(on ? (b == kMerge ? QColor(Qt::white) : QColor(ui::kText)) : QColor(0xA8, 0xAD, 0xB5));
    p.drawText(r, Qt::AlignCenter, ButtonCaption(Button(b)));
  }
}

void MergePaintBox::PaintGroups(QPainter& p) const {
  for (int g = model_->GroupScroll; g < int(model_->Groups.size()); ++g) {
    const QRect row = GroupRect(g, model_->GroupScroll);
    // Rows come in order from top to bottom, so the first one below the box ends the loop.
    if (row.top() >= height()) break;
    const MergeGroupInfo& info = model_->Groups[size_t(g)];
    p.fillRect(row.adjusted(0, 0, 0, -1),
               info.Selected ? QColor(0xEE, 0xF4, 0xFD) : QColor(0xFA, 0xFB, 0xFC));
    p.setPen(kLine);
    p.drawLine(row.bottomLeft(), row.bottomRight());
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    // The name must end before the duration at x 76.
    const QString name = QString::fromStdString(MergeModel::GroupName(g));
    // The name has 68 pixels; the font shrinks one pixel at a time and stops at 8 even if the name
    // is still wider.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(name) > 76 - 5 - 3)
      f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(QColor(ui::kText));
    p.drawText(QPoint(5, row.top() + 15 + 10), name);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QPoint(76, row.top() + 15 + 10), QString::fromStdString(tasks::ClockText(info.Duration)));
    p.drawText(QPoint(5, row.top() + 35 + 12), "Subfile(s): " + QString::number(info.Count));
    if (copy_groups_.count(g)) {
      QFont small = f;
      small.setPixelSize(9);
      p.setFont(small);
      p.setPen(QColor(ui::kAccent));
      p.drawText(QRect(5, row.top() + 50, MergeModel::kMemberLeft - 8, 13), Qt::AlignLeft | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(kCopyJoinText, Qt::ElideRight, MergeModel::kMemberLeft - 8));
      p.setFont(f);
      p.setPen(QColor(ui::kText));
    }
    // The clip keeps tiles off the neighbouring rows and the text at the left. It begins 2 pixels
    // before the members, because the marker for the first visible place is drawn there.
    p.save();
    p.setClipRect(
        QRect(MergeModel::kMemberLeft - 2, row.top(), width() - MergeModel::kMemberLeft + 2, kGroupH));
    const std::vector<int> members = model_->Members(g);
    for (int k = info.FirstVisible; k < int(members.size()); ++k)
      PaintTile(p, model_->Tiles[size_t(members[size_t(k)])],
                MemberRect(g, k, model_->GroupScroll, info.FirstVisible));
    if (g == marker_group_ && marker_place_ >= 0) {
      // The line stands just before the tile at the marked place: with FirstVisible 2 and place 4
      // it is two steps in, less 2 pixels.
      const int x =
          MergeModel::kMemberLeft + (marker_place_ - info.FirstVisible) * MergeModel::kMemberStep - 2;
      p.fillRect(QRect(x, row.top() + 2, 2, kTileH), Qt::red);
    }
    p.restore();
  }
}

void MergePaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!model_) return;
  p.save();
  // Without the clip, free tiles below the visible rows would be painted down into the buttons and
  // groups.
  p.setClipRect(QRect(0, 0, width(), kTileH * MergeModel::kVisibleRows));
  const std::vector<int> free = model_->FreeTiles();
  for (int k = 0; k < int(free.size()); ++k)
    PaintTile(p, model_->Tiles[size_t(free[size_t(k)])], TileRect(k, model_->GridScroll));
  p.restore();
  if (free.empty()) {
    p.setPen(QColor(0xA8, 0xAD, 0xB5));
    p.drawText(QRect(0, 0, width(), kTileH * MergeModel::kVisibleRows), Qt::AlignCenter,
               "Every checked file is in a merge group.");
  }
  PaintButtons(p);
  p.setPen(kLine);
  p.drawLine(0, kGroupTop - 6, width(), kGroupTop - 6);
  PaintGroups(p);
  // Drawn last and without a clip, so the band lies over everything it crosses.
  if (banding_) {
    // Not-copy pen mode: the pen's colour inverted, so a white pen draws black.
    p.setCompositionMode(QPainter::RasterOp_NotSource);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band_);
  }
}

}  // namespace conversion::windows
