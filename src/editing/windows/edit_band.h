#pragma once
#include <QWidget>

#include "editing/band_geometry.h"

namespace editing {

// The movable, resizable rectangle over the left view of the crop and
// effects dialogs: a dashed frame of four red and three yellow pixels with
// eight handles; dragging inside moves it, a handle resizes it. It stays
// inside its parent view. Inert and hidden until the dialog arms it.
class EditBand : public QWidget {
  Q_OBJECT
 public:
  explicit EditBand(QWidget* view);

  void SetBand(const BandRect& band);
  BandRect Band() const { return band_; }
  // Responds to the mouse (size-all cursor) when armed.
  void Arm(bool on);

 signals:
  // Every move or resize by the mouse.
  void Resized();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  // Which edges a press at `p` drags: bit 1 left, 2 top, 4 right, 8 bottom;
  // 15 moves the whole band, 0 misses it.
  int HitEdges(QPointF p) const;

  BandRect band_;
  bool armed_ = false;
  int dragging_ = 0;
  QPointF last_;
};

}  // namespace editing
