// The main window's keyboard: Esc, Ctrl+A, Tab and Delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/main_window.h"
#include "profiles/windows/profile_menu.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/windows/task_list_view.h"
#include "ui/vex_button.h"

namespace {

// Checks the keys the main window handles itself, with two added files in the list. Key() sends
// each press to whichever widget has the focus, as a keyboard would, so a test sets the focus
// first and then looks at the rows or the profile panel. Questions are answered from answer_,
// which a test can change between presses.
class MainWindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<app::TOrvane>();
    ASSERT_EQ(w_->Initialise(), "");
    w_->show();
    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    w_->AddFiles({testsupport::Fixture("av.mp4"), testsupport::Fixture("audio.mp3")});
    ASSERT_EQ(w_->TaskList().count(), 2);
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w_.get(), k, m);
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  bool answer_ = false;
  // The callback reads answer_ at the time of each question, so a change takes effect at the next
  // one.
  testsupport::RecordedMessages recorded_{[this](const std::string&) { return answer_; }};
  std::unique_ptr<app::TOrvane> w_;
};

TEST_F(MainWindowKeys, EscClosesTheProfilePanel) {
  QTest::mouseClick(w_->FORMAT_BUTTON, Qt::LeftButton);
  // Waits for the width of 926 as well as for the open state, so Esc does not meet a panel that is
  // still opening.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w_->PRO_MENU->IsOpen() && w_->PRO_MENU->width() == 926; }, 3000));
  Key(Qt::Key_Escape);
  EXPECT_FALSE(w_->PRO_MENU->IsOpen());
  EXPECT_FALSE(w_->PRO_MENU->isVisible());
}

TEST_F(MainWindowKeys, CtrlAChecksEveryRow) {
  for (int i = 0; i < 2; ++i) w_->TaskList()[i].Checked = false;
  // In an edit box Ctrl+A normally selects the text; the window must claim it for the rows even
  // with the focus there.
  w_->Edit3->setFocus();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(w_->TaskList()[0].Checked);
  EXPECT_TRUE(w_->TaskList()[1].Checked);
}

TEST_F(MainWindowKeys, TabStartsInTheList) {
  w_->Edit3->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w_->PaintBox1);
  // The list's keys work from there.
  w_->TaskList().CurrentTask = 1;
  // The row has no edits and answer_ is false, so a question here would have kept it and the count
  // would stay 2.
  Key(Qt::Key_Delete);
  EXPECT_EQ(w_->TaskList().count(), 1);
}

// Delete takes a plain row at once and asks before a row with edits goes.
TEST_F(MainWindowKeys, DeleteAsksBeforeARowWithEditsGoes) {
  struct Case {
    const char* what;
    void (*edit)(tasks::TDVDItem&);
    bool answer;
    bool asked, removed;
  } cases[] = {
      {"plain", [](tasks::TDVDItem&) {}, false, false, true},
      {"trimmed, kept", [](tasks::TDVDItem& i) { i.Trimmed = true; }, false, true, false},
      {"cropped, removed", [](tasks::TDVDItem& i) { i.Cropped = true; }, true, true, true},
      {"effect, kept", [](tasks::TDVDItem& i) { i.ToneLevel = 3; }, false, true, false},
  };
  // The cases share one list. A kept row goes on to the next case with its edits: the cropped case
  // works on the row that was already trimmed. After a removal the count is 1 and a fresh row is
  // added, so the last case starts without earlier edits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (w_->TaskList().count() < 2) w_->AddFiles({testsupport::Fixture("audio.mp3")});
    ASSERT_EQ(w_->TaskList().count(), 2);
    w_->TaskList().CurrentTask = 1;
    c.edit(w_->TaskList()[1]);
    answer_ = c.answer;
    recorded_.texts.clear();
    w_->Edit3->setFocus();
    Key(Qt::Key_Delete);
    EXPECT_EQ(recorded_.texts.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(w_->TaskList().count(), c.removed ? 1 : 2);
  }
}

}  // namespace
