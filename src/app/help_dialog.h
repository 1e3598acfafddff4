#pragma once
#include "ui/card_dialog.h"

namespace app {

// "Help center": how to use the program, step by step.
class TForm_help : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_help(QWidget* parent = nullptr);
};

}  // namespace app
