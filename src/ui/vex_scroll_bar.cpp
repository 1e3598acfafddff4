/*
 * Turns a pixel position into a drawn thumb, and mouse input back into a position. Dragging,
 * paging, the wheel and new heights all go through SetPosition, which clamps the value and emits
 * only on a real change. Painting and hit tests both use ThumbRect, so they agree.
 */
#include "ui/vex_scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "ui/skin.h"

namespace ui {

TVexScrollBar::TVexScrollBar(QWidget* parent) : QWidget(parent) { setObjectName("VexScrollBar"); }

void TVexScrollBar::SetVisibleHeight(int h) {
  visible_ = std::max(1, h);
  // Clamps again, as a smaller range can move the position and emit the signal.
  SetPosition(position_);
  update();
}

void TVexScrollBar::SetMaxHeight(int h) {
  // At least 1, because ThumbRect divides by it.
  max_ = std::max(1, h);
  SetPosition(position_);
  update();
}

void TVexScrollBar::SetPosition(int pos) {
  pos = std::clamp(pos, 0, Range());
  if (pos == position_) return;
  position_ = pos;
  update();
  emit PositionChanged(position_);
}

QRect TVexScrollBar::ThumbRect() const {
  if (Range() == 0) return {};
  int track = height() - 4;
  // With height 474, 470 visible of 940 and position 235, the track is 470, the thumb 235 and its
  // top 119.
  int thumb = std::max(24, static_cast<int>(static_cast<int64_t>(track) * visible_ / max_));
  int top = 2 + static_cast<int>(static_cast<int64_t>(track - thumb) * position_ / Range());
  return QRect(2, top, width() - 4, thumb);
}

void TVexScrollBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xEB, 0xF1));
  p.drawRoundedRect(QRectF(rect()).adjusted(3, 1, -3, -1), 5, 5);
  QRect thumb = ThumbRect();
  if (thumb.isNull()) return;
  p.setBrush(drag_offset_ >= 0 ? QColor(kAccentDark) : QColor(kAccent));
  p.drawRoundedRect(QRectF(thumb).adjusted(1, 0, -1, 0), 5, 5);
}

void TVexScrollBar::mousePressEvent(QMouseEvent* e) {
  QRect thumb = ThumbRect();
  if (thumb.isNull()) return;
  int y = static_cast<int>(e->position().y());
  if (thumb.contains(e->position().toPoint())) {
    // Remembers where the thumb was gripped, so it does not jump to the pointer.
    drag_offset_ = y - thumb.top();
    update();
  } else {
    SetPosition(position_ + (y < thumb.top() ? -visible_ : visible_));
  }
}

void TVexScrollBar::mouseMoveEvent(QMouseEvent* e) {
  if (drag_offset_ < 0) return;
  QRect thumb = ThumbRect();
  int span = height() - 4 - thumb.height();
  if (span <= 0) return;
  int top = static_cast<int>(e->position().y()) - drag_offset_ - 2;
  // The reverse of ThumbRect; SetPosition clamps drags past either end.
  SetPosition(static_cast<int>(static_cast<int64_t>(top) * Range() / span));
}

void TVexScrollBar::mouseReleaseEvent(QMouseEvent*) {
  drag_offset_ = -1;
  update();
}

void TVexScrollBar::wheelEvent(QWheelEvent* e) {
  SetPosition(position_ + (e->angleDelta().y() > 0 ? -30 : 30));
}

}  // namespace ui
