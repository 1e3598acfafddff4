/*
 * Shows a small frameless window that stays on top, with an animation stepped by its own timer.
 * Open resets the cancelled flag and starts the timer; Close stops it and hides the window. Both
 * buttons set the flag and then close, and no signal is sent, so the caller has to ask
 * Cancelled(). The answer holds after closing until the next Open.
 */
#include "app/progress_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace app {

TProgressWindow::TProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TProgressWindow");
  setFixedSize(358, 110);
  // The mask is cut to the fixed size, so the two sizes must change together.
  setMask(ui::RoundedRegion(358, 110, 9));
  image_gif = new QLabel(this);
  image_gif->setGeometry(20, 30, 48, 48);
  Label1 = new QLabel(this);
  Label1->setGeometry(84, 36, 250, 20);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(84, 62, 250, 12);
  ProgressBar1->setTextVisible(false);
  Ok_button = new ui::TVexButton("tips_ok", this);
  Ok_button->SetFallbackText("OK");
  Ok_button->setGeometry(250, 78, 90, 28);
  yyysys_max = new ui::TVexButton("tips_close", this);
  yyysys_max->SetFallbackText(QString::fromUtf8("\u2715"));
  yyysys_max->setGeometry(324, 2, 32, 26);
  movie_ = new QMovie(ui::ProgramFile("Load.gif"), QByteArray(), this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (!movie_->isValid()) return;
    // The movie is never started; each 100 ms tick moves it one frame, so 20 frames take two
    // seconds. Past the last frame it begins again.
    if (!movie_->jumpToNextFrame()) movie_->jumpToFrame(0);
    image_gif->setPixmap(movie_->currentPixmap());
  });
  auto cancel = [this] {
    cancelled_ = true;
    Close();
  };
  connect(Ok_button, &QAbstractButton::clicked, this, cancel);
  connect(yyysys_max, &QAbstractButton::clicked, this, cancel);
}

void TProgressWindow::Open(const QString& caption, QWidget* over) {
  cancelled_ = false;
  Label1->setText(caption);
  ProgressBar1->hide();
  image_gif->show();
  ui::CentreOver(this, over);
  show();
  Timer1->start();
}

void TProgressWindow::Close() {
  Timer1->stop();
  image_gif->hide();
  ProgressBar1->show();
  hide();
}

void TProgressWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  // An outline covers one pixel more than its rectangle, so without the shrink the right and
  // bottom edges would fall outside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProgressWindow::mousePressEvent(QMouseEvent* e) { ui::StartWindowDrag(this, e, 20); }

}  // namespace app
