/*
 * Supplies the fonts, canvases, text fitting, shadows and colour mixing that the picture painters
 * share. Both text fitters measure with the font from uiFont() and step its size down until the
 * text fits; fitTwoLines() falls back on fitText() when no size works. The shadow is computed on a
 * plain float array by repeated box blurs and turned into a picture at the end.
 */
#include "paint_kit.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace skin {

QFont uiFont(qreal pixelSize, QFont::Weight weight) {
  QFont f(QStringLiteral("Liberation Sans"));
  // Qt takes whole pixel sizes above zero, hence the rounding and the floor of 1. A request for
  // 12.5 gives 13, so the half-pixel steps of the fitting loops can try one real size twice.
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  f.setWeight(weight);
  f.setHintingPreference(QFont::PreferVerticalHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QImage makeCanvas(int width, int height, bool alpha, const QColor& fill) {
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(alpha ? QColor(Qt::transparent) : fill);
  return img;
}

void prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

void fitText(QPainter& p, const QRectF& box, const QString& text, qreal maxPx, qreal minPx,
             QFont::Weight weight, Qt::Alignment align) {
  qreal px = maxPx;
  QFont f = uiFont(px, weight);
  // Stops at the first size that fits, or once minPx is reached. Text that fits comes back from
  // elidedText() unchanged, so the dots appear only when the smallest size is still too wide.
  while (px > minPx && QFontMetricsF(f).horizontalAdvance(text) > box.width()) {
    px -= 0.5;
    f = uiFont(px, weight);
  }
  p.setFont(f);
  const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, box.width());
  p.drawText(box, int(align) | Qt::TextSingleLine, shown);
}

namespace {

// Splits text at blanks into at most two lines that each fit width; empty
// when no split fits.
QStringList splitInTwo(const QString& text, const QFontMetricsF& fm, qreal width) {
  if (fm.horizontalAdvance(text) <= width) return {text};
  const QStringList words = text.split(' ', Qt::SkipEmptyParts);
  QStringList best;
  qreal bestWidest = 1e9;
  // Tries each blank as the break and keeps the one whose wider line is narrowest. Ignoring
  // blanks, words 30, 40 and 20 wide give 60 for the first cut and 70 for the second, so the first
  // wins. A single word that is too wide has no cut and yields an empty list.
  for (int cut = 1; cut < words.size(); ++cut) {
    const QString a = words.mid(0, cut).join(' ');
    const QString b = words.mid(cut).join(' ');
    const qreal widest = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
    if (widest <= width && widest < bestWidest) {
      bestWidest = widest;
      best = {a, b};
    }
  }
  return best;
}

}  // namespace

void fitTwoLines(QPainter& p, const QRectF& box, const QString& text, qreal maxPx, qreal minPx,
                 QFont::Weight weight) {
  for (qreal px = maxPx; px >= minPx; px -= 0.5) {
    const QFont f = uiFont(px, weight);
    const QFontMetricsF fm(f);
    const QStringList lines = splitInTwo(text, fm, box.width());
    // One pixel of overshoot in height is tolerated: two lines of 14.2 take 28.4 and still pass in
    // a box 28 high.
    if (lines.isEmpty() || lines.size() * fm.height() > box.height() + 1) continue;
    p.setFont(f);
    const qreal total = lines.size() * fm.height();
    qreal y = box.top() + (box.height() - total) / 2;
    for (const QString& line : lines) {
      p.drawText(QRectF(box.left(), y, box.width(), fm.height()),
                 Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
      y += fm.height();
    }
    return;
  }
  // With both limits at minPx nothing shrinks further; the text becomes one centred line, elided
  // if needed.
  fitText(p, box, text, minPx, minPx, weight, Qt::AlignCenter);
}

namespace {

// One horizontal and one vertical running-sum box blur over the alpha channel.
void boxBlurAlpha(std::vector<float>& a, int w, int h, int r) {
  std::vector<float> tmp(a.size());
  const float norm = 1.0f / float(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    float sum = 0;
    // Clamping repeats the edge pixel for the part of the window that lies outside the row.
    for (int x = -r; x <= r; ++x) sum += a[y * w + std::clamp(x, 0, w - 1)];
    for (int x = 0; x < w; ++x) {
      tmp[y * w + x] = sum * norm;
      // Slides the window by adding the entering pixel and dropping the leaving one, so the cost
      // doesn't grow with r. With r = 1 the row 0 0 9 0 0 becomes 0 3 3 3 0.
      sum += a[y * w + std::min(x + r + 1, w - 1)] - a[y * w + std::max(x - r, 0)];
    }
  }
  for (int x = 0; x < w; ++x) {
    float sum = 0;
    for (int y = -r; y <= r; ++y) sum += tmp[std::clamp(y, 0, h - 1) * w + x];
    for (int y = 0; y < h; ++y) {
      a[y * w + x] = sum * norm;
      sum += tmp[std::min(y + r + 1, h - 1) * w + x] - tmp[std::max(y - r, 0) * w + x];
    }
  }
}

}  // namespace

QImage softShadow(QSize size, const QRectF& card, qreal radius, int blur, int peakAlpha) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    // The block ends the painter before the mask's pixels are read.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, radius, radius);
  }
  const int w = size.width(), h = size.height();
  std::vector<float> a(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[y * w + x] = mask.constScanLine(y)[x] / 255.0f;
  // Three box passes approximate a Gaussian.
  const int r = std::max(1, blur / 3);
  for (int i = 0; i < 3; ++i) boxBlurAlpha(a, w, h, r);
  QImage out(size, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x)
      line[x] = qRgba(0, 0, 0, std::clamp(int(a[y * w + x] * peakAlpha + 0.5f), 0, 255));
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QColor mix(const QColor& a, const QColor& b, qreal t) {
  // Works for falling channels too: 231 toward 208 at t = 0.6 is 217.2, rounded to 217.
  const auto lerp = [t](int x, int y) { return qRound(x + (y - x) * t); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                lerp(a.alpha(), b.alpha()));
}

}  // namespace skin
