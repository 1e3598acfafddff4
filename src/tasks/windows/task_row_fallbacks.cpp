/*
 * Draws the pictures of a task row in code. RowFallbackPicture maps a picture name to one small
 * drawing function, which paints a new pixmap and keeps nothing; TaskRowPainter does the caching.
 * The sizes, the frame steps and the black and white of the play mask have to match what that
 * painter expects, because it places and cuts the pictures by fixed numbers. Outlines sit on
 * half-pixel coordinates so that a one-pixel antialiased pen fills whole pixels and stays sharp.
 */
#include "tasks/windows/task_row_fallbacks.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/skin.h"

namespace tasks::windows {
namespace {

const QColor kBorder(0xD5, 0xDA, 0xE3);
const QColor kMuted(0x7D, 0x87, 0x96);

// A new QPixmap has undefined contents, so it is cleared first; what a shape leaves uncovered,
// such as rounded corners, then stays see-through.
QPixmap Canvas(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  return pm;
}

// `current` wins over `downloading` in both pen and fill, so list_2 and list_4 come out alike. The
// outline covers pixel rows 1 to 102 of 104, which leaves a clear row above and below as a gap
// between list rows.
QPixmap RowBack(bool current, bool downloading) {
  QPixmap pm = Canvas(716, 104);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(current ? QColor(ui::kAccent) : kBorder, 1));
  p.setBrush(current ? QColor(0xF1, 0xF6, 0xFE) : downloading ? QColor(0xFA, 0xFB, 0xFD) : QColor(Qt::white));
  p.drawRoundedRect(QRectF(0.5, 1.5, 715, 101), 8, 8);
  return pm;
}

QPixmap Check(bool on) {
  QPixmap pm = Canvas(18, 18);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(on ? Qt::NoPen : QPen(kMuted, 1.4));
  p.setBrush(on ? QColor(ui::kAccent) : QColor(Qt::white));
  p.drawRoundedRect(QRectF(1.5, 1.5, 15, 15), 4, 4);
  if (on) {
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(8, 12.5), QPointF(13.5, 6)}));
  }
  return pm;
}

// Picture and mask must have the same size and the same disc, since PlayOverlay multiplies the
// picture's alpha by the mask's grey. White keeps the disc at alpha 150 and black drops the rest,
// so the mask is filled opaque.
QPixmap Play(bool mask) {
  QPixmap pm(128, 98);
  pm.fill(mask ? Qt::black : Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(mask ? QColor(Qt::white) : QColor(20, 28, 40, 150));
  p.drawEllipse(QPointF(64, 49), 23, 23);
  if (!mask) {
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(57, 37), QPointF(75, 49), QPointF(57, 61)}));
  }
  return pm;
}

QPixmap Close() {
  QPixmap pm = Canvas(17, 17);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kMuted);
  p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
  p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
  p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
  return pm;
}

QPixmap Done() {
  QPixmap pm = Canvas(130, 99);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE3, 0xEE, 0xFD));
  p.drawRoundedRect(QRectF(1, 1, 128, 97), 6, 6);
  p.setPen(QColor(ui::kAccentDark));
  QFont f("Arial");
  f.setPixelSize(16);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 130, 99), Qt::AlignCenter, "Done");
  return pm;
}

// The arrow is measured from the right edge, so one function serves both widths: for 138 it spans
// x 124 to 132, for 128 x 114 to 122.
QPixmap Box(int w) {
  QPixmap pm = Canvas(w, 20);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBorder, 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, 19), 4, 4);
  p.setPen(QPen(kMuted, 1.6));
  p.drawPolyline(QPolygonF({QPointF(w - 14, 8), QPointF(w - 10, 12), QPointF(w - 6, 8)}));
  return pm;
}

// Four 26 x 21 frames (normal, hover, pressed, lit) with a letter.
QPixmap EditStrip(const QString& letter) {
  QPixmap pm = Canvas(104, 21);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fills[] = {Qt::white, QColor(0xE3, 0xEE, 0xFD), QColor(0xCC, 0xDF, 0xFA), QColor(ui::kAccent)};
  const QColor inks[] = {kMuted, QColor(ui::kAccent), QColor(ui::kAccentDark), Qt::white};
  QFont f("Arial");
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  for (int s = 0; s < 4; ++s) {
    // Frame s begins at s * 26, the step by which PaintEditButtons cuts the strip; the last one
    // starts at 78 and ends with the canvas at 104.
    QRectF face(s * 26 + 0.5, 0.5, 25, 20);
    p.setPen(QPen(s == 0 ? kBorder : QColor(ui::kAccent), 1));
    p.setBrush(fills[s]);
    p.drawRoundedRect(face, 4, 4);
    p.setPen(inks[s]);
    p.drawText(face, Qt::AlignCenter, letter);
  }
  return pm;
}

QPixmap EditNo() {
  QPixmap pm = Canvas(94, 17);  // three boxes of 24 under the three buttons
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBorder, 1));
  p.setBrush(QColor(0xF4, 0xF6, 0xFA));
  // The boxes start at 2.5, 35.5 and 68.5. PaintEditButtons may cut the picture at x 28, which
  // falls in the gap after the first box.
  for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(i * 33 + 2.5, 0.5, 24, 16), 4, 4);
  return pm;
}

// Needs no clearing, because the opaque gradient covers the whole pixmap.
QPixmap Strip(int w, int h, QColor from, QColor to) {
  QPixmap pm(w, h);
  QPainter p(&pm);
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  p.fillRect(pm.rect(), g);
  return pm;
}

}  // namespace

// Names are compared exactly, including case. A new picture used by the painter needs a line here,
// or it stays null when the skin lacks it.
QPixmap RowFallbackPicture(const QString& name) {
  if (name == "list_1") return RowBack(false, false);
  if (name == "list_2") return RowBack(true, false);
  if (name == "list_3") return RowBack(false, true);
  if (name == "list_4") return RowBack(true, true);
  if (name == "check_true") return Check(true);
  if (name == "check_false") return Check(false);
  if (name == "play_image") return Play(false);
  if (name == "play_mask_image") return Play(true);
  if (name == "Image_close") return Close();
  if (name == "Image_done") return Done();
  if (name == "Image_audio") return Box(138);
  if (name == "Image_sub") return Box(128);
  if (name == "Image_clip") return EditStrip("T");
  if (name == "Image_crop") return EditStrip("C");
  if (name == "Image_effect") return EditStrip("E");
  if (name == "Image_edit_no") return EditNo();
  if (name == "task_progress") return Strip(563, 52, QColor(0xCF, 0xE3, 0xFC), QColor(0x9E, 0xC6, 0xF7));
  if (name == "Progress_image") return Strip(449, 8, QColor(ui::kAccent), QColor(ui::kAccentDark));
  return {};
}

}  // namespace tasks::windows
