/*
 * Drives the sliding profile menu with mouse and wheel events at fixed positions of its canvas. A
 * click is resolved by the menu's model to a tab, an icon or "More"; choosing an icon updates the
 * catalogue's current profile, the list's items and the settings store, sends signals and closes
 * the menu. Clicks need the menu at its final size, so tests wait for the slide to end first. One
 * fixture uses a small made-up catalogue with known indices, the other the shipped one, whose
 * pages are long enough to scroll.
 */
#include "profiles/windows/profile_menu.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "profiles/recent_list.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "ui/skin.h"

using profiles::ProfileMenu;

namespace {

profiles::ProfileCatalogue SmallCatalogue() {
  profiles::ProfileCatalogue c;
  for (int i = 0; i < 12; ++i) {
    profiles::TFormat f;
    f.Name = "Profile " + std::to_string(i);
    f.ShortName = "P" + std::to_string(i);
    f.Ext = ".mp4";
    f.Picture = "MP4";
    // Profiles 0 to 9 land on the "Video" page and 10 and 11 on "Apple". Ten icons are one more
    // than a row holds, which puts profile 9 in the second row.
    f.categoryid = i < 10 ? 2 : 7;
    f.Width = 640;
    f.Height = 480;
    f.Video_Bitrate = 1'000'000;
    f.Audio_Bitrate = 128'000;
    c.Profiles.push_back(f);
  }
  // The last index, one less than the twelve profiles.
  c.CatalogueHigh = 11;
  c.CurrentProfile = 0;
  return c;
}

struct MenuFixture : testing::Test {
  testsupport::TempDir dir;
  settings::SettingsStore store{dir.path().string()};
  profiles::ProfileCatalogue catalogue = SmallCatalogue();
  tasks::TaskList list;
  QWidget window;
  // Deleted by `window`, its parent. The window is declared after the store, catalogue and list,
  // so the menu goes before the objects it was built on.
  ProfileMenu* menu = nullptr;

  void SetUp() override {
    settings::SetProgramFolder(testsupport::ProgramDir().string() + "/");
    // Pictures cached by an earlier test must not stand in for those of the folder just set.
    ui::ClearSkinCache();
    window.resize(1000, 650);
    menu = new ProfileMenu(catalogue, list, store, &window);
    menu->Build();
    window.show();
    auto item = std::make_unique<tasks::TDVDItem>();
    item->Duration = item->TrimEnd = 10'000'000;
    list.Append(std::move(item));
  }
  void OpenAndSettle() {
    menu->OpenMenu();
    // Waits up to three seconds for the end of the slide; before that the canvas positions used by
    // the tests do not hold.
    QTRY_COMPARE_WITH_TIMEOUT(menu->geometry(), QRect(73, 152, 926, 306), 3000);
  }
};

}  // namespace

TEST_F(MenuFixture, SlidesInFromTheRight) {
  menu->OpenMenu();
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->width(), 0);
  // The right edge stays at 73 + 926 = 999 while the menu grows from width 0 to the left, until it
  // starts at 73.
  EXPECT_EQ(menu->x(), 73 + 926);
  // The animation timer starts once the slide is over, and closing stops it.
  EXPECT_FALSE(menu->Ani->isActive());
  QTRY_COMPARE_WITH_TIMEOUT(menu->geometry(), QRect(73, 152, 926, 306), 3000);
  EXPECT_TRUE(menu->Ani->isActive());
  menu->CloseMenu();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(menu->isVisible());
  EXPECT_FALSE(menu->Ani->isActive());
}

TEST_F(MenuFixture, DoesNotOpenWhileTheWaitDialogShows) {
  QWidget wait;
  wait.show();
  menu->SetWaitDialog(&wait);
  menu->OpenMenu();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(MenuFixture, ClickOnAnIconChoosesItsProfile) {
  OpenAndSettle();
  QSignalSpy chosen(menu, &ProfileMenu::ProfileChosen);
  QSignalSpy refill(menu, &ProfileMenu::RefillOutputSettings);
  // The tenth icon of "Video" sits at (18, 160).
  QTest::mouseClick(menu->Menu_Canvas, Qt::LeftButton, {}, QPoint(18 + 40, 160 + 50));
  ASSERT_EQ(chosen.count(), 1);
  // The tenth icon is profile 9, as profiles count from 0.
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 9);
  EXPECT_EQ(refill.count(), 1);
  EXPECT_EQ(catalogue.CurrentProfile, 9);
  EXPECT_EQ(list[0].ProfileIndex, 9);
  EXPECT_EQ(list[0].ShortName, "P9");
  EXPECT_EQ(store.DefaultProfile(), 9);
  // The page of the last choice is stored by its name, next to the profile's index.
  EXPECT_EQ(store.ini().ReadText("LastClick", "Root", ""), "Video");
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(menu->Ani->isActive());
  // The recent page shows the new choice.
  ASSERT_EQ(menu->Model().Pages()[1].Icons.size(), 1u);
  EXPECT_EQ(menu->Model().Pages()[1].Icons[0].Profile, 9);
}

TEST_F(MenuFixture, TabsSwitchPagesAndEmptySpaceKeepsTheMenuOpen) {
  OpenAndSettle();
  QSignalSpy chosen(menu, &ProfileMenu::ProfileChosen);
  // Tabs are 65 pixels wide, so 7 * 65 + 30 = 485 falls inside the tab with index 7.
  QTest::mouseClick(menu->Menu_Canvas, Qt::LeftButton, {}, QPoint(7 * 65 + 30, 15));  // "Apple"
  EXPECT_EQ(menu->Model().CurrentPage(), 7);
  EXPECT_TRUE(menu->IsOpen());
  // "Apple" has just two icons here, so this point hits neither and must not choose or close.
  QTest::mouseClick(menu->Menu_Canvas, Qt::LeftButton, {}, QPoint(600, 200));
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(chosen.count(), 0);
  QTest::mouseClick(menu->Menu_Canvas, Qt::LeftButton, {}, QPoint(111 + 40, 90));  // second icon: profile 11
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 11);
  EXPECT_EQ(store.ini().ReadText("LastClick", "Root", ""), "Apple");
}

TEST_F(MenuFixture, EmptyListAsksForNoRefill) {
  // With no item there are no output settings to refill, yet the choice still closes the menu.
  list.Clear();
  OpenAndSettle();
  QSignalSpy refill(menu, &ProfileMenu::RefillOutputSettings);
  QTest::mouseClick(menu->Menu_Canvas, Qt::LeftButton, {}, QPoint(16 + 40, 90));
  EXPECT_EQ(refill.count(), 0);
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(MenuFixture, APressOnTheMarginKeepsTheMenuOpenAndTellsNobody) {
  OpenAndSettle();
  QSignalSpy chosen(menu, &ProfileMenu::ProfileChosen);
  QSignalSpy closed(menu, &ProfileMenu::Closed);
  // Sent to the menu itself and not to its canvas, so it lands on the margin beside it.
  QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(3, 150));
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(chosen.count(), 0);
  menu->CloseMenu();
  menu->CloseMenu();  // closing a closed menu is no new news
  EXPECT_EQ(closed.count(), 1);
}

// The menu over the shipped catalogue, open on its first page ("Video").
struct ShippedMenu : testing::Test {
  profiles::ProfileCatalogue catalogue;
  testsupport::TempDir dir;
  settings::SettingsStore store{dir.path().string()};
  tasks::TaskList list;
  QWidget window;
  // Owned here although `window` is its parent: declared last, it is destroyed first and takes
  // itself off the window's children, so it is deleted once.
  std::unique_ptr<ProfileMenu> owned;

  void SetUp() override {
    settings::SetProgramFolder(testsupport::ProgramDir().string() + "/");
    // A fatal failure in SetUp keeps the test body from running, so no test gets to use a menu
    // that was not made.
    ASSERT_TRUE(profiles::LoadCatalogue(testsupport::ProgramDir().string() + "/format.dat", catalogue));
    window.resize(1000, 650);
    owned = std::make_unique<ProfileMenu>(catalogue, list, store, &window);
    owned->Build();
    window.show();
    owned->OpenMenu();
    QTRY_COMPARE_WITH_TIMEOUT(owned->width(), 926, 3000);
  }
};

// The real catalogue's "Video" page holds three rows: "More" under the
// icons brings the third into view, where its icons can be chosen.
TEST_F(ShippedMenu, AClickOnMoreScrollsToTheNextRow) {
  ProfileMenu& menu = *owned;
  const auto& icons = menu.Model().Current().Icons;
  // Two rows of nine are in view, so a third row needs more than 18 icons.
  ASSERT_GT(icons.size(), 18u);
  const profiles::MenuRect more = profiles::ProfileMenuModel::kMoreRect;
  QTest::mouseClick(menu.Menu_Canvas, Qt::LeftButton, {},
                    QPoint(more.Left + 80, (more.Top + more.Bottom) / 2));
  // One row is 120 pixels, and the offset turns negative as the icons move up.
  EXPECT_EQ(menu.Model().RowOffset(), -120);
  EXPECT_TRUE(menu.IsOpen());
  QSignalSpy chosen(&menu, &ProfileMenu::ProfileChosen);
  QTest::mouseClick(menu.Menu_Canvas, Qt::LeftButton, {}, QPoint(18 + 40, 160 + 50));
  ASSERT_EQ(chosen.count(), 1);
  // Unscrolled, this point is the first icon of the second row, index 9. One row further it is the
  // first of the third, index 18.
  EXPECT_EQ(chosen.at(0).at(0).toInt(), icons[18].Profile);
}

// The real catalogue on the "Video" page, then the "Apple" page with an icon
// hovered, saved under QUINTARA_SHOTS when that is set.
TEST_F(ShippedMenu, RendersItsPages) {
  ProfileMenu& menu = *owned;
  QByteArray out = qgetenv("QUINTARA_SHOTS");
  if (!out.isEmpty()) {
    // Needed for the picture alone, so the wait is skipped when none is saved.
    QTest::qWait(1500);  // the opening animation of all 21 icons
    menu.grab().save(QString::fromLocal8Bit(out) + "/profile_menu_video.png");
  }
  QTest::mouseClick(menu.Menu_Canvas, Qt::LeftButton, {}, QPoint(7 * 65 + 30, 15));
  ASSERT_FALSE(menu.Model().Current().Icons.empty());
  QTest::qWait(600);  // the opening animation
  // Apple holds more than two rows: the wheel brings the third into view.
  QWheelEvent wheel(QPointF(400, 150), menu.Menu_Canvas->mapToGlobal(QPointF(400, 150)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // The event carries a delta of -120, one notch towards the user, which moves the page by one
  // row.
  QApplication::sendEvent(menu.Menu_Canvas, &wheel);
  const bool scrolls = menu.Model().Current().Icons.size() > 18;
  EXPECT_EQ(menu.Model().RowOffset(), scrolls ? -120 : 0);
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 90), menu.Menu_Canvas->mapToGlobal(QPointF(60, 90)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menu.Menu_Canvas, &move);
  QTest::qWait(50);
  // The pointer is on the first visible icon: index 9 after scrolling by a row of nine, index 0 if
  // the page was too short to scroll.
  EXPECT_EQ(menu.Model().HoveredName(), menu.Model().Current().Icons[scrolls ? 9 : 0].Name);
  QImage shot = menu.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(926, 306));
  if (!out.isEmpty()) shot.save(QString::fromLocal8Bit(out) + "/profile_menu.png");
}
