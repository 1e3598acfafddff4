/*
 * Turns a Glyph value into painted strokes and fills. drawGlyph is the way in: it maps a 24 x 24
 * grid onto the caller's box, then paints two paths for the same glyph, the one from outline()
 * with a pen and the one from solid() with a brush. Either path may be empty, so a glyph can be
 * lines, filled shapes or both. Nothing is kept between calls.
 */
#include "glyphs.h"

#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace skin {

namespace {

// Leaves the path open; callers that want a closed shape repeat the first point or call
// closeSubpath. An empty list gives an empty path.
QPainterPath poly(std::initializer_list<QPointF> pts) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : pts) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  return path;
}

QPainterPath circle(qreal cx, qreal cy, qreal r) {
  QPainterPath path;
  path.addEllipse(QPointF(cx, cy), r, r);
  return path;
}

QPainterPath gear() {
  // Eight flat-topped teeth around a ring, with the hub hole.
  QPainterPath path;
  // Angles run clockwise from twelve o'clock: at(9.4, 0) is (12, 2.6) and at(9.4, 90) is (21.4,
  // 12).
  const auto at = [](qreal r, qreal deg) {
    const qreal a = qDegreesToRadians(deg);
    return QPointF(12 + r * std::sin(a), 12 - r * std::cos(a));
  };
  for (int i = 0; i < 8; ++i) {
    const qreal a = i * 45.0;
    // A tooth spans 34 degrees at its foot and 18 at its tip, which leaves 11 degrees to the next
    // foot, bridged by the lineTo below.
    const QPointF pts[] = {at(6.6, a - 17), at(9.4, a - 9), at(9.4, a + 9), at(6.6, a + 17)};
    if (i == 0)
      path.moveTo(pts[0]);
    else
      path.lineTo(pts[0]);
    for (int k = 1; k < 4; ++k) path.lineTo(pts[k]);
  }
  // Joins the eighth tooth back to the first; this has to come before the hub, which starts a
  // subpath of its own.
  path.closeSubpath();
  path.addEllipse(QPointF(12, 12), 2.8, 2.8);
  return path;
}

QPainterPath help() {
  QPainterPath path = circle(12, 12, 9);
  path.moveTo(9.2, 9.5);
  path.cubicTo(9.2, 6.3, 14.8, 6.3, 14.8, 9.5);
  path.cubicTo(14.8, 11.6, 12, 11.8, 12, 14.2);
  return path;
}

QPainterPath update() {
  QPainterPath path;
  // Qt measures arc angles anticlockwise from three o'clock, so the sweep runs from 60 to 350
  // degrees. Without arcMoveTo, arcTo would first draw a line from the origin.
  path.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
  path.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 290);
  path.addPath(poly({{15.2, 3.2}, {15.9, 6.3}, {12.8, 7.3}}));
  return path;
}

QPainterPath facebook() {
  QPainterPath path;
  path.addRoundedRect(QRectF(4, 4, 16, 16), 3.5, 3.5);
  path.moveTo(13.2, 20);
  path.lineTo(13.2, 11);
  path.cubicTo(13.2, 8.6, 14.2, 7.9, 16.6, 7.9);
  path.addPath(poly({{10.8, 12.4}, {16.2, 12.4}}));
  return path;
}

QPainterPath document() {
  // One stroke draws it all: the first six points go round the page back to (14, 3), the last two
  // add the folded corner.
  QPainterPath path = poly({{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}, {14, 7}, {18, 7}});
  return path;
}

QPainterPath folder() {
  return poly({{3, 7}, {3, 19}, {21, 19}, {21, 8.5}, {12, 8.5}, {10, 5.5}, {3, 5.5}, {3, 7}});
}

QPainterPath trash() {
  QPainterPath path = poly({{4, 7}, {20, 7}});
  path.addPath(poly({{9, 7}, {9, 4}, {15, 4}, {15, 7}}));
  path.addPath(poly({{6.3, 7}, {7.3, 20}, {16.7, 20}, {17.7, 7}}));
  path.addPath(poly({{10, 10.5}, {10, 16.5}}));
  path.addPath(poly({{14, 10.5}, {14, 16.5}}));
  return path;
}

QPainterPath sparkle() {
  const auto star = [](qreal cx, qreal cy, qreal r) {
    // The control points sit 0.28 r from the centre on both axes, which bends the sides inwards
    // between the four tips; for r = 7.5 that is 2.1 units.
    const qreal k = r * 0.28;
    QPainterPath s;
    s.moveTo(cx, cy - r);
    s.quadTo(cx + k, cy - k, cx + r, cy);
    s.quadTo(cx + k, cy + k, cx, cy + r);
    s.quadTo(cx - k, cy + k, cx - r, cy);
    s.quadTo(cx - k, cy - k, cx, cy - r);
    s.closeSubpath();
    return s;
  };
  QPainterPath path = star(10, 13, 7.5);
  path.addPath(star(18.5, 5.5, 3.5));
  return path;
}

QPainterPath subtitle() {
  QPainterPath path;
  path.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
  path.addPath(poly({{6.5, 12}, {11, 12}}));
  path.addPath(poly({{13.5, 12}, {17.5, 12}}));
  path.addPath(poly({{6.5, 15.5}, {15.5, 15.5}}));
  return path;
}

QPainterPath globe() {
  QPainterPath path = circle(12, 12, 9);
  path.addEllipse(QPointF(12, 12), 4, 9);
  path.addPath(poly({{3, 12}, {21, 12}}));
  path.addPath(poly({{4.5, 7.5}, {19.5, 7.5}}));
  path.addPath(poly({{4.5, 16.5}, {19.5, 16.5}}));
  return path;
}

QPainterPath film() {
  QPainterPath path;
  path.addRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
  path.addPath(poly({{7, 4}, {7, 20}}));
  path.addPath(poly({{17, 4}, {17, 20}}));
  for (qreal y : {8.0, 12.0, 16.0}) {
    path.addPath(poly({{3, y}, {7, y}}));
    path.addPath(poly({{17, y}, {21, y}}));
  }
  return path;
}

// The outline part of a glyph (stroked).
QPainterPath outline(Glyph g) {
  // With no default, a compiler that checks enum switches can report a Glyph without a case. Dots
  // and Play are empty here because solid() draws them whole.
  switch (g) {
    case Glyph::Close: {
      QPainterPath p = poly({{6.5, 6.5}, {17.5, 17.5}});
      p.addPath(poly({{17.5, 6.5}, {6.5, 17.5}}));
      return p;
    }
    case Glyph::Minimise:
      return poly({{6, 16}, {18, 16}});
    case Glyph::Menu: {
      QPainterPath p = poly({{5, 7}, {19, 7}});
      p.addPath(poly({{5, 12}, {19, 12}}));
      p.addPath(poly({{5, 17}, {19, 17}}));
      return p;
    }
    case Glyph::Gear:
      return gear();
    case Glyph::Help:
      return help();
    case Glyph::Update:
      return update();
    case Glyph::Facebook:
      return facebook();
    case Glyph::AddFile: {
      QPainterPath p = document();
      p.addPath(poly({{12, 10.5}, {12, 17.5}}));
      p.addPath(poly({{8.5, 14}, {15.5, 14}}));
      return p;
    }
    case Glyph::ChevronDown:
      return poly({{6.5, 9.5}, {12, 15}, {17.5, 9.5}});
    case Glyph::Download: {
      QPainterPath p = poly({{12, 3.5}, {12, 15}});
      p.addPath(poly({{7, 10}, {12, 15}, {17, 10}}));
      p.addPath(poly({{4, 15.5}, {4, 20}, {20, 20}, {20, 15.5}}));
      return p;
    }
    case Glyph::FolderFilm:
      return folder();
    case Glyph::Folder:
      return folder();
    case Glyph::Trash:
      return trash();
    case Glyph::Note: {
      QPainterPath p = poly({{9.5, 17}, {9.5, 5.5}, {19, 3.5}, {19, 15}});
      p.addPath(poly({{9.5, 9}, {19, 7}}));
      return p;
    }
    case Glyph::Scissors: {
      QPainterPath p = circle(7, 17.5, 2.8);
      p.addPath(circle(17, 17.5, 2.8));
      p.addPath(poly({{8.8, 15.4}, {17, 4}}));
      p.addPath(poly({{15.2, 15.4}, {7, 4}}));
      return p;
    }
    case Glyph::Crop: {
      QPainterPath p = poly({{7, 3}, {7, 17}, {21, 17}});
      p.addPath(poly({{3, 7}, {17, 7}, {17, 21}}));
      return p;
    }
    case Glyph::Sparkle:
      return sparkle();
    case Glyph::Merge: {
      QPainterPath p = poly({{5, 4}, {5, 8}, {12, 14}, {12, 21}});
      p.addPath(poly({{19, 4}, {19, 8}, {12, 14}}));
      p.addPath(poly({{8.5, 17.5}, {12, 21}, {15.5, 17.5}}));
      return p;
    }
    case Glyph::Check:
      return poly({{5, 12.5}, {10, 17.5}, {19.5, 7}});
    case Glyph::Subtitle:
      return subtitle();
    case Glyph::Disc: {
      QPainterPath p = circle(12, 12, 9);
      p.addPath(circle(12, 12, 2.6));
      return p;
    }
    case Glyph::Globe:
      return globe();
    case Glyph::Film:
      return film();
    case Glyph::Plus: {
      QPainterPath p = poly({{12, 5}, {12, 19}});
      p.addPath(poly({{5, 12}, {19, 12}}));
      return p;
    }
    case Glyph::Pause: {
      QPainterPath p = poly({{9, 6}, {9, 18}});
      p.addPath(poly({{15, 6}, {15, 18}}));
      return p;
    }
    case Glyph::Dots:
    case Glyph::Play:
      return {};
  }
  return {};
}

// The filled part of a glyph.
QPainterPath solid(Glyph g) {
  // Shapes within one path must not overlap: the default odd-even rule would leave the shared area
  // unfilled. Glyphs that reach the default are drawn by outline() alone.
  switch (g) {
    case Glyph::Help:
      return circle(12, 17.3, 1.2);
    case Glyph::Note: {
      QPainterPath p;
      // Each head reaches 0.7 units past its stem, at x = 9.5 and x = 19, so the two join without
      // a gap.
      p.addEllipse(QPointF(7.3, 17.3), 2.9, 2.3);
      p.addEllipse(QPointF(16.8, 15.3), 2.9, 2.3);
      return p;
    }
    case Glyph::Dots: {
      QPainterPath p = circle(6, 13, 1.9);
      p.addPath(circle(12, 13, 1.9));
      p.addPath(circle(18, 13, 1.9));
      return p;
    }
    case Glyph::Play: {
      QPainterPath p = poly({{8, 5}, {19, 12}, {8, 19}});
      p.closeSubpath();
      return p;
    }
    case Glyph::FolderFilm: {
      QPainterPath p = poly({{10.3, 10.8}, {15.6, 13.9}, {10.3, 17}});
      p.closeSubpath();
      return p;
    }
    default:
      return {};
  }
}

}  // namespace

void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& colour, qreal stroke) {
  // The shorter side sets the scale, so proportions hold and the glyph is centred along the longer
  // side. A 48 x 36 box gives 1.5, with an offset of 6 across and 0 down.
  const qreal scale = std::min(box.width(), box.height()) / 24.0;
  p.save();
  p.translate(box.center().x() - 12 * scale, box.center().y() - 12 * scale);
  p.scale(scale, scale);
  // The painter's scale also multiplies the pen width, so it is divided out first: 3 pixels at
  // scale 1.5 are set as 2 units.
  p.setPen(QPen(colour, stroke / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline(g));
  // With the outline pen still set, the solid shapes would grow by half a stroke all round.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(solid(g));
  p.restore();
}

}  // namespace skin
