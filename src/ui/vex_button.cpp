/*
 * Paints a button from four state pictures, or draws it when they are missing. The setters and the
 * enter and leave events only store state and ask for a repaint; paintEvent then chooses the
 * picture and puts the caption and focus mark on top. ShowsPressed decides the pressed look for
 * both the pictures and the drawn form, so an override changes both.
 */
#include "ui/vex_button.h"

#include <QPainter>

#include "ui/skin.h"

namespace ui {

// The pictures are taken once, here, so clearing the skin cache does not change existing buttons.
// The skin name also becomes the object name.
TVexButton::TVexButton(const QString& skin_name, QWidget* parent)
    : QAbstractButton(parent),
      normal_(SkinPicture(skin_name + "_n")),
      hover_(SkinPicture(skin_name + "_h")),
      pressed_(SkinPicture(skin_name + "_p")),
      disabled_(SkinPicture(skin_name + "_d")) {
  setObjectName(skin_name);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches every button and Space presses it; a click leaves the focus
  // where it was.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

void TVexButton::SetCaption(const QString& text) {
  caption_ = text;
  update();
}

QSize TVexButton::sizeHint() const { return normal_.isNull() ? QSize(80, 24) : normal_.size(); }

void TVexButton::enterEvent(QEnterEvent* e) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void TVexButton::leaveEvent(QEvent* e) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void TVexButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A missing state picture leaves the normal one chosen; the drawn form appears only when that is
  // null as well.
  const QPixmap* pic = &normal_;
  if (!isEnabled() && !disabled_.isNull())
    pic = &disabled_;
  else if (isEnabled() && ShowsPressed() && !pressed_.isNull())
    pic = &pressed_;
  else if (isEnabled() && hovered_ && !hover_.isNull())
    pic = &hover_;
  if (pic->isNull()) {
    PaintFallback(p);
  } else {
    // Without a disabled picture the normal one shows faded.
    if (!isEnabled() && disabled_.isNull()) p.setOpacity(0.45);
    p.drawPixmap(rect(), *pic);
    // The fading is for the picture only; the caption has its own disabled colour.
    p.setOpacity(1.0);
  }
  if (!caption_.isEmpty()) {
    p.setPen(isEnabled() ? caption_color_ : QColor(150, 150, 150));
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    // The margins of 12 and 30 add up to the 42 taken off the elision width: a button 200 wide
    // leaves 158 for the text.
    p.drawText(rect().adjusted(12, 0, -30, 0), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(caption_, Qt::ElideRight, width() - 42));
  }
  if (hasFocus()) PaintFocusMark(p);
}

void TVexButton::PaintFocusMark(QPainter& p) {
  p.setOpacity(1.0);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  // White under dark dashes: seen on the light tool bar and on the
  // accent-coloured title bar and buttons alike.
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  p.setPen(QPen(Qt::white, 2));
  p.drawRoundedRect(r, 4, 4);
  p.setPen(QPen(QColor(kAccentDark), 2, Qt::DashLine));
  p.drawRoundedRect(r, 4, 4);
}

void TVexButton::PaintFallback(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = accent_ ? QColor(kAccent) : QColor(0xFF, 0xFF, 0xFF);
  // Disabled wins over pressed and pressed over hover, the same order as in paintEvent.
  if (!isEnabled())
    fill = QColor(0xE3, 0xE6, 0xEC);
  else if (ShowsPressed())
    fill = accent_ ? QColor(kAccentDark) : QColor(0xD6, 0xE4, 0xFA);
  else if (hovered_)
    fill = accent_ ? fill.lighter(110) : QColor(0xEA, 0xF1, 0xFD);
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  // The caption is not drawn here, since paintEvent adds it afterwards.
  QString text = fallback_text_.isEmpty() ? this->text() : fallback_text_;
  p.setPen(accent_ && isEnabled() ? Qt::white : QColor(kText));
  p.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace ui
