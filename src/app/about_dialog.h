#pragma once
#include "ui/card_dialog.h"

namespace app {

// "About": the program's name, version and what it is for.
class TForm_about : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_about(QWidget* parent = nullptr);
};

}  // namespace app
