/*
 * Exercises the profile menu as a model without a window: tabs, icon positions, animation,
 * hovering, pressing and scrolling are all checked through coordinates and state. Build fills the
 * pages from a catalogue and a list of recent profile indices; mouse calls then change the current
 * page, hover state or row offset, and Tick moves the drawn rectangles one step. A test therefore
 * has to call Tick after a mouse move before it can see an icon change size. Expected positions
 * are written out as pixel numbers, so a layout change affects many tests at once.
 */
#include "profiles/profile_menu_model.h"

#include <gtest/gtest.h>

using namespace profiles;

namespace {

// `per_page` catalogue entries on each page 2.., then `users` user profiles.
ProfileCatalogue Catalogue(int video, int audio, int users) {
  ProfileCatalogue c;
  auto add = [&](int category, const std::string& name) {
    TFormat f;
    f.categoryid = category;
    f.Name = name;
    f.Picture = "PIC_" + name;
    c.Profiles.push_back(f);
  };
  for (int i = 0; i < video; ++i) add(2, "video" + std::to_string(i));
  for (int i = 0; i < audio; ++i) add(3, "audio" + std::to_string(i));
  // Set before the user profiles are appended, so it marks the last catalogue entry. With 10
  // video, 2 audio and 3 user profiles it is 11, and the user profiles have indices 12 to 14.
  c.CatalogueHigh = int(c.Profiles.size()) - 1;
  for (int i = 0; i < users; ++i) add(0, "user" + std::to_string(i));
  return c;
}

std::vector<std::pair<int, int>> Places(const ProfilePage& page) {
  std::vector<std::pair<int, int>> out;
  for (const auto& icon : page.Icons) out.emplace_back(icon.X, icon.Y);
  return out;
}

}  // namespace

TEST(ProfileMenuModel, TabsAndPages) {
  ProfileCatalogue c = Catalogue(10, 2, 3);
  ProfileMenuModel m;
  m.Build(c, {11, 99, 0});
  ASSERT_EQ(m.Pages().size(), 14u);
  EXPECT_EQ(m.Pages()[0].Caption, "Custom");
  EXPECT_EQ(m.Pages()[13].Caption, "Others");
  // Tabs are 65 pixels apart: 13 * 65 = 845.
  EXPECT_EQ(m.Pages()[13].Left, 845);
  EXPECT_EQ(m.CurrentPage(), 2);
  EXPECT_TRUE(m.Pages()[2].Selected);
  // User profiles on "Custom", the recent list (invalid 99 left out) on "Recent".
  ASSERT_EQ(m.Pages()[0].Icons.size(), 3u);
  EXPECT_EQ(m.Pages()[0].Icons[0].Profile, 12);
  ASSERT_EQ(m.Pages()[1].Icons.size(), 2u);
  EXPECT_EQ(m.Pages()[1].Icons[0].Profile, 11);
  EXPECT_EQ(m.Pages()[1].Icons[1].Profile, 0);
  EXPECT_EQ(m.Pages()[1].Icons[1].Name, "video0");
  EXPECT_EQ(m.Pages()[3].Icons.size(), 2u);
  EXPECT_TRUE(m.Pages()[4].Icons.empty());
}

TEST(ProfileMenuModel, IconLayoutWrapsAfterNine) {
  ProfileCatalogue c = Catalogue(19, 0, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  auto places = Places(m.Pages()[2]);
  ASSERT_EQ(places.size(), 19u);
  // Icons are 95 pixels apart and rows 120. The first row starts at x 16 and the later ones at 18,
  // so the ninth icon is at 16 + 8 * 95 = 776, but the one below it at 778.
  EXPECT_EQ(places[0], std::make_pair(16, 40));
  EXPECT_EQ(places[1], std::make_pair(111, 40));
  EXPECT_EQ(places[8], std::make_pair(776, 40));
  EXPECT_EQ(places[9], std::make_pair(18, 160));  // the tenth
  EXPECT_EQ(places[17], std::make_pair(778, 160));
  EXPECT_EQ(places[18], std::make_pair(18, 280));
  // The recent page starts again at (16, 40) when rebuilt.
  m.RebuildRecentPage(c, {5, 6});
  m.RebuildRecentPage(c, {7});
  EXPECT_EQ(Places(m.Pages()[1]), (std::vector<std::pair<int, int>>{{16, 40}}));
}

TEST(ProfileMenuModel, IconSizesComeFromTheirBitmaps) {
  ProfileCatalogue c = Catalogue(2, 0, 0);
  ProfileMenuModel m;
  // The callback gets the picture name, not the profile name. Without a callback the other tests
  // see icons of 80 by 100.
  m.Build(c, {}, [](const std::string& pic) {
    return pic == "PIC_video1" ? std::make_pair(60, 70) : std::make_pair(80, 100);
  });
  EXPECT_EQ(m.Pages()[2].Icons[1].W, 60);
  EXPECT_EQ(m.Pages()[2].Icons[1].H, 70);
  EXPECT_EQ(m.Pages()[2].Icons[0].H, 100);
}

TEST(ProfileMenuModel, OpeningAnimation) {
  ProfileCatalogue c = Catalogue(3, 0, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  m.StartOpening();
  const auto& icons = m.Current().Icons;
  // An icon opens from a zero-width line at its centre, 16 + 40 = 56, at full height. Each tick
  // moves both sides out by 2 pixels.
  EXPECT_EQ(icons[0].Drawn, (MenuRect{56, 40, 56, 140}));
  EXPECT_EQ(icons[1].Delay, -2);
  EXPECT_EQ(icons[2].Delay, -4);
  m.Tick();
  EXPECT_EQ(icons[0].Drawn, (MenuRect{54, 40, 58, 140}));
  EXPECT_EQ(icons[1].Drawn.Width(), 0);  // still waiting
  for (int i = 0; i < 19; ++i) m.Tick();
  EXPECT_FALSE(icons[0].Opening);  // 40 pixels each side in 20 ticks
  EXPECT_EQ(icons[0].Drawn, (MenuRect{16, 40, 96, 140}));
  EXPECT_TRUE(icons[2].Opening);
  // The third icon waits 4 ticks and then needs 20 to open, so it is done after 24 in total.
  for (int i = 0; i < 4; ++i) m.Tick();
  EXPECT_FALSE(icons[2].Opening);
  EXPECT_EQ(icons[2].Drawn, icons[2].Home());
}

TEST(ProfileMenuModel, HoverGrowsTheIconAndNamesIt) {
  ProfileCatalogue c = Catalogue(3, 0, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  EXPECT_TRUE(m.MouseMove(120, 50));  // second icon (111..191, 40..140)
  EXPECT_EQ(m.HoveredName(), "video1");
  m.Tick();
  // The hovered icon is drawn 5 pixels larger on each side, while hit testing keeps to the home
  // rectangle.
  EXPECT_EQ(m.Current().Icons[1].Drawn, (MenuRect{106, 35, 196, 145}));
  EXPECT_EQ(m.Current().Icons[0].Drawn, m.Current().Icons[0].Home());
  // Home bounds are strict.
  EXPECT_FALSE(m.MouseMove(111, 50));
  EXPECT_EQ(m.HoveredName(), "");
  m.Tick();
  EXPECT_EQ(m.Current().Icons[1].Drawn, m.Current().Icons[1].Home());
  // The tab strip: the tab under the point, the hand everywhere in it.
  EXPECT_TRUE(m.MouseMove(70, 10));
  EXPECT_TRUE(m.Pages()[1].Hovered);
  EXPECT_FALSE(m.Pages()[0].Hovered);
  // x 65 is the border between the first two tabs: the strip still answers true for the hand, but
  // neither tab is hovered.
  EXPECT_TRUE(m.MouseMove(65, 10));
  EXPECT_FALSE(m.Pages()[0].Hovered || m.Pages()[1].Hovered);
  // x 300 lies within the span of tab 4, but y 200 is below the strip.
  m.MouseMove(300, 200);
  EXPECT_FALSE(m.Pages()[4].Hovered);
}

TEST(ProfileMenuModel, PressingTabsAndIcons) {
  ProfileCatalogue c = Catalogue(3, 2, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  m.StartOpening();
  // Three icons are open after 24 ticks, so 30 leave them all at rest and a restarted animation
  // would show.
  for (int i = 0; i < 30; ++i) m.Tick();
  // The selected tab again: no restart of the animation.
  auto press = m.MouseDown(140, 15);
  EXPECT_EQ(press.What, ProfileMenuModel::Press::kTab);
  EXPECT_FALSE(m.Current().Icons[0].Opening);
  EXPECT_EQ(m.Current().Icons[0].Drawn, m.Current().Icons[0].Home());
  // Another tab: it becomes current and opens.
  press = m.MouseDown(200, 15);
  EXPECT_EQ(m.CurrentPage(), 3);
  EXPECT_TRUE(m.Pages()[3].Selected);
  EXPECT_FALSE(m.Pages()[2].Selected);
  EXPECT_TRUE(m.Current().Icons[0].Opening);
  // An icon chooses its profile; empty space chooses nothing.
  press = m.MouseDown(120, 50);
  EXPECT_EQ(press.What, ProfileMenuModel::Press::kIcon);
  // No tick has run since the tab changed, so this icon is still drawn with zero width; the press
  // is matched against its home rectangle. Three videos come first, which makes the second audio
  // profile index 4.
  EXPECT_EQ(press.Profile, 4);
  EXPECT_EQ(m.MouseDown(500, 200).What, ProfileMenuModel::Press::kNothing);
  EXPECT_EQ(m.MouseDown(195, 15).What, ProfileMenuModel::Press::kNothing);  // on a tab border
  EXPECT_EQ(m.CurrentPage(), 3);
}

TEST(ProfileMenuModel, SlideInSteps) {
  // Each entry moves the first value 50 down and the second 50 up, as long as the distance covered
  // is below the first argument. For 926 the last is 900, giving 19 entries; 950 also gives 19,
  // and 951 adds one for 950.
  auto steps = SlideSteps(926, 73);
  ASSERT_EQ(steps.size(), 19u);
  EXPECT_EQ(steps.front(), std::make_pair(73 + 926, 0));
  EXPECT_EQ(steps[1], std::make_pair(73 + 876, 50));
  EXPECT_EQ(steps.back(), std::make_pair(73 + 26, 900));
  EXPECT_EQ(SlideSteps(950, 0).size(), 19u);
  EXPECT_EQ(SlideSteps(951, 0).size(), 20u);
  EXPECT_TRUE(SlideSteps(0, 0).empty());
}

TEST(ProfileMenuModel, PagesWithMoreThanTwoRowsScrollByRows) {
  // 24 icons make rows of 9, 9 and 6. Two rows fit the canvas, so there is a single scroll step of
  // 120 pixels.
  ProfileCatalogue c = Catalogue(24, 2, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  const auto& icons = m.Current().Icons;
  EXPECT_TRUE(m.IconShown(icons[17]));
  EXPECT_FALSE(m.IconShown(icons[18]));  // third row, below the canvas
  EXPECT_EQ(m.MouseDown(18 + 40, 280 + 5).What, ProfileMenuModel::Press::kNothing);
  EXPECT_TRUE(m.MoreRowsBelow());
  EXPECT_FALSE(m.ScrollRows(-1));
  EXPECT_TRUE(m.ScrollRows(1));
  EXPECT_FALSE(m.ScrollRows(1));  // three rows: one step
  EXPECT_EQ(m.RowOffset(), -120);
  EXPECT_FALSE(m.IconShown(icons[0]));
  EXPECT_TRUE(m.IconShown(icons[23]));
  // The third row now sits where the second was.
  auto press = m.MouseDown(18 + 40, 160 + 50);
  EXPECT_EQ(press.What, ProfileMenuModel::Press::kIcon);
  EXPECT_EQ(press.Profile, 18);
  EXPECT_TRUE(m.MouseMove(111 + 40, 160 + 50));
  EXPECT_EQ(m.HoveredName(), "video19");
  // Another page starts at its first row.
  m.MouseDown(200, 15);
  EXPECT_EQ(m.RowOffset(), 0);
  EXPECT_FALSE(m.MoreRowsBelow());
}

TEST(ProfileMenuModel, MoreScrollsOneRowDownThenBackUp) {
  ProfileCatalogue c = Catalogue(21, 10, 0);
  ProfileMenuModel m;
  m.Build(c, {});
  const MenuRect more = ProfileMenuModel::kMoreRect;
  const int x = (more.Left + more.Right) / 2, y = (more.Top + more.Bottom) / 2;
  ASSERT_TRUE(m.MoreShown());
  EXPECT_TRUE(m.MouseMove(x, y));  // the hand over "More"
  // A press scrolls down while rows remain below and returns to the top once the last row is
  // shown.
  EXPECT_EQ(m.MouseDown(x, y).What, ProfileMenuModel::Press::kMore);
  EXPECT_EQ(m.RowOffset(), -120);
  EXPECT_FALSE(m.MoreRowsBelow());
  EXPECT_TRUE(m.MoreShown());  // now pointing up
  EXPECT_EQ(m.MouseDown(18 + 40, 160 + 50).Profile, 18);
  EXPECT_EQ(m.MouseDown(x, y).What, ProfileMenuModel::Press::kMore);
  EXPECT_EQ(m.RowOffset(), 0);
  // A page whose icons all fit has no "More": the place is empty canvas.
  m.MouseDown(3 * 65 + 30, 15);
  EXPECT_FALSE(m.MoreShown());
  EXPECT_EQ(m.MouseDown(x, y).What, ProfileMenuModel::Press::kNothing);
  EXPECT_FALSE(m.MouseMove(x, y));
}
