#pragma once
#include <QDialog>

namespace ui {
class TVexButton;

// A borderless dialog drawn as a white card with a title band: dragged by
// its top 20 pixels, closed by its close button, rounded with corner 11.
// The help, about and similar windows build on it.
class CardDialog : public QDialog {
  Q_OBJECT
 public:
  CardDialog(const QString& title, QSize size, QWidget* parent = nullptr);

  // Shows the dialog modally, centred over `over`.
  int RunCentred(QWidget* over);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

  TVexButton* close_button_ = nullptr;
};

}  // namespace ui
