#pragma once
#include "ui/card_dialog.h"

namespace maintenance {

// "Check for Updates": the installed version is the newest; a button opens
// the maker's no-updates page when one is configured.
class TForm_nonew : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_nonew(QWidget* parent = nullptr);
  void SetPage(const QString& page);

  ui::TVexButton* page_button = nullptr;

 private:
  QString page_;
};

}  // namespace maintenance
