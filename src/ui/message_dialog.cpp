/*
 * Shows the program's messages through one shared dialog. ShowMessage passes a message to Show,
 * which sets the layout and text and then calls Run; Run fills the memo and waits for the answer.
 * The flag open_ spans that wait and keeps a second message from changing the one on screen.
 * Notices arriving meanwhile are queued in pending_ and shown one at a time afterwards.
 */
#include "ui/message_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace ui {
namespace {
TForm_Tips* the_dialog = nullptr;
// Each dialog copies this answerer in its constructor, so SetDefaultAnswerer affects only dialogs
// created later.
TForm_Tips::Answerer& DefaultAnswerer() {
  static TForm_Tips::Answerer answerer;
  return answerer;
}
constexpr int kButtonTop = 168;
}  // namespace

TForm_Tips::TForm_Tips(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      back_(SkinPicture("tips_back")),
      answerer_(DefaultAnswerer()) {
  setObjectName("TForm_Tips");
  setFixedSize(400, 210);
  setMask(RoundedRegion(400, 210, 9));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setGeometry(80, 46, 300, 96);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->viewport()->setAutoFillBackground(false);
  CheckBox1 = new QCheckBox("I would like to delete source video file.", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(80, 142, 300, 20);
  CheckBox1->setChecked(true);
  CheckBox1->hide();
  OK_button = new TVexButton("tips_ok", this);
  OK_button->SetFallbackText("OK");
  OK_button->SetAccent(true);
  OK_button->setGeometry(270, kButtonTop, 90, 28);
  Cancel_button = new TVexButton("tips_cancel", this);
  Cancel_button->SetFallbackText("Cancel");
  Cancel_button->setGeometry(306, kButtonTop, 90, 28);
  Cancel_button->hide();
  yyysys_max = new TVexButton("tips_close", this);
  yyysys_max->SetFallbackText(QString::fromUtf8("\u2715"));
  yyysys_max->setGeometry(366, 2, 32, 26);
  connect(OK_button, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(Cancel_button, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(yyysys_max, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Ignored while a message is open, so its buttons cannot change under the user. An unknown mode is
// stored but leaves the layout as it was.
void TForm_Tips::SetMode(int mode) {
  if (open_) return;
  mode_ = mode;
  switch (mode) {
    case kNotice:
      OK_button->move(270, kButtonTop);
      Cancel_button->hide();
      CheckBox1->hide();
      break;
    case kQuestion:
    case kQuestionWithCheck:
      OK_button->move(206, kButtonTop);
      Cancel_button->move(306, kButtonTop);
      Cancel_button->show();
      CheckBox1->setVisible(mode == kQuestionWithCheck);
      break;
    default:
      break;
  }
}

// Reports the tick even while the box is hidden, and it starts out ticked, so the value means
// something only after a kQuestionWithCheck message.
bool TForm_Tips::DeleteSourceChecked() const { return CheckBox1->isChecked(); }

QStringList TForm_Tips::MemoLines() const { return Memo1->toPlainText().split('\n'); }

void TForm_Tips::Prepare() {
  Memo1->clear();
  QString text = windowTitle();
  // The message text travels in the window title. Pairs are reduced first so that each gives one
  // line break: "a\r\nb" becomes two lines, where replacing \r alone would leave an empty line
  // between them.
  text.replace("\r\n", "\r");
  Memo1->setPlainText(text.split('\r').join('\n'));
  CentreOver(this, main_window_);
}

void TForm_Tips::SetText(const QString& text) {
  if (!open_) setWindowTitle(text);
}

bool TForm_Tips::Run() {
  // A second exec() of the one dialog would nest its event loop and lose
  // the first answer.
  if (open_) return false;
  Prepare();
  open_ = true;
  bool confirmed = false;
  // An answerer decides in place of the user, and the dialog is then not shown by this call.
  if (answerer_) {
    confirmed = answerer_(*this);
  } else {
    // A dialog that is already visible when exec() starts stays modeless.
    hide();
    setWindowModality(Qt::ApplicationModal);
    confirmed = exec() == QDialog::Accepted;
  }
  open_ = false;
  // The zero timer lets this call return its answer before the next notice opens from the event
  // loop.
  if (!pending_.empty()) QTimer::singleShot(0, this, &TForm_Tips::ShowPending);
  return confirmed;
}

// While another message is open, true means only that the notice was queued. A question is not
// queued, since its caller needs the answer now; it returns false, as if cancelled.
bool TForm_Tips::Show(int mode, const QString& text, const QString& title) {
  if (open_) {
    if (mode == kNotice) pending_.emplace_back(text, title);
    return mode == kNotice;
  }
  SetMode(mode);
  SetText(text);
  title_ = title;
  update();
  return Run();
}

void TForm_Tips::ShowPending() {
  // Another message may have opened before the timer fired; the end of its Run starts the timer
  // again.
  if (open_ || pending_.empty()) return;
  // Nothing is left to tell once the main window has gone.
  if (main_window_ && !main_window_->isVisible()) {
    pending_.clear();
    return;
  }
  auto [text, title] = pending_.front();
  // Taken off the queue before Show, whose nested event loop may append further notices. Run then
  // schedules whatever is left.
  pending_.pop_front();
  Show(kNotice, text, title);
}

void TForm_Tips::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  raise();
  activateWindow();
}

void TForm_Tips::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the number pad carries KeypadModifier, so that one is let through; with Ctrl,
      // Shift or Alt the key does not confirm here.
      if (e->modifiers() & ~(Qt::KeypadModifier)) break;
      accept();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      break;
  }
  QDialog::keyPressEvent(e);
}

void TForm_Tips::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect title(12, 0, 300, 30);
  if (!back_.isNull()) {
    p.drawPixmap(0, 0, back_);
    if (title_ == kDefaultTitle) return;
    // The picture carries the program's name; another title goes over it.
    title = QRect(32, 0, width() - 80, 30);
    // Covers x 32 to 352 with the colour the picture has at (330, 4), so that the patch blends
    // into the title band.
    p.fillRect(title, back_.toImage().pixelColor(width() - 70, 4));
  } else {
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 30), QColor(kAccent));
  }
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(title, Qt::AlignVCenter, title_);
}

void TForm_Tips::mousePressEvent(QMouseEvent* e) { StartWindowDrag(this, e, 20); }

void TForm_Tips::SetDefaultAnswerer(Answerer a) { DefaultAnswerer() = std::move(a); }

void SetMessageDialog(TForm_Tips* dialog) { the_dialog = dialog; }
TForm_Tips* MessageDialog() { return the_dialog; }

// Returns false when no dialog has been set, which a caller cannot tell from a cancel.
bool ShowMessage(int mode, const QString& text, const QString& title) {
  return the_dialog && the_dialog->Show(mode, text, title);
}

bool MessageOpen() { return the_dialog && the_dialog->IsOpen(); }

}  // namespace ui
