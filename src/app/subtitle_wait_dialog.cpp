/*
 * Blocks the user in a modal dialog while subtitles are extracted. RunModal stays in exec() while
 * SetProgress moves the bar, until Finish accepts the dialog. The active flag spans that time and
 * tells the main window where to send the encoder's events.
 */
#include "app/subtitle_wait_dialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

#include "ui/skin.h"
#include "ui/window_drag.h"

namespace app {

TForm_sub_wait::TForm_sub_wait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TForm_sub_wait");
  setFixedSize(358, 85);
  setMask(ui::RoundedRegion(358, 85, 11));
  setModal(true);
  Label2 = new QLabel("Load subtitles will takes about 15 seconds.", this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(24, 18, 310, 20);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(24, 48, 310, 14);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
}

void TForm_sub_wait::RunModal(QWidget* over) {
  ProgressBar1->setValue(0);
  ui::CentreOver(this, over);
  active_ = true;
  finished_ = false;
  exec();
  active_ = false;
}

void TForm_sub_wait::SetProgress(int64_t position, int64_t total) {
  // A total of 0 would divide by zero, so it leaves the bar alone. Otherwise 50 of 200 gives 25,
  // and results outside 0 to 100 are clamped.
  if (total > 0) ProgressBar1->setValue(int(std::clamp<int64_t>(position * 100 / total, 0, 100)));
}

void TForm_sub_wait::Finish() {
  finished_ = true;
  active_ = false;
  if (isVisible()) accept();
}

// Escape arrives here and is ignored until Finish has been called, so the user cannot leave the
// wait early.
void TForm_sub_wait::reject() {
  if (finished_) QDialog::reject();
}

void TForm_sub_wait::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPixmap back = ui::SkinPicture("MAIN_BACK");
  if (back.isNull()) back = ui::SkinPicture("main_back");
  if (!back.isNull())
    p.drawPixmap(rect(), back, QRect(0, 0, width(), height()));
  else
    p.fillRect(rect(), Qt::white);
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TForm_sub_wait::mousePressEvent(QMouseEvent* e) { ui::StartWindowDrag(this, e); }

}  // namespace app
