/*
 * Paints the main window's static background and the picture for an empty list, both from fixed
 * pixel coordinates, and supplies the logo mark. mainBackground works from back to front: bands
 * and panels first, the window edge last. The private helpers leave their pen and brush set on the
 * painter, so each drawing step sets its own before use. The list panel's 753 x 473 size appears
 * in both pictures and has to change in both.
 */
#include "window_art.h"

#include <QPainterPath>

#include "button_art.h"
#include "glyphs.h"
#include "output_folder.h"
#include "paint_kit.h"

namespace skin {

// Scales by the width alone, so box should be square. The painter's state is restored on return,
// unlike with the helpers below.
void drawLogoMark(QPainter& p, const QRectF& box, const QColor& tile, const QColor& ink) {
  const qreal s = box.width();
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(box, s * 0.24, s * 0.24);
  // Sits slightly up and left of the middle, leaving room for the tail at the lower right.
  const QPointF c = box.center() - QPointF(s * 0.02, s * 0.02);
  const qreal r = s * 0.27;
  p.setPen(QPen(ink, s * 0.085, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. 300 degrees
  // leave a gap from 300 to 360, at the lower right, and the tail runs through it at 315.
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 16 * 300);
  // The tail turns the ring into a Q.
  p.drawLine(c + QPointF(r * 0.55, r * 0.55), c + QPointF(r * 1.15, r * 1.15));
  QPainterPath play;
  play.moveTo(c + QPointF(-r * 0.32, -r * 0.48));
  play.lineTo(c + QPointF(r * 0.52, 0));
  play.lineTo(c + QPointF(-r * 0.32, r * 0.48));
  play.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(play);
  p.restore();
}

namespace {

// Expects whole-pixel rectangles: the half-pixel inset puts the 1-pixel border exactly on a pixel
// row or column.
void drawPanel(QPainter& p, const QRectF& r) {
  p.setPen(QPen(palette::border, 1));
  p.setBrush(palette::surface);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void drawTitleBand(QPainter& p) {
  p.fillRect(QRectF(0, 0, 1000, 30), titleBandColour());
  drawLogoMark(p, QRectF(10, 5, 20, 20), Qt::white, palette::accent);
  p.setPen(Qt::white);
  p.setFont(uiFont(15, QFont::Bold));
  p.drawText(QRectF(38, 0, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, "Quintara");
}

void drawProfileArea(QPainter& p) {
  drawPanel(p, QRectF(757, 113, 242, 473));
  p.setPen(palette::text);
  p.setFont(uiFont(14, QFont::DemiBold));
  p.drawText(QRectF(764, 122, 220, 26), Qt::AlignVCenter | Qt::AlignLeft, "Output Format");
  // A divider between the picture and the summary labels, one dot per label.
  p.setPen(QPen(palette::divider, 1));
  p.drawLine(QPointF(772, 456.5), QPointF(984, 456.5));
  p.setPen(Qt::NoPen);
  p.setBrush(palette::accent);
  // The dots' centres fall at y 479.5, 503.5 and 527.5, 24 pixels apart.
  for (int y : {472, 496, 520}) p.drawEllipse(QPointF(783.5, y + 7.5), 2.5, 2.5);
}

void drawBottomBand(QPainter& p) {
  p.setPen(QPen(palette::divider, 1));
  p.drawLine(QPointF(0, 589.5), QPointF(1000, 589.5));
  p.setPen(palette::text);
  fitText(p, QRectF(6, 606, 88, 26), "Output Folder:", 13, 10, QFont::DemiBold,
          Qt::AlignVCenter | Qt::AlignRight);
  p.setPen(QPen(palette::border, 1));
  p.setBrush(palette::surface);
  p.drawRoundedRect(QRectF(100.5, 606.5, 377, 25), 5, 5);
}

}  // namespace

QImage mainBackground() {
  QImage img = makeCanvas(1000, 650, false, palette::window);
  QPainter p(&img);
  prepare(p);
  drawTitleBand(p);
  p.fillRect(QRectF(0, 30, 1000, 75), palette::surface);
  p.setPen(QPen(palette::border, 1));
  p.drawLine(QPointF(0, 105.5), QPointF(1000, 105.5));
  // Task list panel; the list paints from (1, 115), its scroll bar at (734, 115).
  drawPanel(p, QRectF(1, 113, 753, 473));
  p.setPen(Qt::NoPen);
  p.setBrush(palette::track);
  p.drawRoundedRect(QRectF(737, 118, 11, 464), 5.5, 5.5);
  drawProfileArea(p);
  drawBottomBand(p);
  // The window's edge, following its rounded region.
  p.setPen(QPen(palette::frame, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, 999, 649), 5.5, 5.5);
  return img;
}

QImage emptyListPicture() {
  QImage img = makeCanvas(753, 473, false, palette::window);
  QPainter p(&img);
  prepare(p);
  drawPanel(p, QRectF(0, 0, 753, 473));
  // Centred across the panel, as 376.5 is half of 753, but its middle is at y 221.5, 15 pixels
  // above the panel's. The disc and the text use the same horizontal centre.
  const QRectF drop(376.5 - 225, 236.5 - 130, 450, 230);
  p.setPen(QPen(palette::border, 1.5, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(drop, 14, 14);
  const QPointF c(376.5, 196);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::accentSoft);
  p.drawEllipse(c, 54, 54);
  drawGlyph(p, Glyph::Plus, QRectF(c.x() - 40, c.y() - 40, 80, 80), palette::accent, 6);
  p.setPen(palette::text);
  p.setFont(uiFont(18, QFont::DemiBold));
  p.drawText(QRectF(drop.left(), 272, drop.width(), 30), Qt::AlignCenter,
             "Click \"Add Files\" to add videos and audio");
  return img;
}

void writeWindowArt(OutputFolder& out) {
  out.png("Skin/main_back.png", mainBackground());
  // Despite the file name this is the empty-list picture, not the logo mark.
  out.png("Skin/LOGO_IMAGE.png", emptyListPicture());
}

}  // namespace skin
