#pragma once
#include "ui/card_dialog.h"

class QLabel;

namespace maintenance {

// "New Version": the release notes of a newer version (Label1), their web
// address (Label2, opened with the default handler when clicked), the
// change-log page; Download accepts the dialog.
class TForm_havenew : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_havenew(QWidget* parent = nullptr);

  // Fills the dialog; `change_log` is the page the change-log button opens
  // (the button hides when it is empty).
  void Fill(const QString& notes, const QString& link, const QString& change_log);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  ui::TVexButton* log_button = nullptr;
  ui::TVexButton* download_button = nullptr;

 private:
  QString change_log_;
};

}  // namespace maintenance
