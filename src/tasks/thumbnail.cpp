/*
 * Builds fixed-size row pictures by drawing a source picture onto a black canvas. Decoder frames
 * are wrapped as an image and pass through FitOnBlack, as does a supplied audio picture. Only a
 * missing audio picture takes the separate path that draws a note.
 */
#include "tasks/thumbnail.h"

#include <QPainter>
#include <QPainterPath>

namespace tasks {

QImage FitOnBlack(const QImage& picture, int width, int height) {
  QImage out(width, height, QImage::Format_RGB888);
  out.fill(Qt::black);
  if (picture.isNull()) return out;
  QImage fitted = picture;
  // One side too large is enough to shrink. A 1920 x 1080 frame in 130 x 99 becomes 130 x 73 and
  // starts 13 pixels down.
  if (picture.width() > width || picture.height() > height)
    fitted = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&out);
  p.drawImage((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted);
  return out;
}

QImage MakeThumbnail(const engine::FrameBitmap& frame, int width, int height) {
  // Returns before a view is built on a frame without pixels.
  if (frame.empty()) return FitOnBlack(QImage(), width, height);
  // A view on the frame's rows; FitOnBlack copies what it needs.
  QImage view(frame.Pixels.data(), frame.Width, frame.Height, frame.Stride,
              frame.Bits == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
  return FitOnBlack(view, width, height);
}

QImage AudioThumbnail(const QImage& picture, int width, int height) {
  if (!picture.isNull()) return FitOnBlack(picture, width, height);
  // Fallback: a flat background with a simple eighth note.
  QImage out(width, height, QImage::Format_RGB888);
  out.fill(QColor(52, 58, 70));
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 180, 240));
  // The note is measured in tenths of the height, so it scales with the thumbnail.
  const double u = height / 10.0;
  const double x = width / 2.0 - u, y = height / 2.0;
  p.drawEllipse(QPointF(x, y + 2 * u), 1.4 * u, 1.0 * u);
  p.drawRect(QRectF(x + 0.9 * u, y - 3 * u, 0.5 * u, 5 * u));
  QPainterPath flag;
  // Starts at the stem's right edge: 0.9 + 0.5 = 1.4 units.
  flag.moveTo(x + 1.4 * u, y - 3 * u);
  flag.cubicTo(x + 2.6 * u, y - 2 * u, x + 3.0 * u, y - 1 * u, x + 2.2 * u, y + 0.2 * u);
  flag.cubicTo(x + 2.4 * u, y - 1.2 * u, x + 2.0 * u, y - 1.6 * u, x + 1.4 * u, y - 1.8 * u);
  flag.closeSubpath();
  p.drawPath(flag);
  return out;
}

}  // namespace tasks
