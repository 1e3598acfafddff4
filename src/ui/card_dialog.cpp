/*
 * Builds and paints a fixed-size frameless dialog. The constructor places the close button in the
 * title band and wires it to reject(), so closing that way makes RunCentred return
 * QDialog::Rejected.
 */
#include "ui/card_dialog.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace ui {

CardDialog::CardDialog(const QString& title, QSize size, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setWindowTitle(title);
  setFixedSize(size);
  setMask(RoundedRegion(size.width(), size.height(), 11));
  close_button_ = new TVexButton("tips_close", this);
  close_button_->SetFallbackText(QString::fromUtf8("\u2715"));
  close_button_->setGeometry(size.width() - 34, 2, 32, 26);
  connect(close_button_, &QAbstractButton::clicked, this, &QDialog::reject);
}

int CardDialog::RunCentred(QWidget* over) {
  CentreOver(this, over);
  return exec();
}

void CardDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, 0, width(), 30), QColor(kAccent));
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  // A 1-pixel outline extends one pixel past its rectangle's right and bottom, so the rectangle is
  // made one smaller to stay inside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  // Starting at 12, the title area ends at width - 48, clear of the close button at width - 34.
  p.drawText(QRect(12, 0, width() - 60, 30), Qt::AlignVCenter, windowTitle());
}

void CardDialog::mousePressEvent(QMouseEvent* e) { StartWindowDrag(this, e, 20); }

}  // namespace ui
