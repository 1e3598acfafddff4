#pragma once
#include <QPixmap>
#include <QWidget>

class QLabel;
class QMovie;
class QTimer;

namespace ui {

// The wait dialog shown (modelessly) while a long operation runs on the UI
// thread: "Load.gif" animated every 100 ms from activation to close. A
// missing or broken animation leaves the card without it.
class TForm_wait : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_wait(QWidget* parent = nullptr);

  void SetMainWindow(QWidget* w) { main_window_ = w; }
  // Lets pending window messages run, then centres over the main window
  // when it shows, and shows itself.
  void ShowWaiting();
  void CloseWaiting();

  QLabel* image_gif = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QPixmap back_;
  QMovie* movie_ = nullptr;
  QTimer* animation_ = nullptr;
  QWidget* main_window_ = nullptr;
};

}  // namespace ui
