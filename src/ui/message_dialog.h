#pragma once
#include <QDialog>
#include <QPixmap>
#include <functional>

class QCheckBox;
class QPlainTextEdit;

namespace ui {
class TVexButton;

// The program's message dialog: every notice and question goes through the
// one instance made at start-up. Mode 0 is a notice (OK only), 1 a question
// (OK and Cancel), 2 a question with the "delete source" check box; the text
// is split at every carriage return into the memo's lines. Main thread only.
class TForm_Tips : public QDialog {
  Q_OBJECT
 public:
  enum Mode { kNotice = 0, kQuestion = 1, kQuestionWithCheck = 2 };

  explicit TForm_Tips(QWidget* parent = nullptr);

  // The window the dialog centres over.
  void SetMainWindow(QWidget* w) { main_window_ = w; }
  // Any mode but 0, 1 and 2 leaves the buttons as they were.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  void SetText(const QString& text) { setWindowTitle(text); }
  // Shows the dialog modally: true when OK confirmed it, false when Cancel
  // or the close button declined it.
  bool Run();
  bool DeleteSourceChecked() const;
  QStringList MemoLines() const;

  // Tests answer in place of a user: when set, Run fills the dialog and
  // returns the answerer's verdict without waiting.
  using Answerer = std::function<bool(TForm_Tips&)>;
  void SetAnswerer(Answerer a) { answerer_ = std::move(a); }
  // The answerer every dialog made afterwards starts with (start-up tests).
  static void SetDefaultAnswerer(Answerer a);

  QCheckBox* CheckBox1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  TVexButton* OK_button = nullptr;
  TVexButton* Cancel_button = nullptr;
  TVexButton* yyysys_max = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void Prepare();

  QPixmap back_;
  QWidget* main_window_ = nullptr;
  int mode_ = 0;
  Answerer answerer_;
};

// The one message dialog of the program (set at start-up).
void SetMessageDialog(TForm_Tips* dialog);
TForm_Tips* MessageDialog();
// Shows `text` in the given mode; true when confirmed. Without a dialog
// (a window-less caller) it answers false.
bool ShowMessage(int mode, const QString& text);

}  // namespace ui
