/*
 * Draws simplified device pictures from a PictureSpec, where the art kind picks the drawing
 * function and the variant adjusts shape and details. Each device function fits a body or overall
 * rect into the area, derives a unit u from it and places the parts in multiples of u, so the
 * proportions hold at any size while most outlines keep a minimum width of 1. Shared helpers paint
 * bodies, lit screens and keys. They leave their pen and brush set on the painter, so later steps
 * either set their own or build on what was left, and drawDevice restores the state at the end.
 */
#include "device_art.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "paint_kit.h"

namespace skin {

namespace {

// The largest rect of the given width/height ratio centred in area,
// then scaled by share.
QRectF fit(const QRectF& area, qreal aspect, qreal share = 1.0) {
  // Starts from the full width and falls back to the full height if that is too tall. In a 100 x
  // 100 area an aspect of 0.5 first gives 100 x 200, then 50 x 100, and a share of 0.96 makes it
  // 48 x 96 around the same centre.
  qreal w = area.width(), h = w / aspect;
  if (h > area.height()) {
    h = area.height();
    w = h * aspect;
  }
  w *= share;
  h *= share;
  return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

// Lightness runs from 0 to 255, so only colours in about the top third count as light.
bool isLight(const QColor& c) { return c.lightness() > 170; }

// Details on the body: a little darker on light bodies, lighter on dark ones.
QColor detailOn(const QColor& body) { return isLight(body) ? body.darker(135) : body.lighter(165); }

void drawBody(QPainter& p, const QRectF& r, qreal radius, const QColor& body) {
  // The pen is centred on the outline, so half of the border lies outside r. Border and body stay
  // set as pen and brush afterwards.
  p.setPen(QPen(body.darker(isLight(body) ? 125 : 140), std::max(1.0, r.width() / 60)));
  p.setBrush(body);
  p.drawRoundedRect(r, radius, radius);
}

// A lit screen: a soft accent gradient, a gloss and a small play mark.
void drawScreen(QPainter& p, const QRectF& r, qreal radius) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, QColor(0xD6, 0xE7, 0xFD));
  g.setColorAt(1, QColor(0x8D, 0xBA, 0xF5));
  QPainterPath screen;
  screen.addRoundedRect(r, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(screen);
  // The clip keeps the gloss inside the rounded corners, and the restore lifts it again so that
  // later parts are not cut off at the screen.
  p.save();
  p.setClipPath(screen);
  QPainterPath gloss;
  gloss.moveTo(r.topLeft());
  gloss.lineTo(r.left() + r.width() * 0.62, r.top());
  gloss.lineTo(r.left(), r.top() + r.height() * 0.55);
  gloss.closeSubpath();
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawPath(gloss);
  p.restore();
  const qreal m = std::min(r.width(), r.height()) * 0.36;
  // Screens whose shorter side is below about 17 get no play mark, as it would be too small to
  // read.
  if (m >= 6) {
    const QPointF c = r.center();
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(c, m / 2, m / 2);
    QPainterPath tri;
    tri.moveTo(c + QPointF(-m * 0.14, -m * 0.2));
    tri.lineTo(c + QPointF(m * 0.22, 0));
    tri.lineTo(c + QPointF(-m * 0.14, m * 0.2));
    tri.closeSubpath();
    p.setBrush(palette::accent);
    p.drawPath(tri);
  }
}

void drawKeys(QPainter& p, const QRectF& r, int rows, int cols, const QColor& key) {
  // The rect is split into equal cells, and each key fills 76% of its cell's width and 70% of its
  // height, centred. The gaps therefore scale with the keys.
  const qreal gw = r.width() / cols, gh = r.height() / rows;
  p.setPen(Qt::NoPen);
  p.setBrush(key);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      p.drawRoundedRect(
          QRectF(r.left() + x * gw + gw * 0.12, r.top() + y * gh + gh * 0.15, gw * 0.76, gh * 0.7), gw * 0.15,
          gw * 0.15);
}

// The keys under a phone's screen that tell the brands apart.
void drawPhoneButtons(QPainter& p, Variant v, const QRectF& b, const QRectF& chin, const QColor& body) {
  const QColor d = detailOn(body);
  // One unit is a fiftieth of the body width, the same as in drawPhone, so these marks scale with
  // the phone. The chin is the strip between the screen and the lower edge of the body.
  const qreal u = b.width() / 50;
  const QPointF c = chin.center();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(d, std::max(1.0, u * 1.4), Qt::SolidLine, Qt::RoundCap));
  switch (v) {
    case Variant::Apple:
      p.drawEllipse(c, chin.height() * 0.3, chin.height() * 0.3);
      p.drawLine(QPointF(b.center().x() - u * 5, b.top() + u * 7),
                 QPointF(b.center().x() + u * 5, b.top() + u * 7));
      break;
    case Variant::Samsung:
      p.drawRoundedRect(QRectF(c.x() - u * 7, c.y() - u * 2, u * 14, u * 4), u * 2, u * 2);
      p.drawLine(QPointF(b.center().x() - u * 4, b.top() + u * 5),
                 QPointF(b.center().x() + u * 4, b.top() + u * 5));
      break;
    case Variant::Android:
      // Three bars, each 6u long, at 13u to the left, in the middle and 13u to the right.
      for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(c.x() + i * u * 13 - u * 3, c.y()), QPointF(c.x() + i * u * 13 + u * 3, c.y()));
      break;
    case Variant::Windows:
      p.drawLine(QPointF(c.x() - u * 16, c.y()), QPointF(c.x() - u * 11, c.y()));
      p.drawRect(QRectF(c.x() - u * 2.5, c.y() - u * 2.5, u * 5, u * 5));
      p.drawEllipse(QPointF(c.x() + u * 13.5, c.y()), u * 2.3, u * 2.3);
      break;
    case Variant::Nokia:
      p.drawLine(QPointF(c.x() - u * 5, c.y()), QPointF(c.x() + u * 5, c.y()));
      break;
    // Variants without a case, such as Plain and Big, keep an empty chin.
    default:
      break;
  }
}

void drawPhone(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const bool qwerty = s.variant == Variant::Qwerty;
  const bool big = s.variant == Variant::Big;
  const bool plain = s.variant == Variant::Plain;
  const QRectF b = fit(area, qwerty ? 0.56 : big ? 0.56 : 0.5, big ? 1.0 : 0.96);
  const qreal u = b.width() / 50;
  drawBody(p, b, u * 7, s.body);
  const qreal side = big || plain ? u * 3 : u * 4;
  if (qwerty) {
    const QRectF screen(b.left() + side, b.top() + u * 6, b.width() - 2 * side, b.height() * 0.42);
    drawScreen(p, screen, u * 1.5);
    const QRectF pad(b.center().x() - u * 5, screen.bottom() + u * 2.2, u * 10, u * 4);
    p.setPen(Qt::NoPen);
    p.setBrush(detailOn(s.body));
    p.drawRoundedRect(pad, u * 2, u * 2);
    // The key field leaves 4u free at the left, right and bottom. The body is about 89.3u high,
    // which leaves about 33.6u for four rows and 42u for five columns, so the cells come out
    // nearly square at 8.4u.
    drawKeys(
        p,
        QRectF(b.left() + u * 4, pad.bottom() + u * 2, b.width() - u * 8, b.bottom() - pad.bottom() - u * 6),
        4, 5, detailOn(s.body));
    return;
  }
  const qreal top = plain ? u * 6 : u * 11;
  const qreal bottom = plain ? u * 6 : u * 12;
  // What top and bottom take away is left as bezel. A standard phone is 100u high, so 11u and 12u
  // leave a screen of 77u, while Plain takes 6u at each end and gets 88u.
  const QRectF screen(b.left() + side, b.top() + top, b.width() - 2 * side, b.height() - top - bottom);
  drawScreen(p, screen, u * 1.5);
  drawPhoneButtons(p, s.variant, b, QRectF(b.left(), screen.bottom(), b.width(), bottom), s.body);
}

void drawTablet(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const Variant v = s.variant;
  const bool wide = v == Variant::Landscape || v == Variant::Kickstand;
  const qreal aspect = wide ? (v == Variant::Kickstand ? 1.62 : 1.55) : v == Variant::Narrow ? 0.64 : 0.76;
  QRectF area2 = area;
  // Gives up the lowest tenth of the area before fitting, to make room for the cover below the
  // tablet.
  if (v == Variant::Kickstand) area2.setBottom(area.bottom() - area.height() * 0.1);
  const QRectF b = fit(area2, aspect);
  // The unit comes from the shorter side, so bezels and corners have similar weight in portrait
  // and landscape.
  const qreal u = std::min(b.width(), b.height()) / 60;
  if (v == Variant::Kickstand) {
    // The keyboard cover folded out under the tablet.
    const QRectF cover(b.left() + u * 1.5, b.bottom() + u * 1.5, b.width() - u * 3, area.height() * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x7E, 0xD0));
    p.drawRoundedRect(cover, u * 1.5, u * 1.5);
  }
  drawBody(p, b, u * 5, s.body);
  const qreal m = v == Variant::Apple ? u * 5 : u * 4;
  // Apple gets taller strips above and below the screen to hold the ring; for the others cap
  // equals m.
  const qreal cap = v == Variant::Apple ? u * 9 : m;
  // Wide tablets have their thicker 6u bezel at the left and right, where Kickstand places its
  // square mark, centred 3u from the right edge.
  const QRectF screen = wide ? b.adjusted(u * 6, m, -u * 6, -m) : b.adjusted(m, cap, -m, -cap);
  drawScreen(p, screen, u);
  const QColor d = detailOn(s.body);
  p.setPen(QPen(d, std::max(1.0, u * 1.2)));
  p.setBrush(Qt::NoBrush);
  if (v == Variant::Apple)
    p.drawEllipse(QPointF(b.center().x(), b.bottom() - cap / 2), cap * 0.28, cap * 0.28);
  else if (v == Variant::Kickstand)
    p.drawRect(QRectF(b.right() - u * 4.4, b.center().y() - u * 1.4, u * 2.8, u * 2.8));
  else
    p.drawEllipse(QPointF(b.center().x(), b.top() + (wide ? m : cap) / 2), u * 0.8, u * 0.8);
}

void drawPlayer(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const Variant v = s.variant;
  const qreal aspect = v == Variant::Walkman ? 0.46 : v == Variant::Nano ? 0.62 : 0.6;
  // The smaller share makes Nano look small beside the other players drawn in the same area.
  const QRectF b = fit(area, aspect, v == Variant::Nano ? 0.8 : 0.96);
  const qreal u = b.width() / 50;
  drawBody(p, b, u * (v == Variant::Nano ? 8 : 6), s.body);
  const QColor d = detailOn(s.body);
  const qreal screenH = v == Variant::Walkman ? b.height() * 0.55
                        : v == Variant::Zune  ? b.height() * 0.5
                                              : b.height() * 0.38;
  const QRectF screen(b.left() + u * 5, b.top() + u * 5, b.width() - u * 10, screenH);
  drawScreen(p, screen, u * 1.5);
  const QPointF c(b.center().x(), (screen.bottom() + b.bottom()) / 2);
  // Half the height left under the screen, less a 3u margin, is the largest radius that fits
  // there.
  const qreal room = (b.bottom() - screen.bottom()) / 2 - u * 3;
  p.setPen(QPen(d, std::max(1.0, u * 1.4)));
  if (v == Variant::Zune) {
    p.setBrush(s.body.lighter(125));
    p.drawRoundedRect(QRectF(c.x() - room, c.y() - room, 2 * room, 2 * room), room * 0.45, room * 0.45);
    return;
  }
  // The wheel must also fit the width, which allows 19u. With an aspect of 0.6 and a 38% screen,
  // room is about 20.3u, so the width decides; on Walkman room is just under 19u and decides
  // instead.
  const qreal r = std::min(room, b.width() / 2 - u * 6);
  // Walkman fills the wheel with the body colour, so only its outlines stand out.
  p.setBrush(v == Variant::Walkman ? s.body : (isLight(s.body) ? QColor(Qt::white) : s.body.lighter(120)));
  p.drawEllipse(c, r, r);
  p.setBrush(s.body);
  p.drawEllipse(c, r * 0.38, r * 0.38);
}

QPainterPath gamepad(const QRectF& r) {
  QPainterPath path;
  const qreal w = r.width(), h = r.height();
  // The outline runs clockwise from the top edge, down the right grip, through the arch at 62% of
  // the height and back up the left grip. The halves mirror each other around 0.5w, as in 0.78 and
  // 0.22 or 0.86 and 0.14, so a change to one side needs its counterpart. Some control points lie
  // outside r, which makes the grips bulge.
  path.moveTo(r.left() + w * 0.22, r.top());
  path.lineTo(r.left() + w * 0.78, r.top());
  path.cubicTo(r.left() + w * 1.02, r.top(), r.left() + w * 1.08, r.top() + h * 1.05, r.left() + w * 0.86,
               r.top() + h);
  path.cubicTo(r.left() + w * 0.74, r.top() + h * 0.95, r.left() + w * 0.7, r.top() + h * 0.62,
               r.left() + w * 0.5, r.top() + h * 0.62);
  path.cubicTo(r.left() + w * 0.3, r.top() + h * 0.62, r.left() + w * 0.26, r.top() + h * 0.95,
               r.left() + w * 0.14, r.top() + h);
  path.cubicTo(r.left() - w * 0.08, r.top() + h * 1.05, r.left() - w * 0.02, r.top(), r.left() + w * 0.22,
               r.top());
  path.closeSubpath();
  return path;
}

void drawConsole(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const QRectF all = fit(area, 1.15);
  const qreal u = all.width() / 100;
  const QRectF box(all.left() + u * 6, all.top() + u * 8, u * 88, u * 52);
  drawBody(p, box, u * 5, s.body);
  const QColor d = detailOn(s.body);
  p.setPen(QPen(d, std::max(1.0, u * 1.3)));
  if (s.variant == Variant::Sony) {
    p.drawLine(QPointF(box.left() + u * 10, box.top() + u * 14),
               QPointF(box.right() - u * 10, box.top() + u * 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(box.right() - u * 14, box.bottom() - u * 12), u * 3, u * 3);
  } else {
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(box.right() - u * 16, box.center().y()), u * 7, u * 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5C, 0xB8, 0x5C));
    p.drawEllipse(QPointF(box.right() - u * 16, box.center().y()), u * 3.5, u * 3.5);
  }
  // The controller in front of the box.
  const QRectF pad(all.left() + u * 16, all.top() + u * 58, u * 68, u * 34);
  // The controller has its own fixed colours; the body colour of the spec goes to the box only.
  const QColor padColour = s.variant == Variant::Sony ? QColor(0x25, 0x29, 0x31) : QColor(0xE9, 0xEC, 0xF0);
  p.setPen(QPen(padColour.darker(140), std::max(1.0, u)));
  p.setBrush(padColour);
  p.drawPath(gamepad(pad));
  const QColor key = detailOn(padColour);
  p.setPen(Qt::NoPen);
  p.setBrush(key);
  const QPointF l(pad.left() + pad.width() * 0.25, pad.top() + pad.height() * 0.32);
  // Two crossed bars of 10u by 3u around the same centre form the direction pad.
  p.drawRect(QRectF(l.x() - u * 5, l.y() - u * 1.5, u * 10, u * 3));
  p.drawRect(QRectF(l.x() - u * 1.5, l.y() - u * 5, u * 3, u * 10));
  const QPointF r(pad.left() + pad.width() * 0.75, pad.top() + pad.height() * 0.32);
  p.setBrush(palette::accent);
  // Offsets are in units and multiplied by u, giving four buttons in a diamond around r.
  for (const QPointF off : {QPointF(0, -4), QPointF(4, 0), QPointF(0, 4), QPointF(-4, 0)})
    p.drawEllipse(r + off * u, u * 2, u * 2);
}

void drawHandheld(QPainter& p, const PictureSpec& s, const QRectF& area) {
  const bool vita = s.variant == Variant::Vita;
  const QRectF b = fit(area, vita ? 2.05 : 2.2);
  const qreal u = b.height() / 40;
  // A radius of half the height turns the ends into full half circles; Vita stays slightly
  // flatter.
  drawBody(p, b, b.height() * (vita ? 0.42 : 0.5), s.body);
  const QRectF screen(b.center().x() - b.width() * 0.28, b.top() + u * 5, b.width() * 0.56,
                      b.height() - u * 10);
  drawScreen(p, screen, u);
  const QColor d = detailOn(s.body);
  p.setPen(Qt::NoPen);
  p.setBrush(d);
  // The pad sits halfway between the body edge and the screen, moved 1u inwards, and r mirrors it
  // on the other side. Vita raises both from 16u to 13u to make room for the two sticks below.
  const QPointF l(b.left() + (screen.left() - b.left()) / 2 + u, b.top() + u * (vita ? 13 : 16));
  p.drawRect(QRectF(l.x() - u * 5, l.y() - u * 1.6, u * 10, u * 3.2));
  p.drawRect(QRectF(l.x() - u * 1.6, l.y() - u * 5, u * 3.2, u * 10));
  const QPointF r(b.right() - (b.right() - screen.right()) / 2 - u, l.y());
  p.setBrush(palette::accent);
  for (const QPointF off : {QPointF(0, -4.5), QPointF(4.5, 0), QPointF(0, 4.5), QPointF(-4.5, 0)})
    p.drawEllipse(r + off * u, u * 2, u * 2);
  p.setBrush(d);
  if (vita) {
    p.drawEllipse(QPointF(l.x() + u * 2, b.bottom() - u * 11), u * 3.4, u * 3.4);
    p.drawEllipse(QPointF(r.x() - u * 2, b.bottom() - u * 11), u * 3.4, u * 3.4);
  } else {
    p.drawEllipse(QPointF(l.x(), b.bottom() - u * 10), u * 3.2, u * 3.2);
  }
}

// A television with a thin bezel; Apple TV adds the small box in front.
void drawTv(QPainter& p, const PictureSpec& s, const QRectF& area, bool withBox) {
  const QRectF all = fit(area, 1.25);
  const qreal u = all.width() / 100;
  const QColor frame(0x2C, 0x31, 0x3A);
  const QRectF tv(all.left() + u * 2, all.top() + u * 8, u * 96, u * 58);
  p.setPen(Qt::NoPen);
  p.setBrush(frame.lighter(130));
  // The stand is painted first so that the television body covers the top of its neck.
  p.drawRect(QRectF(all.center().x() - u * 3, tv.bottom(), u * 6, u * 8));
  p.drawRoundedRect(QRectF(all.center().x() - u * 16, tv.bottom() + u * 7, u * 32, u * 4), u * 2, u * 2);
  drawBody(p, tv, u * 3, frame);
  drawScreen(p, tv.adjusted(u * 3, u * 3, -u * 3, -u * 3), u);
  // The small light has no outline because drawScreen left the painter without a pen.
  if (!withBox) {
    p.setBrush(frame.lighter(170));
    p.drawEllipse(QPointF(tv.center().x(), tv.bottom() - u * 1.5), u * 0.9, u * 0.9);
    return;
  }
  const QRectF box(all.right() - u * 30, all.bottom() - u * 15, u * 29, u * 11);
  // Only this box uses the body colour of the spec; the television keeps its fixed dark frame.
  drawBody(p, box, u * 3, s.body);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x5C, 0xB8, 0x5C));
  p.drawEllipse(QPointF(box.left() + u * 5, box.center().y()), u * 0.9, u * 0.9);
}

}  // namespace

void drawDevice(QPainter& p, const PictureSpec& spec, const QRectF& area) {
  // Covers the early returns in the drawing functions too, since none of them has to restore the
  // painter before leaving.
  p.save();
  switch (spec.art) {
    case Art::Phone:
      drawPhone(p, spec, area);
      break;
    case Art::Tablet:
      drawTablet(p, spec, area);
      break;
    case Art::Player:
      drawPlayer(p, spec, area);
      break;
    case Art::Console:
      drawConsole(p, spec, area);
      break;
    case Art::Handheld:
      drawHandheld(p, spec, area);
      break;
    case Art::TvBox:
      drawTv(p, spec, area, true);
      break;
    case Art::Tv:
      drawTv(p, spec, area, false);
      break;
    // Art kinds that are not devices draw nothing.
    default:
      break;
  }
  p.restore();
}

}  // namespace skin
