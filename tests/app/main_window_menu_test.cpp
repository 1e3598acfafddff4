// The profile menu inside the main window: where the keyboard focus goes
// afterwards, what a press on the panel's margin does, and how a user
// profile is named on the format button and in the summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/main_window.h"
#include "profiles/windows/profile_menu.h"
#include "settings/ini_file.h"
#include "support/program_folder.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace {

// Each test opens its own window through Open(), after it has prepared the folder. Messages are
// answered with false by `tips_`, so none waits for a user.
class MainWindowMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before and after each test, so skin data cached by one doesn't carry over to the
    // next.
    ui::ClearSkinCache();
    tips_.SetAnswerer([](ui::TForm_Tips&) { return false; });
    ui::SetMessageDialog(&tips_);
  }
  void TearDown() override {
    // The registered pointer refers to a member of this fixture and would dangle once the test
    // object is gone.
    ui::SetMessageDialog(nullptr);
    ui::ClearSkinCache();
  }
  // The caller owns the window, which dies at the end of the test body, before TearDown withdraws
  // the message dialog. EXPECT is used because ASSERT can't leave a function that returns a value.
  std::unique_ptr<app::TOrvane> Open() {
    auto w = std::make_unique<app::TOrvane>();
    EXPECT_EQ(w->Initialise(), "");
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
  }
  static void OpenMenu(app::TOrvane& w) {
    QTest::mouseClick(w.FORMAT_BUTTON, Qt::LeftButton);
    // Waits for the panel to reach its full width of 926, so that the clicks that follow meet the
    // finished layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PRO_MENU->width() == 926; }, 3000));
  }
  static void ClickPage(app::TOrvane& w, int page) {
    // Page tabs are 65 pixels apart: page 0 is pressed at x = 30, page 1 at x = 95.
    QTest::mouseClick(w.PRO_MENU->Menu_Canvas, Qt::LeftButton, {}, QPoint(page * 65 + 30, 15));
  }
  static void ClickFirstIcon(app::TOrvane& w) {
    QTest::mouseClick(w.PRO_MENU->Menu_Canvas, Qt::LeftButton, {}, QPoint(16 + 40, 40 + 50));
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  ui::TForm_Tips tips_;
};

TEST_F(MainWindowMenu, FocusGoesToTheHiddenEditAfterTheMenu) {
  auto w = Open();
  w->AddFiles({testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 1);
  // Closed by a choice, and closed by a press on the window outside it.
  for (bool choose : {true, false}) {
    // The output folder text was tabbed into and stands selected.
    w->Edit1->setFocus(Qt::TabFocusReason);
    // Without a selection to begin with, the final check that it was cleared would prove nothing.
    ASSERT_FALSE(w->Edit1->selectedText().isEmpty());
    OpenMenu(*w);
    if (choose)
      ClickFirstIcon(*w);
    else
      QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(400, 620));
    ASSERT_FALSE(w->PRO_MENU->IsOpen()) << choose;
    EXPECT_EQ(QApplication::focusWidget(), w->Edit3) << choose;
    EXPECT_TRUE(w->Edit1->selectedText().isEmpty()) << choose;
  }
}

TEST_F(MainWindowMenu, APressOnThePanelMarginDoesNothing) {
  auto w = Open();
  OpenMenu(*w);
  const int before = w->Catalogue().CurrentProfile;
  // Two points at the left edge and one near the lower right, 4 pixels short of the width of 926.
  for (QPoint margin : {QPoint(3, 3), QPoint(3, 150), QPoint(922, 302)}) {
    QTest::mousePress(w->PRO_MENU, Qt::LeftButton, {}, margin);
    QTest::mouseRelease(w->PRO_MENU, Qt::LeftButton, {}, margin);
    EXPECT_TRUE(w->PRO_MENU->IsOpen()) << margin.x() << "," << margin.y();
  }
  EXPECT_EQ(w->Catalogue().CurrentProfile, before);
}

TEST_F(MainWindowMenu, AUserProfileShowsItsOwnName) {
  // Written before Open(), so the profile is there when the window initialises.
  settings::IniFile user(dir_.file("User.ini"));
  user.WriteInteger("Save_1", "Index", 0);
  user.WriteText("Save_1", "Name", "Holiday clips");
  user.WriteInteger("Save_1", "Width", 640);
  user.WriteInteger("Save_1", "Height", 360);
  auto w = Open();
  OpenMenu(*w);
  // Page 0 lists the user profiles; the one section written above must give one icon.
  ClickPage(*w, 0);
  ASSERT_EQ(w->PRO_MENU->Model().Current().Icons.size(), 1u);
  EXPECT_EQ(w->PRO_MENU->Model().Current().Icons[0].Label, "Holiday clips");
  ClickFirstIcon(*w);
  // User profiles are numbered on from the catalogue's last entry, so the first one is
  // CatalogueHigh + 1.
  EXPECT_EQ(w->Catalogue().CurrentProfile, w->Catalogue().CatalogueHigh + 1);
  EXPECT_EQ(w->FORMAT_BUTTON->Caption(), "Holiday clips");
  EXPECT_EQ(w->SummaryPictureLabel(), "Holiday clips");
}

}  // namespace
