#pragma once
#include <QLineEdit>
#include <functional>

#include "ui/card_dialog.h"

namespace profiles {

// Asks for the name of a user profile being saved (400 x 180, stays on top).
// Its close button does nothing: only OK or Cancel end it. Main thread only.
class TForm_saveof : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_saveof(QWidget* parent = nullptr);

  // Shows the dialog modally with `name` in the field, centred over `over`
  // as the settings dialog does it; true when OK ended it.
  bool Ask(const QString& name, QWidget* over);
  QString Name() const { return Edit1->text(); }

  // Tests answer in place of a user: when set, Ask fills the dialog and
  // returns the answerer's verdict without waiting.
  using Answerer = std::function<bool(TForm_saveof&)>;
  void SetAnswerer(Answerer a) { answerer_ = std::move(a); }

  QLineEdit* Edit1 = nullptr;
  ui::TVexButton* ok_button = nullptr;
  ui::TVexButton* cancel_button = nullptr;

 protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  Answerer answerer_;
};

}  // namespace profiles
