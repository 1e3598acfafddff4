#include "badge_art.h"

#include <QPainterPath>

#include "glyphs.h"
#include "paint_kit.h"

namespace skin {

namespace {

// A file tile with a folded top-right corner (web tiles are plain squares).
QPainterPath tileShape(const QRectF& t, qreal radius, qreal fold) {
  QPainterPath path;
  path.moveTo(t.left() + radius, t.top());
  path.lineTo(t.right() - fold, t.top());
  path.lineTo(t.right(), t.top() + fold);
  path.lineTo(t.right(), t.bottom() - radius);
  path.quadTo(t.right(), t.bottom(), t.right() - radius, t.bottom());
  path.lineTo(t.left() + radius, t.bottom());
  path.quadTo(t.left(), t.bottom(), t.left(), t.bottom() - radius);
  path.lineTo(t.left(), t.top() + radius);
  path.quadTo(t.left(), t.top(), t.left() + radius, t.top());
  path.closeSubpath();
  return path;
}

void drawFilmRow(QPainter& p, const QRectF& row) {
  const int holes = 5;
  // Each hole takes the middle 60% of its step: a row 100 wide has steps of 20, holes 12 wide that
  // start 4 in, and gaps of 8 between them.
  const qreal step = row.width() / holes;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  for (int i = 0; i < holes; ++i)
    p.drawRoundedRect(QRectF(row.left() + i * step + step * 0.2, row.top(), step * 0.6, row.height()),
                      row.height() * 0.25, row.height() * 0.25);
}

void drawHdChip(QPainter& p, const QRectF& zone, const QColor& tile) {
  const qreal h = zone.height() * 0.8, w = h * 1.9;
  const QRectF chip(zone.center().x() - w / 2, zone.center().y() - h / 2, w, h);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xD2, 0x5E));
  p.drawRoundedRect(chip, h * 0.25, h * 0.25);
  p.setPen(tile.darker(130));
  p.setFont(uiFont(h * 0.78, QFont::Black));
  p.drawText(chip, Qt::AlignCenter, "HD");
}

// The codec of a badge on a light chip the width of the zone.
void drawCodecChip(QPainter& p, const QRectF& zone, const QColor& tile, const QString& text) {
  const qreal h = zone.height() * 0.8;
  const QRectF chip(zone.left(), zone.center().y() - h / 2, zone.width(), h);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xD2, 0x5E));
  p.drawRoundedRect(chip, h * 0.25, h * 0.25);
  p.setPen(tile.darker(130));
  fitText(p, chip.adjusted(h * 0.12, 0, -h * 0.12, 0), text, h * 0.7, h * 0.3, QFont::Black, Qt::AlignCenter);
}

void drawWebMark(QPainter& p, const PictureSpec& s, const QRectF& t) {
  const qreal w = t.width();
  // The text "play" is a key for a drawn mark here and is not printed.
  if (s.tileText == "play") {
    const QRectF r(t.center().x() - w * 0.3, t.center().y() - w * 0.21, w * 0.6, w * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, w * 0.1, w * 0.1);
    QPainterPath tri;
    const QPointF c = r.center();
    // The points reach 0.07w left and 0.11w right of the centre, which puts the centroid of the
    // triangle almost on the centre of the plate.
    tri.moveTo(c + QPointF(-w * 0.07, -w * 0.1));
    tri.lineTo(c + QPointF(w * 0.11, 0));
    tri.lineTo(c + QPointF(-w * 0.07, w * 0.1));
    tri.closeSubpath();
    p.setBrush(s.body);
    p.drawPath(tri);
    return;
  }
  p.setPen(Qt::white);
  const qreal px = s.tileText == "f" ? w * 0.72 : w * 0.42;
  p.setFont(uiFont(px, QFont::Black));
  QRectF box = t;
  // Trimming only the left and top edges moves the centre of the box 0.08w right and 0.05w down,
  // so the large letter sits off centre.
  if (s.tileText == "f") box.adjust(w * 0.16, w * 0.1, 0, 0);
  p.drawText(box, Qt::AlignCenter, s.tileText);
}

}  // namespace

void drawBadge(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const bool web = s.art == Art::Web;
  qreal w = std::min(area.width() * 0.86, area.height() * (web ? 0.86 : 0.8));
  const qreal h = web ? w : w * 1.16;
  const QRectF t(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
  const qreal radius = w * (web ? 0.22 : 0.13);
  const qreal fold = web ? 0 : w * 0.24;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(s.body);
  if (web)
    p.drawRoundedRect(t, radius, radius);
  else
    p.drawPath(tileShape(t, radius, fold));
  if (fold > 0) {
    QPainterPath flap;
    flap.moveTo(t.right() - fold, t.top());
    flap.lineTo(t.right() - fold, t.top() + fold - radius * 0.4);
    flap.quadTo(t.right() - fold, t.top() + fold, t.right() - fold + radius * 0.4, t.top() + fold);
    flap.lineTo(t.right(), t.top() + fold);
    flap.closeSubpath();
    p.setBrush(s.body.lighter(140));
    p.drawPath(flap);
  }
  if (web) {
    drawWebMark(p, s, t);
    p.restore();
    return;
  }
  const QRectF zone(t.left() + w * 0.14, t.top() + h * 0.2, w * 0.72, h * 0.26);
  if (!s.codecText.isEmpty()) {
    drawCodecChip(p, zone, s.body, s.art == Art::HdVideo ? "HD " + s.codecText : s.codecText);
  } else
    switch (s.art) {
      case Art::Video:
        drawFilmRow(p, QRectF(zone.left(), zone.center().y() - h * 0.05, zone.width(), h * 0.1));
        break;
      case Art::HdVideo:
        drawHdChip(p, zone, s.body);
        break;
      case Art::Audio:
        drawGlyph(p, Glyph::Note, zone.adjusted(0, -h * 0.03, 0, h * 0.03), Qt::white, w * 0.045);
        break;
      case Art::Disc:
        drawGlyph(p, Glyph::Disc, zone.adjusted(0, -h * 0.03, 0, h * 0.03), Qt::white, w * 0.045);
        break;
      default:
        break;
    }
  p.setPen(Qt::white);
  fitText(p, QRectF(t.left() + w * 0.08, t.top() + h * 0.5, w * 0.84, h * 0.36), s.tileText, w * 0.33,
          w * 0.18, QFont::Black, Qt::AlignCenter);
  p.restore();
}

}  // namespace skin
