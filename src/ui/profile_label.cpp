/*
 * Writes a label into the strip of a picture at the largest font size that fits. Both picture
 * functions go through Compose, which copies the art, asks LayOutLabel for the size and lines, and
 * centres them in the strip. Measuring and drawing both take their font from LabelFont, so the
 * measured widths hold for the drawn text.
 */
#include "ui/profile_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace ui {
namespace {

constexpr QRgb kLabelText = 0x2B313A;

QFont LabelFont(int px) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(std::max(1, px));
  f.setWeight(QFont::DemiBold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The split of `text` at a blank into two lines that both fit `width`, the
// narrower the widest line the better; empty when none fits.
QStringList SplitInTwo(const QString& text, const QFontMetricsF& fm, qreal width) {
  const QStringList words = text.split(' ', Qt::SkipEmptyParts);
  QStringList best;
  // Starts above every accepted width, so the first split that fits is taken; on a tie the earlier
  // cut stays. A single word has no cut and gives an empty list.
  qreal best_widest = width + 1;
  for (int cut = 1; cut < words.size(); ++cut) {
    const QString a = words.mid(0, cut).join(' '), b = words.mid(cut).join(' ');
    const qreal widest = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
    if (widest <= width && widest < best_widest) {
      best_widest = widest;
      best = QStringList{a, b};
    }
  }
  return best;
}

QPixmap Compose(const QPixmap& art, const QString& label, QSize size, const QRectF& box, int max_px,
                int min_px) {
  QPixmap out(art.isNull() ? size : art.size());
  out.fill(Qt::transparent);
  QPainter p(&out);
  if (!art.isNull()) p.drawPixmap(0, 0, art);
  p.setRenderHint(QPainter::TextAntialiasing);
  const LabelLayout layout = LayOutLabel(label, box, max_px, min_px);
  p.setFont(LabelFont(layout.PixelSize));
  p.setPen(QColor(kLabelText));
  const qreal line = QFontMetricsF(p.font()).height();
  // Two lines of 12 pixels in a strip 28 high leave 4 over, so the text starts 2 below its top.
  qreal y = box.top() + (box.height() - line * layout.Lines.size()) / 2;
  for (const QString& text : layout.Lines) {
    p.drawText(QRectF(box.left(), y, box.width(), line), Qt::AlignCenter | Qt::TextSingleLine, text);
    y += line;
  }
  return out;
}

}  // namespace

LabelLayout LayOutLabel(const QString& label, const QRectF& box, int max_px, int min_px) {
  LabelLayout layout;
  // Both layouts are tried at each size, so two lines in a larger font win over one line in a
  // smaller.
  for (int px = max_px; px >= min_px; --px) {
    const QFontMetricsF fm(LabelFont(px));
    if (fm.horizontalAdvance(label) <= box.width() && fm.height() <= box.height()) {
      layout = {px, QStringList{label}};
      return layout;
    }
    QStringList two = SplitInTwo(label, fm, box.width());
    // Two lines may exceed the strip's height by one pixel.
    if (!two.isEmpty() && 2 * fm.height() <= box.height() + 1) {
      layout = {px, two};
      return layout;
    }
  }
  const QFontMetricsF fm(LabelFont(min_px));
  layout = {min_px, QStringList{fm.elidedText(label, Qt::ElideRight, box.width())}};
  return layout;
}

QPixmap LabelledIcon(const QPixmap& art, const QString& label) {
  return Compose(art, label, kIconSize, kIconLabelBox, 12, 9);
}

QPixmap LabelledPicture(const QPixmap& art, const QString& label) {
  return Compose(art, label, kLargePictureSize, kLargeLabelBox, 20, 14);
}

}  // namespace ui
