#pragma once
#include <QWidget>

namespace ui {

// A drawn vertical scroll bar over a pixel range: the content is
// MaxHeight pixels high, VisibleHeight of them show, and Position is the
// first visible pixel (0 .. MaxHeight - VisibleHeight). Dragging the thumb,
// clicking the track (a page) and the wheel move it; every change emits
// PositionChanged.
class TVexScrollBar : public QWidget {
  Q_OBJECT
 public:
  explicit TVexScrollBar(QWidget* parent = nullptr);

  int VisibleHeight() const { return visible_; }
  int MaxHeight() const { return max_; }
  int Position() const { return position_; }
  void SetVisibleHeight(int h);
  void SetMaxHeight(int h);
  // Clamped into the range.
  void SetPosition(int pos);

 signals:
  void PositionChanged(int pos);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  QRect ThumbRect() const;
  int Range() const { return max_ > visible_ ? max_ - visible_ : 0; }

  int visible_ = 470;
  int max_ = 470;
  int position_ = 0;
  int drag_offset_ = -1;  // press point inside the thumb while dragging
};

}  // namespace ui
