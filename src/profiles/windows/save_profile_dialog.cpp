#include "profiles/windows/save_profile_dialog.h"

#include <QPainter>

#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace profiles {

TForm_saveof::TForm_saveof(QWidget* parent) : ui::CardDialog("Save Profile", QSize(400, 180), parent) {
  setObjectName("TForm_saveof");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // This dialog is left by OK or Cancel only; a close button that did
  // nothing would be a dead control, so there is none.
  close_button_->disconnect(this);
  close_button_->hide();
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  // The application sheet draws the main window's Edit1 borderless; this one is a field.
  Edit1->setStyleSheet(
      "QLineEdit { border: 1px solid #C9D0DC; background: #FFFFFF; border-radius: 4px; padding: 1px 4px; }");
  Edit1->setGeometry(23, 78, 353, 21);
  ok_button = new ui::TVexButton("tips_ok", this);
  ok_button->setObjectName("ok_button");
  ok_button->SetFallbackText("OK");
  ok_button->SetAccent(true);
  ok_button->setGeometry(186, 132, 90, 28);
  cancel_button = new ui::TVexButton("tips_cancel", this);
  cancel_button->setObjectName("cancel_button");
  cancel_button->SetFallbackText("Cancel");
  cancel_button->setGeometry(286, 132, 90, 28);
  connect(ok_button, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(cancel_button, &QAbstractButton::clicked, this, &QDialog::reject);
}

bool TForm_saveof::Ask(const QString& name, QWidget* over) {
  Edit1->setText(name);
  if (over) move(over->x() + over->width() / 2 - width() / 2, over->y() + over->height() / 2 - height() / 2);
  setResult(0);
  Edit1->selectAll();
  if (answerer_) return answerer_(*this);
  return exec() == QDialog::Accepted;
}

void TForm_saveof::showEvent(QShowEvent* e) {
  setResult(0);
  Edit1->selectAll();
  Edit1->setFocus();
  ui::CardDialog::showEvent(e);
}

void TForm_saveof::paintEvent(QPaintEvent* e) {
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  p.setPen(QColor(0x4A, 0x52, 0x60));
  p.drawText(QRect(23, 52, 353, 20), Qt::AlignLeft | Qt::AlignVCenter, "Name of the new profile:");
}

}  // namespace profiles
