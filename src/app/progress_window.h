#pragma once
#include <QWidget>

class QLabel;
class QMovie;
class QProgressBar;
class QTimer;

namespace ui {
class TVexButton;
}

namespace app {

// The small window shown while a run is being prepared ("Analyzing..."):
// the wait animation, a bar, and OK and close buttons that both mark the
// preparation as cancelled.
class TProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressWindow(QWidget* parent = nullptr);

  void Open(const QString& caption, QWidget* over);
  void Close();
  bool Cancelled() const { return cancelled_; }

  QLabel* Label1 = nullptr;
  QLabel* image_gif = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  ui::TVexButton* Ok_button = nullptr;
  ui::TVexButton* yyysys_max = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  QMovie* movie_ = nullptr;
  QTimer* Timer1 = nullptr;
  bool cancelled_ = false;
};

}  // namespace app
