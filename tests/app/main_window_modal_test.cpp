// The message dialog over the main window, answered with the mouse as a
// user answers it: nothing else takes clicks while a question shows.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QSignalSpy>
#include <QTest>

#include "app/main_window.h"
#include "maintenance/windows/options_dialog.h"
#include "profiles/windows/output_settings_dialog.h"
#include "profiles/windows/profile_menu.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace {

using testsupport::ClickToClose;
using testsupport::SystemClick;
using testsupport::WhenShown;

// Title and memo text expected while the window is asked to close during a run.
constexpr const char* kExitQuestion = "Conversion in progress, are you sure exit?";

// The message dialog is a fixture member, so a test can click its buttons and read its title while
// the code that raised the question is still waiting for the answer.
class MainWindowModal : public ::testing::Test {
 protected:
  // The members below are constructed before SetUp runs, so the cache is emptied with the new
  // program folder already in place, and tips_ exists when its address is handed over.
  void SetUp() override {
    ui::ClearSkinCache();
    ui::SetMessageDialog(&tips_);
  }
  // GoogleTest calls TearDown before it destroys the fixture's members, so the shared pointer is
  // cleared while tips_ is still alive.
  void TearDown() override {
    ui::SetMessageDialog(nullptr);
    ui::ClearSkinCache();
  }
  // The failures here are EXPECT because ASSERT returns without a value, which this return type
  // does not allow. The caller owns the window.
  std::unique_ptr<app::TOrvane> Open() {
    auto w = std::make_unique<app::TOrvane>();
    EXPECT_EQ(w->Initialise(), "");
    tips_.SetMainWindow(w.get());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  ui::TForm_Tips tips_;
};

TEST_F(MainWindowModal, AClickOnTheMainWindowWhileAQuestionShowsDoesNothing) {
  auto w = Open();
  QList<ui::TVexButton*> buttons{w->yyysys_max, w->FORMAT_BUTTON, w->VexButton1};
  // QSignalSpy cannot be copied, so the vector holds pointers. The spies stand in the order of
  // buttons, which the index into spies relies on.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (ui::TVexButton* b : buttons)
    spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
  // Armed before ShowMessage, which returns only with an answer. The clicks are therefore made
  // from inside the open question.
  WhenShown(&tips_, [&] {
    for (ui::TVexButton* b : buttons) SystemClick(b);
    for (int i = 0; i < buttons.size(); ++i)
      EXPECT_EQ(spies[i]->count(), 0) << buttons[i]->objectName().toStdString();
    // Looks at the effect as well as the signal, since a click on FORMAT_BUTTON would have opened
    // this menu.
    EXPECT_FALSE(w->PRO_MENU->IsOpen());
    ClickToClose(tips_, tips_.Cancel_button);
  });
  EXPECT_FALSE(ui::ShowMessage(ui::TForm_Tips::kQuestion, "Do you want to open output folder?"));
  EXPECT_TRUE(w->isVisible());
  // Answered, the window takes the same click again.
  SystemClick(w->FORMAT_BUTTON);
  // Index 1 is FORMAT_BUTTON. A count of 1 also shows that the click made during the question was
  // dropped, not delivered late.
  EXPECT_EQ(spies[1]->count(), 1);
}

TEST_F(MainWindowModal, TheSaveQuestionAnswersBothWaysWithTheMouse) {
  auto w = Open();
  w->AddFiles({testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 1);
  profiles::TForm_Set* set = w->set_dialog;
  // The order of the cases matters: the first stores 150, and the second types 50, refuses to save
  // and expects that 150 back.
  struct Case {
    const char* volume;
    bool keep;
    int expected;
  } cases[] = {{"150", true, 150}, {"50", false, 150}};
  for (const Case& c : cases) {
    QStringList asked;
    WhenShown(set, [&] {
      set->Audio_Volume->setCurrentText(c.volume);
      // The new volume reaches the task while the dialog is still open, so answering No has to
      // undo it: in the second case 50 is seen here and 150 at the end.
      EXPECT_EQ(w->TaskList()[0].Volume, std::stoi(c.volume));
      // The question opens out of the click on cancel_button below, so its answer must be armed
      // first.
      WhenShown(&tips_, [&] {
        asked << tips_.windowTitle();
        ClickToClose(tips_, c.keep ? tips_.OK_button : tips_.Cancel_button);
      });
      ClickToClose(*set, set->cancel_button);
    });
    SystemClick(w->Set_button);  // returns once the dialog has closed
    EXPECT_EQ(asked, QStringList{"Do you want to save changes?"}) << c.volume;
    EXPECT_FALSE(set->isVisible());
    EXPECT_EQ(w->TaskList()[0].Volume, c.expected) << c.volume;
    // The combo box has to go back along with the task. In the second case it read 50 when the
    // dialog was closed.
    EXPECT_EQ(set->Audio_Volume->currentText(), "150") << c.volume;
  }
}

TEST_F(MainWindowModal, TheExitQuestionCannotBecomeTheCancelQuestion) {
  auto w = Open();
  w->option->ComboBox2->setCurrentIndex(1);          // one task at a time
  w->done_group->actions().at(0)->setChecked(true);  // "No Action" afterwards
  std::vector<std::string> files;
  for (const char* f : {"av.mp4", "wide.mkv", "two_audio.mkv", "subs.mkv"})
    files.push_back(testsupport::Fixture(f));
  w->AddFiles(files);
  ASSERT_EQ(w->TaskList().count(), 4);
  w->run_button->click();
  ASSERT_TRUE(w->Run().Running());
  QStringList shown;
  WhenShown(&tips_, [&] {
    shown << tips_.windowTitle();
    (void)QTest::qWaitFor([&] { return w->cancel_button->isVisible() || !w->Run().Running(); }, 60000);
    if (w->cancel_button->isVisible()) SystemClick(w->cancel_button);
    // The modal question already stops the mouse click above, so this direct call is what tests
    // the refusal inside the run itself.
    w->Run().CancelRun();  // asked for while the exit question shows: refused
    EXPECT_EQ(tips_.MemoLines(), QStringList{kExitQuestion});
    EXPECT_TRUE(tips_.Cancel_button->isVisible());
    EXPECT_FALSE(w->Run().RunCancelled());
    ClickToClose(tips_, tips_.Cancel_button);
  });
  SystemClick(w->yyysys_max);
  EXPECT_EQ(shown, QStringList{kExitQuestion});
  EXPECT_TRUE(w->isVisible());
  // Neither question was accepted, so the run has to reach its end unaided, with all four tasks
  // done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Run().Running(); }, 120000));
  EXPECT_FALSE(w->Run().RunCancelled());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(w->TaskList()[i].Done) << i;
}

}  // namespace
