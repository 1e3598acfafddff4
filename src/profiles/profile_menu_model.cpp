/*
 * Lays out the profile icons on category pages, animates them and works out what the mouse hits,
 * without drawing anything itself. Build fills the pages from the catalogue; Tick then moves each
 * icon's Drawn rectangle, while hit tests use its home position. The current page and its scroll
 * row are shared by the mouse, scroll and animation methods. The opening starts on a page change
 * or when the owner calls StartOpening, not from Build.
 */
#include "profiles/profile_menu_model.h"

#include <algorithm>

namespace profiles {

// Nine icons fill a row: x runs from 16 to 776, and the next step, 871, is past 855. W and H must
// be set beforehand, since Drawn is taken from them.
void ProfilePage::AddIcon(ProfileIcon icon) {
  icon.X = next_x_;
  icon.Y = next_y_;
  icon.Drawn = icon.Home();
  Icons.push_back(std::move(icon));
  next_x_ += 95;
  if (next_x_ > 855) {
    next_x_ = 18;
    next_y_ += 120;
  }
}

void ProfilePage::ClearIcons() {
  Icons.clear();
  next_x_ = 16;
  next_y_ = 40;
}

ProfileMenuModel::ProfileMenuModel() {
  pages_.resize(kCategoryCount);
  for (int i = 0; i < kCategoryCount; ++i) {
    pages_[size_t(i)].Left = kTabWidth * i;
    pages_[size_t(i)].Caption = kCategoryNames[i];
  }
  pages_[size_t(current_)].Selected = true;
}

// `index` is not checked here, so callers must pass a valid one.
ProfileIcon ProfileMenuModel::MakeIcon(const ProfileCatalogue& catalogue, int index) const {
  const TFormat& f = catalogue.Profiles[size_t(index)];
  ProfileIcon icon;
  icon.Picture = f.Picture;
  icon.Name = f.Name;
  icon.Label = f.ShortName;
  icon.Profile = index;
  if (size_of_) {
    auto [w, h] = size_of_(f.Picture);
    icon.W = w;
    icon.H = h;
  }
  return icon;
}

void ProfileMenuModel::Build(const ProfileCatalogue& catalogue, const std::vector<int>& recent,
                             IconSizeOf size_of) {
  // Stored before the first icon is made, because MakeIcon asks it for the size.
  size_of_ = std::move(size_of);
  for (auto& page : pages_) page.ClearIcons();
  for (int i = catalogue.CatalogueHigh + 1; i < int(catalogue.Profiles.size()); ++i)
    pages_[0].AddIcon(MakeIcon(catalogue, i));
  RebuildRecentPage(catalogue, recent);
  for (int i = 0; i <= catalogue.CatalogueHigh && i < int(catalogue.Profiles.size()); ++i) {
    if (catalogue.Profiles[size_t(i)].Hidden) continue;
    int page = catalogue.Profiles[size_t(i)].categoryid;
    if (page >= 0 && page < kCategoryCount) pages_[size_t(page)].AddIcon(MakeIcon(catalogue, i));
  }
}

void ProfileMenuModel::RebuildRecentPage(const ProfileCatalogue& catalogue, const std::vector<int>& recent) {
  pages_[kRecentPage].ClearIcons();
  for (int index : recent)
    if (catalogue.Valid(index) && !catalogue.Profiles[size_t(index)].Hidden)
      pages_[kRecentPage].AddIcon(MakeIcon(catalogue, index));
  // The limit is that of the current page, whichever it is. During Build a current catalogue page
  // is still empty at this point, so its scroll goes back to 0.
  scroll_row_ = std::min(scroll_row_, MaxScrollRow());
}

void ProfileMenuModel::StartOpening() {
  int i = 0;
  for (auto& icon : pages_[size_t(current_)].Icons) {
    int centre = icon.X + icon.W / 2;
    icon.Drawn = {centre, icon.Y, centre, icon.Y + icon.H};
    icon.Opening = true;
    icon.Delay = -2 * i++;
  }
}

// With W = 80 each edge starts 40 from its place and moves 2 a tick, so the first icon is open
// after 20 ticks. The second, with Delay -2, waits two ticks and moves from the third on.
void ProfileMenuModel::Tick() {
  for (auto& icon : pages_[size_t(current_)].Icons) {
    if (icon.Opening && icon.Delay == 0) {
      if (icon.Drawn.Left > icon.X) icon.Drawn.Left -= 2;
      if (icon.Drawn.Right < icon.X + icon.W) icon.Drawn.Right += 2;
      if (icon.Drawn.Left <= icon.X) {
        // Sets both edges exactly: with W = 81 the right one is still 1 short when the left
        // arrives.
        icon.Drawn.Left = icon.X;
        icon.Drawn.Right = icon.X + icon.W;
        icon.Opening = false;
      }
    }
    if (!icon.Opening) {
      // Worked out from home on each tick, so the hover growth does not add up.
      MenuRect home = icon.Home();
      icon.Drawn =
          icon.Hovered ? MenuRect{home.Left - 5, home.Top - 5, home.Right + 5, home.Bottom + 5} : home;
    }
    if (icon.Delay < 0) ++icon.Delay;
  }
}

namespace {
bool StrictlyInside(const MenuRect& r, int x, int y) {
  return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
}
}  // namespace

bool ProfileMenuModel::MouseMove(int x, int y) {
  bool hand = MoreShown() && StrictlyInside(kMoreRect, x, y);
  bool tabs = InTabStrip(x, y);
  for (auto& page : pages_) page.Hovered = tabs && page.TabContains(x, y);
  // Leaving the icons for the tab strip also ends their hover.
  for (auto& icon : pages_[size_t(current_)].Icons) {
    icon.Hovered = !tabs && ShownContains(icon, x, y);
    hand = hand || icon.Hovered;
  }
  return tabs || hand;
}

void ProfileMenuModel::SelectPage(int page) {
  for (auto& p : pages_) p.Selected = false;
  pages_[size_t(page)].Selected = true;
  bool changed = page != current_;
  // Must change before StartOpening, which works on the current page.
  current_ = page;
  if (changed) {
    scroll_row_ = 0;
    StartOpening();
  }
}

ProfileMenuModel::Press ProfileMenuModel::MouseDown(int x, int y) {
  Press press;
  // A press on the border of two tabs, such as x = 130, hits neither, and still goes no further
  // than the strip.
  if (InTabStrip(x, y)) {
    for (int i = 0; i < kCategoryCount; ++i)
      if (pages_[size_t(i)].TabContains(x, y)) {
        SelectPage(i);
        press.What = Press::kTab;
      }
    return press;
  }
  if (MoreShown() && StrictlyInside(kMoreRect, x, y)) {
    // With four rows the last scroll row is 2, so repeated clicks from the top go to 1, 2, 1, 2.
    ScrollRows(MoreRowsBelow() ? 1 : -1);
    press.What = Press::kMore;
    return press;
  }
  for (const auto& icon : pages_[size_t(current_)].Icons)
    if (ShownContains(icon, x, y)) {
      press.What = Press::kIcon;
      press.Profile = icon.Profile;
      break;
    }
  return press;
}

std::string ProfileMenuModel::HoveredName() const {
  for (const auto& icon : Current().Icons)
    if (icon.Hovered) return icon.Name;
  return {};
}

int ProfileMenuModel::MaxScrollRow() const {
  const auto& icons = Current().Icons;
  if (icons.empty()) return 0;
  // Icons are added in order, so the last one is on the lowest row. Twenty icons reach Y = 280,
  // which makes three rows and one row to scroll.
  int rows = (icons.back().Y - 40) / kRowStep + 1;
  return std::max(0, rows - kShownRows);
}

bool ProfileMenuModel::ScrollRows(int delta) {
  int row = std::clamp(scroll_row_ + delta, 0, MaxScrollRow());
  if (row == scroll_row_) return false;
  scroll_row_ = row;
  // The icons move under a still pointer, so the old hover no longer holds; the next MouseMove
  // sets it again.
  for (auto& icon : pages_[size_t(current_)].Icons) icon.Hovered = false;
  return true;
}

bool ProfileMenuModel::IconShown(const ProfileIcon& icon) const {
  int row = (icon.Y - 40) / kRowStep;
  return row >= scroll_row_ && row < scroll_row_ + kShownRows;
}

bool ProfileMenuModel::ShownContains(const ProfileIcon& icon, int x, int y) const {
  // Turns the canvas y into a home y: scrolled by one row, y = 50 is tested as 170, inside the row
  // at 160.
  return IconShown(icon) && icon.Contains(x, y - RowOffset());
}

// Left plus width stays the same, so the panel grows leftwards from a fixed right edge. Width 120
// and left 10 give (130, 0), (80, 50), (30, 100); the final (10, 120) is left to the caller.
std::vector<std::pair<int, int>> SlideSteps(int width, int left) {
  std::vector<std::pair<int, int>> steps;
  for (int v = 0; v < width; v += 50) steps.emplace_back(left + width - v, v);
  return steps;
}

}  // namespace profiles
