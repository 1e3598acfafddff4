/*
 * Paints a picture scaled onto black; changing it only swaps the stored image and schedules a
 * repaint, which works out the placement anew from the widget's current size.
 */
#include "editing/windows/frame_view.h"

#include <QPainter>

namespace editing {

// paintEvent fills the whole widget itself, so Qt need not erase it first.
FrameView::FrameView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FrameView::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void FrameView::Clear() {
  picture_ = QImage();
  update();
}

ViewRect FrameView::Drawn() const { return FitFrame(picture_.width(), picture_.height(), width(), height()); }

void FrameView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (picture_.isNull()) return;
  ViewRect r = Drawn();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), picture_);
}

}  // namespace editing
