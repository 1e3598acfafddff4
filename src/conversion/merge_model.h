#pragma once
// The merge dialog's model: one tile per eligible source, grouped into
// numbered merge groups ("Merge Item 1", ...) with an order inside each
// group. Pure data and rules, no window: the dialog paints it and turns
// clicks and drags into these calls. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace conversion {

struct MergeTile {
  std::string Path;      // the source item's SourcePath
  int64_t Duration = 0;  // microseconds
  int Group = -1;        // -1: free
  int Position = -1;     // 0-based place in its group, -1 when free
  bool Selected = false;
};

struct MergeGroupInfo {
  int64_t Duration = 0;  // sum of its members'
  int Count = 0;
  int FirstVisible = 0;  // horizontal scroll of its row, in members
  bool Selected = false;
};

// One group to confirm: its number and its members' paths in group order.
struct ConfirmedGroup {
  int Number = 0;
  std::vector<std::string> Paths;
};

class MergeModel {
 public:
  // Layout of the dialog's paint box that the scroll rules depend on.
  static constexpr int kTilesPerRow = 9;
  static constexpr int kVisibleRows = 3;  // rows of free tiles shown
  static constexpr int kVisibleGroups = 3;
  static constexpr int kMemberLeft = 136;
  static constexpr int kMemberStep = 92;
  static constexpr int kMemberRightLimit = 780;

  std::vector<MergeTile> Tiles;
  std::vector<MergeGroupInfo> Groups;  // index = group number
  int GridScroll = 0;                  // first visible row of free tiles
  int GroupScroll = 0;                 // first visible group row
  bool Changed = false;

  static std::string GroupName(int g) { return "Merge Item " + std::to_string(g + 1); }

  bool HasTile(const std::string& path) const;
  // A new free tile at the end of the tile order.
  void AddTile(const std::string& path, int64_t duration);
  int SelectedGroup() const;              // -1 when none
  std::vector<int> FreeTiles() const;     // tile indices, tile order
  std::vector<int> Members(int g) const;  // tile indices, position order

  // Selection. A plain click selects one tile alone; `extend` (Ctrl)
  // toggles it into the selection; `range` (Shift) selects the tiles from
  // the last clicked one to this one, in the order of the grid or of their
  // group. Selecting a group selects it alone.
  void ClickTile(int tile, bool extend, bool range = false);
  // Ctrl+A: every free tile.
  void SelectAllFree();
  void SelectGroup(int g);
  void ClearTileSelection();
  void SelectTiles(const std::vector<int>& tiles);

  // The buttons; each returns false (and changes nothing) when disabled.
  void Merge();
  bool Split();
  bool Remove();
  bool Add();
  bool Prev();
  bool Next();
  bool CanSplit() const { return SelectedGroup() >= 0; }
  bool CanRemove() const;
  bool CanAdd() const;
  bool CanPrev() const { return CanMove(true); }
  bool CanNext() const { return CanMove(false); }

  // Dragging the selected tiles into group g before member place `at`
  // (clamped to the group's size). Members already in g move within it.
  bool InsertSelected(int g, int at);
  // Dragging selected members back to the grid: they become free.
  bool FreeSelected();

  // Scrolling: the grid by rows, the group rows, the selected group's members.
  bool CanGridUp() const { return GridScroll > 0; }
  bool CanGridDown() const;
  bool CanGroupsUp() const { return GroupScroll > 0; }
  bool CanGroupsDown() const { return int(Groups.size()) - GroupScroll > kVisibleGroups; }
  bool CanMembersLeft() const;   // the last member lies at x >= 780
  bool CanMembersRight() const;  // the first member lies left of x 136
  void ScrollGrid(int rows);
  void ScrollGroups(int rows);
  void ScrollMembers(int places);
  void ResetScroll();

  // A removed merged item: its group dissolves (as Split).
  void ForgetGroup(int g);
  // A removed source: its tile goes; its group keeps the other members.
  void ForgetPath(const std::string& path);
  void Clear() { *this = MergeModel(); }

  // Groups of two or more members, in group order.
  std::vector<ConfirmedGroup> GroupsToMerge() const;
  // Some group has fewer than two members.
  bool HasSmallGroup() const;

 private:
  bool CanMove(bool toward_first) const;
  int anchor_ = -1;  // the tile a Shift-click's range starts from
  void DeleteGroup(int g);
  void Renumber(int g);
  void Recount(int g);
};

}  // namespace conversion
