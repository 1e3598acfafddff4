/*
 * Paints the two dialog backgrounds, the splash and the desktop icon at fixed pixel sizes and
 * hands them to an OutputFolder as PNGs. Each picture function makes a canvas, prepares a painter,
 * lays down a card and then draws marks and text, and that order matters because later drawing
 * covers earlier. The dialog backgrounds are opaque and share one card routine; the splash and the
 * icon keep an alpha channel and start with a soft shadow. Positions are literal pixels, so a new
 * canvas size means new positions as well.
 */
#include "dialog_art.h"

#include <QPainterPath>

#include "button_art.h"
#include "output_folder.h"
#include "paint_kit.h"
#include "window_art.h"

namespace skin {

namespace {

// A white card filling the picture; the corners outside its rounding take
// the edge colour, so the dialog reads well with or without a window region.
QPainterPath drawCard(QPainter& p, const QSize& size, qreal radius) {
  // Half a pixel of inset centres the 1 px outline on a pixel row: a 400 wide picture gets its
  // sides at 0.5 and 399.5, where the line stays crisp instead of spreading over two columns.
  const QRectF r = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
  p.fillRect(QRectF(QPointF(0, 0), size), palette::frame);
  QPainterPath card;
  card.addRoundedRect(r, radius, radius);
  p.setPen(QPen(palette::frame, 1));
  p.setBrush(palette::surface);
  p.drawPath(card);
  return card;
}

void drawInfoGlyph(QPainter& p, const QRectF& box) {
  p.setPen(Qt::NoPen);
  p.setBrush(palette::accentSoft);
  p.drawEllipse(box);
  // Dot and stem scale with the inner disc, not the box: a 44 px box leaves a 34 px disc, so the
  // dot sits about 7.5 px above the centre.
  const QRectF inner = box.adjusted(5, 5, -5, -5);
  p.setBrush(palette::accent);
  p.drawEllipse(inner);
  const qreal s = inner.width();
  const QPointF c = inner.center();
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(c.x(), c.y() - s * 0.22), s * 0.075, s * 0.075);
  p.drawRoundedRect(QRectF(c.x() - s * 0.065, c.y() - s * 0.08, s * 0.13, s * 0.36), s * 0.05, s * 0.05);
}

}  // namespace

QImage tipsBackground() {
  QImage img = makeCanvas(400, 210, false);
  QPainter p(&img);
  prepare(p);
  const QPainterPath card = drawCard(p, img.size(), 6);
  // The band is a plain rectangle, so the card path clips it to the rounded top corners. The
  // restore lifts the clip before the logo and text.
  p.save();
  p.setClipPath(card);
  p.fillRect(QRectF(0, 0, 400, 30), titleBandColour());
  p.restore();
  drawLogoMark(p, QRectF(9, 6, 18, 18), Qt::white, palette::accent);
  p.setPen(Qt::white);
  p.setFont(uiFont(14, QFont::Bold));
  p.drawText(QRectF(34, 0, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, "Quintara");
  drawInfoGlyph(p, QRectF(22, 52, 44, 44));
  return img;
}

QColor waitCardColour() { return palette::surface; }

QImage waitBackground() {
  QImage img = makeCanvas(358, 85, false);
  QPainter p(&img);
  prepare(p);
  drawCard(p, img.size(), 4.5);
  p.setPen(palette::text);
  p.setFont(uiFont(17, QFont::DemiBold));
  p.drawText(QRectF(88, 0, 250, 85), Qt::AlignVCenter | Qt::AlignLeft, "Please wait...");
  return img;
}

QImage splashPicture() {
  const QSize size(480, 300);
  const QRectF card(24, 18, 432, 256);
  const qreal radius = 16;
  QImage img = makeCanvas(size.width(), size.height(), true);
  QPainter p(&img);
  prepare(p);
  // Drawn before the card, from the same rectangle and radius, and 5 px lower so that more of it
  // shows below. The card ends at y = 274, which leaves 26 px for the blur to fade out.
  p.drawImage(QPointF(0, 5), softShadow(size, card, radius, 20, 90));
  QPainterPath shape;
  shape.addRoundedRect(card, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::surface);
  p.drawPath(shape);
  // A calm accent shape in the corner and a thin accent base line.
  p.save();
  // Both circles run past the card; the larger is centred at x = 426 with radius 120, while the
  // card ends at 456. The clip trims them and the base line to the rounded shape.
  p.setClipPath(shape);
  p.setBrush(palette::accentSoft);
  p.drawEllipse(QPointF(card.right() - 30, card.top() + 20), 120, 120);
  p.setBrush(mix(palette::accentSoft, palette::accentSoftPressed, 0.6));
  p.drawEllipse(QPointF(card.right() + 10, card.top() + 60), 70, 70);
  p.fillRect(QRectF(card.left(), card.bottom() - 5, card.width(), 5), palette::accent);
  p.restore();
  drawLogoMark(p, QRectF(60, 84, 76, 76), palette::accent, Qt::white);
  p.setPen(palette::text);
  p.setFont(uiFont(46, QFont::Bold));
  p.drawText(QRectF(154, 78, 290, 56), Qt::AlignVCenter | Qt::AlignLeft, "Quintara");
  p.setPen(palette::muted);
  p.setFont(uiFont(14));
  p.drawText(QRectF(156, 134, 290, 24), Qt::AlignVCenter | Qt::AlignLeft,
             "Convert video and audio for every device");
  p.setFont(uiFont(12, QFont::DemiBold));
  p.drawText(QRectF(60, 222, 200, 20), Qt::AlignVCenter | Qt::AlignLeft, "Version 1.0");
  return img;
}

// The desktop menu's icon: the logo mark on a rounded accent tile.
QImage desktopIcon() {
  QImage img = makeCanvas(256, 256, true);
  QPainter p(&img);
  prepare(p);
  const QRectF tile(16, 16, 224, 224);
  p.drawImage(QPointF(0, 4), softShadow(QSize(256, 256), tile, 44, 12, 70));
  QPainterPath shape;
  shape.addRoundedRect(tile, 44, 44);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::surface);
  p.drawPath(shape);
  drawLogoMark(p, QRectF(48, 48, 160, 160), palette::accent, Qt::white);
  return img;
}

void writeDialogArt(OutputFolder& out) {
  out.png("quintara.png", desktopIcon());
  out.png("Skin/tips_back.png", tipsBackground());
  out.png("Skin/wait_back.png", waitBackground());
  // The splash keeps its historical name but is an ordinary PNG inside.
  out.png("App_date.dat", splashPicture());
}

}  // namespace skin
