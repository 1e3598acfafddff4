/*
 * Drives the message dialog through its button layout, its answers and its behaviour while another
 * message is open. Run() blocks until the dialog is answered, so a test has to queue its click or
 * key press first and read the result afterwards. ShowMessage() goes through a dialog registered
 * with SetMessageDialog(); that pointer is shared by the program, so a test that sets it clears it
 * again before its dialog is destroyed.
 */
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/modal.h"
#include "ui/vex_button.h"

namespace {

using ui::TForm_Tips;

TEST(MessageDialog, ModesPlaceTheButtons) {
  struct Case {
    int mode;
    int okX;
    bool cancel;
    bool check;
  } cases[] = {{0, 270, false, false}, {1, 206, true, false}, {2, 206, true, true}};
  // One dialog serves the three rows, so each SetMode() has to undo what the previous mode placed
  // or showed.
  TForm_Tips tips;
  for (const Case& c : cases) {
    tips.SetMode(c.mode);
    EXPECT_EQ(tips.OK_button->x(), c.okX) << c.mode;
    EXPECT_EQ(tips.Cancel_button->isVisibleTo(&tips), c.cancel) << c.mode;
    EXPECT_EQ(tips.CheckBox1->isVisibleTo(&tips), c.check) << c.mode;
    if (c.cancel) {
      EXPECT_EQ(tips.Cancel_button->x(), 306);
    }
  }
  tips.SetMode(1);
  tips.SetMode(7);  // unknown: buttons stay as they were
  EXPECT_EQ(tips.OK_button->x(), 206);
  EXPECT_TRUE(tips.Cancel_button->isVisibleTo(&tips));
  EXPECT_EQ(tips.CheckBox1->text(), "I would like to delete source video file.");
}

// Answers the next modal show by clicking one of its buttons.
void ClickSoon(TForm_Tips& tips, QAbstractButton* button) {
  // A zero timer fires once an event loop turns, here the one inside Run(). Called after Run() it
  // would come too late, and Run() would wait for an answer.
  QTimer::singleShot(0, &tips, [button] { button->click(); });
}

TEST(MessageDialog, AnswersConfirmedOnlyForOk) {
  TForm_Tips tips;
  tips.SetMode(1);
  // A carriage return separates the lines of the memo.
  tips.SetText("First line\rSecond line");
  ClickSoon(tips, tips.OK_button);
  EXPECT_TRUE(tips.Run());
  EXPECT_EQ(tips.MemoLines(), (QStringList{"First line", "Second line"}));
  ClickSoon(tips, tips.Cancel_button);
  EXPECT_FALSE(tips.Run());
  // Closing by the title button counts as a refusal, the same as Cancel.
  ClickSoon(tips, tips.yyysys_max);
  EXPECT_FALSE(tips.Run());
  tips.SetText("Other");
  ClickSoon(tips, tips.OK_button);
  tips.Run();
  EXPECT_EQ(tips.MemoLines(), QStringList{"Other"});  // each show clears the memo
}

TEST(MessageDialog, CheckBoxIsCheckedAtFirstAndKeepsItsState) {
  TForm_Tips tips;
  ui::SetMessageDialog(&tips);
  EXPECT_TRUE(tips.DeleteSourceChecked());
  tips.CheckBox1->setChecked(false);
  // The answerer stands in for the user. It confirms only in mode 2, so the two results below also
  // show that ShowMessage() passed the mode on.
  tips.SetAnswerer([](TForm_Tips& t) { return t.Mode() == 2; });
  EXPECT_TRUE(ui::ShowMessage(2, "Delete?"));
  EXPECT_FALSE(tips.DeleteSourceChecked());
  EXPECT_FALSE(ui::ShowMessage(1, "Question"));
  ui::SetMessageDialog(nullptr);
  EXPECT_FALSE(ui::ShowMessage(0, "nobody to show it"));
}

using testsupport::SystemClick;
using testsupport::SystemKey;
using testsupport::WhenShown;

TEST(MessageDialog, BlocksEveryOtherWindowAndAnswersFromTheKeyboard) {
  QWidget other;
  auto* button = new QPushButton("press", &other);
  button->setGeometry(10, 10, 100, 30);
  other.resize(200, 100);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  QSignalSpy pressed(button, &QAbstractButton::clicked);
  SystemClick(button);
  ASSERT_EQ(pressed.count(), 1);  // the click reaches the window while no message shows

  TForm_Tips tips;
  struct Case {
    Qt::Key key;
    bool confirmed;
  } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
  for (const Case& c : cases) {
    tips.SetMode(TForm_Tips::kQuestion);
    tips.SetText("Really?");
    // Queued before Run(), which blocks. The click on the other window must be swallowed, so the
    // press count stays at 1 from the click made earlier.
    WhenShown(&tips, [&] {
      EXPECT_TRUE(tips.isModal());
      SystemClick(button);
      SystemKey(&tips, c.key);
    });
    EXPECT_EQ(tips.Run(), c.confirmed) << c.key;
    EXPECT_EQ(pressed.count(), 1) << c.key;
    EXPECT_FALSE(tips.isVisible());
  }
}

TEST(MessageDialog, OneMessageAtATime) {
  TForm_Tips tips;
  ui::SetMessageDialog(&tips);
  std::vector<QString> shown;
  // Both start at the opposite of the expected result, so the checks fail if the callback does not
  // run.
  bool second = true, notice = false;
  WhenShown(&tips, [&] {
    shown.push_back(tips.windowTitle());
    second = ui::ShowMessage(TForm_Tips::kQuestion, "Cancel conversion?");
    notice = ui::ShowMessage(TForm_Tips::kNotice, "A task failed.");
    // The open question keeps its text, its buttons and its answer.
    EXPECT_EQ(tips.MemoLines(), QStringList{"Exit?"});
    EXPECT_EQ(tips.Mode(), TForm_Tips::kQuestion);
    EXPECT_TRUE(tips.Cancel_button->isVisible());
    EXPECT_FALSE(tips.Run());  // no nested loop
    EXPECT_TRUE(tips.isVisible());
    tips.OK_button->click();
  });
  EXPECT_TRUE(ui::ShowMessage(TForm_Tips::kQuestion, "Exit?"));
  EXPECT_FALSE(second);
  EXPECT_TRUE(notice);
  // The second question was refused at once and is not kept; only the notice waits.
  EXPECT_EQ(tips.PendingCount(), 1);
  // The waiting notice comes next, on its own.
  WhenShown(&tips, [&] {
    shown.push_back(tips.windowTitle());
    EXPECT_EQ(tips.Mode(), TForm_Tips::kNotice);
    EXPECT_FALSE(tips.Cancel_button->isVisible());
    SystemKey(&tips, Qt::Key_Return);
  });
  // The notice opens from the event loop after the question has closed, so the loop must be turned
  // here, for at most five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2 && !tips.IsOpen(); }, 5000));
  EXPECT_EQ(shown, (std::vector<QString>{"Exit?", "A task failed."}));
  ui::SetMessageDialog(nullptr);
}

}  // namespace
