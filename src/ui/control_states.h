#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace ui {

// Disables a window's controls while a long operation runs and puts back
// exactly the enabled states they had. Restoring twice restores the same
// states again. Main thread only.
class ControlStates {
 public:
  // Disables every direct child of `window` except labels and `keep`.
  void DisableAll(QWidget* window, const QList<QWidget*>& keep);
  void Restore();

 private:
  QList<std::pair<QPointer<QWidget>, bool>> saved_;
};

}  // namespace ui
