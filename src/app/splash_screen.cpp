/*
 * Runs the splash as a small state machine: fading in, holding, fading out, closed. One repeating
 * timer changes the opacity and a single-shot timer measures the hold, while mouse events move the
 * same phases on early. Each way out ends in Finish, which emits Closed and so releases the loop
 * in RunModal.
 */
#include "app/splash_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>

#include "ui/window_drag.h"

namespace app {

TLOGO_FLASH::TLOGO_FLASH(const QString& picture_path, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(picture_path) {
  setObjectName("TLOGO_FLASH");
  setAttribute(Qt::WA_TranslucentBackground);
  if (!picture_.isNull()) setFixedSize(picture_.size());
  fade_.setInterval(30);
  hold_.setInterval(2000);
  hold_.setSingleShot(true);
  connect(&fade_, &QTimer::timeout, this, &TLOGO_FLASH::FadeTick);
  connect(&hold_, &QTimer::timeout, this, &TLOGO_FLASH::HoldElapsed);
}

void TLOGO_FLASH::Start() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cursor_set_ = true;
  QCoreApplication::processEvents();
  opacity_ = 0;
  phase_ = kFadingIn;
  if (picture_.isNull()) {
    Finish();
    return;
  }
  fade_.start();
}

void TLOGO_FLASH::RunModal() {
  ui::CentreOver(this, nullptr);
  QEventLoop loop;
  connect(this, &TLOGO_FLASH::Closed, &loop, &QEventLoop::quit);
  if (!picture_.isNull()) show();
  Start();
  // Without a picture, Start has already finished and emitted Closed. A quit sent before exec()
  // has no effect, so entering the loop then would wait for ever.
  if (phase_ != kClosed) loop.exec();
}

// Fading in draws 0, 15 and so on up to 255 in 18 ticks; the value is then 270, and the 19th tick
// starts the hold. Fading out draws 255, 245 and so on down to 5, and the step to -5 closes the
// splash.
void TLOGO_FLASH::FadeTick() {
  if (opacity_ > 255) {
    opacity_ = 255;
    BeginHold();
    return;
  }
  drawn_opacity_ = (opacity_ < 0 || opacity_ > 255) ? 255 : opacity_;
  update();
  opacity_ += phase_ == kFadingOut ? -10 : 15;
  if (opacity_ < 0) Finish();
}

void TLOGO_FLASH::BeginHold() {
  fade_.stop();
  phase_ = kHolding;
  hold_.start();
}

void TLOGO_FLASH::HoldElapsed() { BeginFadeOut(); }

void TLOGO_FLASH::BeginFadeOut() {
  hold_.stop();
  phase_ = kFadingOut;
  fade_.start();
}

void TLOGO_FLASH::Press() {
  if (phase_ == kFadingIn) {
    opacity_ = drawn_opacity_ = 255;
    update();
    BeginHold();
    // The release of this same click must not end the hold it started.
    hold_started_by_press_ = true;
  } else if (phase_ == kHolding) {
    BeginFadeOut();
  }
}

void TLOGO_FLASH::Release() {
  if (phase_ == kFadingIn) {
    opacity_ = 255;
    BeginHold();
  } else if (phase_ == kHolding && hold_started_by_press_) {
    hold_started_by_press_ = false;
  } else if (phase_ == kHolding) {
    BeginFadeOut();
  }
}

void TLOGO_FLASH::Finish() {
  fade_.stop();
  hold_.stop();
  phase_ = kClosed;
  // Override cursors form a stack, so the flag makes sure that exactly the one set by Start is
  // taken off.
  if (cursor_set_) {
    QApplication::restoreOverrideCursor();
    cursor_set_ = false;
  }
  hide();
  emit Closed();
}

void TLOGO_FLASH::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode replaces the old pixels with transparent ones; painting transparency over them in
  // the normal mode would change nothing.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setOpacity(drawn_opacity_ / 255.0);
  p.drawPixmap(0, 0, picture_);
}

void TLOGO_FLASH::mousePressEvent(QMouseEvent*) { Press(); }
void TLOGO_FLASH::mouseReleaseEvent(QMouseEvent*) { Release(); }

}  // namespace app
