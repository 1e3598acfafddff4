/*
 * Shows a small frameless waiting window with an animated picture. ShowWaiting starts the frame
 * timer; CloseWaiting only hides the window, and hideEvent stops the timer, so hiding it in
 * another way ends the animation too.
 */
#include "ui/wait_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimer>

#include "ui/skin.h"
#include "ui/window_drag.h"

namespace ui {

TForm_wait::TForm_wait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      back_(SkinPicture("wait_back")) {
  setObjectName("TForm_wait");
  setFixedSize(358, 85);
  setMask(RoundedRegion(358, 85, 9));
  setWindowOpacity(230.0 / 255.0);
  image_gif = new QLabel(this);
  image_gif->setObjectName("image_gif");
  image_gif->setGeometry(20, 18, 48, 48);
  movie_ = new QMovie(ProgramFile("Load.gif"), QByteArray(), this);
  if (movie_->isValid()) {
    movie_->setCacheMode(QMovie::CacheAll);
    movie_->jumpToFrame(0);
    image_gif->setPixmap(movie_->currentPixmap());
  }
  animation_ = new QTimer(this);
  animation_->setInterval(100);
  connect(animation_, &QTimer::timeout, this, [this] {
    if (!movie_->isValid()) return;
    // After the last frame there is no next one, so the animation starts over.
    if (!movie_->jumpToNextFrame()) movie_->jumpToFrame(0);
    image_gif->setPixmap(movie_->currentPixmap());
  });
}

void TForm_wait::ShowWaiting() {
  QCoreApplication::processEvents();
  if (main_window_ && main_window_->isVisible()) CentreOver(this, main_window_);
  show();
  raise();
  animation_->start();
  // Lets the window appear before the caller goes on with work that keeps the event loop waiting.
  // Other handlers can run inside this call.
  QCoreApplication::processEvents();
}

void TForm_wait::CloseWaiting() { hide(); }

void TForm_wait::hideEvent(QHideEvent* e) {
  animation_->stop();
  QWidget::hideEvent(e);
}

void TForm_wait::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!back_.isNull()) {
    p.drawPixmap(0, 0, back_);
    return;
  }
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(kText));
  // The picture label ends at 20 + 48 = 68, so the text starts 16 pixels after it.
  p.drawText(rect().adjusted(84, 0, 0, 0), Qt::AlignVCenter, "Please wait...");
}

void TForm_wait::mousePressEvent(QMouseEvent* e) { StartWindowDrag(this, e, 20); }

}  // namespace ui
