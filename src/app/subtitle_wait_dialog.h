#pragma once
#include <QDialog>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace app {

// The subtitle wait dialog: shown modally while the encoder extracts a
// subtitle stream. While it is Active() the encoder's progress events set
// its bar and the end of the batch closes it; the user cannot dismiss it.
class TForm_sub_wait : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_sub_wait(QWidget* parent = nullptr);

  // Bar at 0, centred over `over`, then the modal loop until Finish().
  void RunModal(QWidget* over);
  bool Active() const { return active_; }
  void SetProgress(int64_t position, int64_t total);
  void Finish();

  QLabel* Label2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void reject() override;  // Esc: the extraction cannot be abandoned here

 private:
  bool active_ = false;
  bool finished_ = false;
};

}  // namespace app
