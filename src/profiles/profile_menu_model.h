#pragma once
// The profile menu as plain data: fourteen category tabs, the profile icons
// of each page with their layout, the opening animation and hover growth,
// and what the mouse hits. The menu widget paints this model and forwards
// its mouse events and timer ticks to it. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "profiles/profile_catalogue.h"

namespace profiles {

inline constexpr int kMenuCanvasWidth = 910;
inline constexpr int kMenuCanvasHeight = 296;
inline constexpr int kTabWidth = 65;
inline constexpr int kTabHeight = 30;
inline constexpr int kStartPage = 2;  // "Video"
inline constexpr int kRecentPage = 1;
inline constexpr int kIconWidth = 80;  // the size of an icon without a picture
inline constexpr int kIconHeight = 100;

struct MenuRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const MenuRect&) const = default;
};

struct ProfileIcon {
  std::string Picture;  // the icon's bitmap name
  std::string Name;     // the profile's Name, shown while hovered
  std::string Label;    // the profile's ShortName, written under its picture
  int Profile = 0;      // index in the catalogue
  int X = 0, Y = 0;     // home position (top-left)
  int W = kIconWidth, H = kIconHeight;
  MenuRect Drawn;  // where the bitmap is drawn now
  bool Opening = false;
  int Delay = 0;  // ticks to wait (negative) before opening
  bool Hovered = false;

  // Strictly inside the home rectangle.
  bool Contains(int x, int y) const { return X < x && x < X + W && Y < y && y < Y + H; }
  MenuRect Home() const { return {X, Y, X + W, Y + H}; }
};

struct ProfilePage {
  int Left = 0, Top = 0, Width = kTabWidth, Height = kTabHeight;
  bool Selected = false;
  bool Hovered = false;
  std::string Caption;
  std::vector<ProfileIcon> Icons;

  bool TabContains(int x, int y) const { return Left < x && x < Left + Width && Top < y && y < Top + Height; }
  // Adds an icon at the next place of the layout: from (16, 40), 95 apart,
  // a new row 120 lower at x = 18 once x passes 855.
  void AddIcon(ProfileIcon icon);
  void ClearIcons();

 private:
  int next_x_ = 16, next_y_ = 40;
};

// The size of an icon's bitmap by picture name.
using IconSizeOf = std::function<std::pair<int, int>(const std::string& picture)>;

class ProfileMenuModel {
 public:
  ProfileMenuModel();

  // Builds every page: page 0 the user profiles, page 1 the recent list
  // (newest first), then each page its catalogue entries by category.
  // `size_of` gives each icon's bitmap size (the default size without it).
  void Build(const ProfileCatalogue& catalogue, const std::vector<int>& recent, IconSizeOf size_of = {});
  // Page 1 again from the recent list; entries that are no valid profile
  // index are left out.
  void RebuildRecentPage(const ProfileCatalogue& catalogue, const std::vector<int>& recent);

  int CurrentPage() const { return current_; }
  const std::vector<ProfilePage>& Pages() const { return pages_; }
  const ProfilePage& Current() const { return pages_[size_t(current_)]; }

  // Restarts the opening animation of the current page: each icon a zero
  // wide rectangle at its centre, waiting 2 ticks more than the one before.
  void StartOpening();
  // One tick of the animation timer.
  void Tick();

  // Mouse move: returns true when the cursor should be the hand.
  bool MouseMove(int x, int y);

  struct Press {
    enum Kind { kNothing, kTab, kIcon, kMore } What = kNothing;
    int Profile = -1;  // the chosen profile for kIcon
  };
  // Mouse down: a tab becomes the current page (restarting the animation
  // only when the page changes); an icon is chosen; "More" scrolls a row.
  Press MouseDown(int x, int y);

  // The Name of the hovered icon of the current page, empty for none.
  std::string HoveredName() const;

  // Two rows of icons fit on the canvas; a page with more rows scrolls by
  // whole rows (the wheel). RowOffset is the vertical shift of the current
  // page's icons, 0 or negative; only icons whose shifted row lies in the
  // icon area are drawn and hit.
  bool ScrollRows(int delta);
  int RowOffset() const { return -kRowStep * scroll_row_; }
  bool MoreRowsBelow() const { return scroll_row_ < MaxScrollRow(); }
  // "More" under the icons, shown while rows lie outside the icon area: it
  // points down while rows lie below, else up, and a click scrolls one row
  // that way.
  bool MoreShown() const { return scroll_row_ > 0 || MoreRowsBelow(); }
  static constexpr MenuRect kMoreRect{kMenuCanvasWidth - 110, 278, kMenuCanvasWidth - 10, 296};
  bool IconShown(const ProfileIcon& icon) const;

  static constexpr int kRowStep = 120;
  static constexpr int kShownRows = 2;

 private:
  static bool InTabStrip(int x, int y) { return 0 < x && x < kMenuCanvasWidth && 0 < y && y < kTabHeight; }
  ProfileIcon MakeIcon(const ProfileCatalogue& catalogue, int index) const;
  void SelectPage(int page);
  int MaxScrollRow() const;
  bool ShownContains(const ProfileIcon& icon, int x, int y) const;

  std::vector<ProfilePage> pages_;
  int current_ = kStartPage;
  int scroll_row_ = 0;  // of the current page
  IconSizeOf size_of_;
};

// The slide-in of a panel `width` wide whose final left edge is `left`: the
// (left, width) of each 10 ms step, before the panel takes its full size.
std::vector<std::pair<int, int>> SlideSteps(int width, int left);

}  // namespace profiles
