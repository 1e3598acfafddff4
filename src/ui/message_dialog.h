#pragma once
#include <QDialog>
#include <QPixmap>
#include <deque>
#include <functional>

class QCheckBox;
class QPlainTextEdit;

namespace ui {
class TVexButton;

// The program's message dialog: every notice and question goes through the
// one instance made at start-up. Mode 0 is a notice (OK only), 1 a question
// (OK and Cancel), 2 a question with the "delete source" check box; the text
// is split at every carriage return into the memo's lines. Main thread only.
//
// It is modal for the whole application and shows one message at a time:
// while one is open, a further question is refused (it answers Declined and
// leaves the open one as it is), a further notice waits and shows once the
// open one is answered. Enter answers OK, Esc Cancel (a notice: closes it).
class TForm_Tips : public QDialog {
  Q_OBJECT
 public:
  enum Mode { kNotice = 0, kQuestion = 1, kQuestionWithCheck = 2 };

  explicit TForm_Tips(QWidget* parent = nullptr);

  // The window the dialog centres over.
  void SetMainWindow(QWidget* w) { main_window_ = w; }
  // Any mode but 0, 1 and 2 leaves the buttons as they were. Neither the
  // mode nor the text changes while a message is open.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  void SetText(const QString& text);
  // Shows the dialog modally: true when OK confirmed it, false when Cancel
  // or the close button declined it, or when another message is open.
  bool Run();
  // A message is on screen (or being answered by the answerer).
  bool IsOpen() const { return open_; }
  // Shows `text` in `mode` now, or, for a notice while a message is open,
  // once the open one is answered (the result is then true).
  // `title` is the dialog's title bar text.
  bool Show(int mode, const QString& text, const QString& title = kDefaultTitle);
  static constexpr const char* kDefaultTitle = "Quintara";
  const QString& Title() const { return title_; }
  // Notices waiting for the open message to be answered.
  int PendingCount() const { return int(pending_.size()); }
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
  void keyPressEvent(QKeyEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void Prepare();
  void ShowPending();

  QPixmap back_;
  QWidget* main_window_ = nullptr;
  int mode_ = 0;
  bool open_ = false;
  std::deque<std::pair<QString, QString>> pending_;  // text, title
  QString title_ = kDefaultTitle;
  Answerer answerer_;
};

// The one message dialog of the program (set at start-up).
void SetMessageDialog(TForm_Tips* dialog);
TForm_Tips* MessageDialog();
// Shows `text` in the given mode (TForm_Tips::Show); true when confirmed.
// Without a dialog (a window-less caller) it answers false.
bool ShowMessage(int mode, const QString& text, const QString& title = TForm_Tips::kDefaultTitle);
// True while the message dialog shows a message.
bool MessageOpen();

}  // namespace ui
