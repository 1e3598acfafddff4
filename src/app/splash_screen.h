#pragma once
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace app {

// The start-up splash: "App_date.dat" (a picture with per-pixel alpha)
// fades in by 15 every 30 ms, holds for 2 s, fades out by 10 and closes.
// A click while fading in jumps to full opacity and the hold; a click while
// holding starts the fade-out. Without its picture it closes at once.
class TLOGO_FLASH : public QWidget {
  Q_OBJECT
 public:
  enum Phase { kFadingIn, kHolding, kFadingOut, kClosed };

  explicit TLOGO_FLASH(const QString& picture_path, QWidget* parent = nullptr);

  // Centres on the screen, shows and runs until the splash has closed.
  void RunModal();

  Phase phase() const { return phase_; }
  int opacity() const { return opacity_; }

  // The timers' and the mouse's handlers; tests call them directly.
  void FadeTick();
  void HoldElapsed();
  void Press();
  void Release();
  void Start();

 signals:
  void Closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void BeginHold();
  void BeginFadeOut();
  void Finish();

  QPixmap picture_;
  QTimer fade_;
  QTimer hold_;
  Phase phase_ = kFadingIn;
  int opacity_ = 0;
  int drawn_opacity_ = 0;
  bool cursor_set_ = false;
  bool hold_started_by_press_ = false;
};

}  // namespace app
