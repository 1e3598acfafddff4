#pragma once
#include "ui/vex_button.h"

namespace ui {

// The toggle variant: a click flips it, and a checked button shows its
// pressed picture.
class TVexButton_trun : public TVexButton {
  Q_OBJECT
 public:
  TVexButton_trun(const QString& skin_name, QWidget* parent = nullptr);

 protected:
  bool ShowsPressed() const override { return isDown() || isChecked(); }
};

}  // namespace ui
