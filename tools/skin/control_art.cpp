/*
 * Draws a tick and a down arrow as transparent pictures at double resolution and writes both as
 * PNG.
 */
#include "control_art.h"

#include <QPainter>
#include <QPainterPath>

#include "output_folder.h"

namespace skin {
namespace {

QImage canvas(int w, int h) {
  // A 12 x 12 canvas holds 24 x 24 pixels, but the pixel ratio lets the painter work in 12 x 12
  // units.
  QImage img(w * 2, h * 2, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  img.setDevicePixelRatio(2);
  return img;
}

}  // namespace

void writeControlArt(OutputFolder& out) {
  QImage tick = canvas(12, 12);
  {
    // The inner scope ends the painter before the image is written.
    QPainter p(&tick);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(2.5, 6.5);
    path.lineTo(5.0, 9.0);
    path.lineTo(9.5, 3.5);
    p.drawPath(path);
  }
  out.png(QStringLiteral("Skin/ctl_tick.png"), tick);

  QImage arrow = canvas(10, 6);
  {
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x4A, 0x52, 0x60), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(1.5, 1.5), QPointF(5.0, 4.5), QPointF(8.5, 1.5)}));
  }
  out.png(QStringLiteral("Skin/ctl_arrow.png"), arrow);
}

}  // namespace skin
