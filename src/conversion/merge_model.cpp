/*
 * Holds the merge window's tiles and the groups they are joined in, with selection, order and
 * scrolling. A tile points to its group by index, or has a negative group while free, and its
 * Position gives its place there. Each group caches the count and total duration of its tiles, so
 * edits that change membership must end in Recount, directly or through Renumber. Deleting a group
 * shifts the indices of those after it. GroupsToMerge finally turns the groups into ordered path
 * lists.
 */
#include "conversion/merge_model.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace conversion {

bool MergeModel::HasTile(const std::string& path) const {
  return std::any_of(Tiles.begin(), Tiles.end(), [&](const MergeTile& t) { return t.Path == path; });
}

void MergeModel::AddTile(const std::string& path, int64_t duration) {
  MergeTile t;
  t.Path = path;
  t.Duration = duration;
  Tiles.push_back(t);
}

// Returns the first selected group or -1; SelectGroup leaves at most one selected.
int MergeModel::SelectedGroup() const {
  for (int g = 0; g < int(Groups.size()); ++g)
    if (Groups[size_t(g)].Selected) return g;
  return -1;
}

std::vector<int> MergeModel::FreeTiles() const {
  std::vector<int> out;
  for (int i = 0; i < int(Tiles.size()); ++i)
    if (Tiles[size_t(i)].Group < 0) out.push_back(i);
  return out;
}

// Collects tiles in tile order, then sorts by Position; the stable sort keeps tile order between
// equal positions.
std::vector<int> MergeModel::Members(int g) const {
  std::vector<int> out;
  for (int i = 0; i < int(Tiles.size()); ++i)
    if (Tiles[size_t(i)].Group == g) out.push_back(i);
  std::stable_sort(out.begin(), out.end(),
                   [&](int a, int b) { return Tiles[size_t(a)].Position < Tiles[size_t(b)].Position; });
  return out;
}

void MergeModel::ClickTile(int tile, bool extend, bool range) {
  if (tile < 0 || tile >= int(Tiles.size())) return;
  // A range needs an anchor in the same group as the clicked tile, or both free. Otherwise the
  // click below toggles the tile and makes it the new anchor. The bounds test covers an anchor
  // left past the end after ForgetPath shortened the list.
  if (range && anchor_ >= 0 && anchor_ < int(Tiles.size()) &&
      Tiles[size_t(anchor_)].Group == Tiles[size_t(tile)].Group) {
    const int g = Tiles[size_t(tile)].Group;
    const std::vector<int> order = g < 0 ? FreeTiles() : Members(g);
    const auto a = std::find(order.begin(), order.end(), anchor_);
    const auto b = std::find(order.begin(), order.end(), tile);
    if (!extend)
      for (MergeTile& t : Tiles) t.Selected = false;
    // Runs in either direction: with free tiles 0, 2, 5, 7, anchor 5 and a click on 0, tiles 0, 2
    // and 5 are selected. The anchor stays, so the next range starts from 5 again.
    for (auto it = std::min(a, b); it <= std::max(a, b) && it != order.end(); ++it)
      Tiles[size_t(*it)].Selected = true;
    return;
  }
  anchor_ = tile;
  if (extend || range) {
    Tiles[size_t(tile)].Selected = !Tiles[size_t(tile)].Selected;
    return;
  }
  for (MergeTile& t : Tiles) t.Selected = false;
  Tiles[size_t(tile)].Selected = true;
}

void MergeModel::SelectAllFree() {
  // Grouped tiles are deselected by the same assignment.
  for (MergeTile& t : Tiles) t.Selected = t.Group < 0;
}

void MergeModel::SelectGroup(int g) {
  // An index outside the list, such as -1, leaves no group selected.
  for (int k = 0; k < int(Groups.size()); ++k) Groups[size_t(k)].Selected = k == g;
}

void MergeModel::ClearTileSelection() {
  for (MergeTile& t : Tiles) t.Selected = false;
}

void MergeModel::SelectTiles(const std::vector<int>& tiles) {
  ClearTileSelection();
  for (int i : tiles)
    if (i >= 0 && i < int(Tiles.size())) Tiles[size_t(i)].Selected = true;
}

// Closes gaps after tiles have left: positions 0, 2, 3 become 0, 1, 2. Members returns a copy
// already sorted, so rewriting positions in the loop doesn't disturb it.
void MergeModel::Renumber(int g) {
  int p = 0;
  for (int i : Members(g)) Tiles[size_t(i)].Position = p++;
  Recount(g);
}

void MergeModel::Recount(int g) {
  if (g < 0 || g >= int(Groups.size())) return;
  MergeGroupInfo& info = Groups[size_t(g)];
  info.Count = 0;
  info.Duration = 0;
  for (const MergeTile& t : Tiles)
    if (t.Group == g) ++info.Count, info.Duration += t.Duration;
  // Keeps the scroll position on an existing member: with 3 left, a FirstVisible of 4 becomes 2.
  // The inner max gives an empty group the range 0 to 0, as clamp needs an upper bound not below
  // the lower.
  info.FirstVisible = std::clamp(info.FirstVisible, 0, std::max(0, info.Count - 1));
}

void MergeModel::Merge() {
  const int g = int(Groups.size());
  // The group is added before tiles are looked at, so with no free tile selected an empty group
  // results.
  Groups.push_back(MergeGroupInfo());
  SelectGroup(g);
  int p = 0;
  for (int i : FreeTiles()) {
    MergeTile& t = Tiles[size_t(i)];
    if (!t.Selected) continue;
    t.Group = g;
    t.Position = p++;
  }
  Recount(g);
  Changed = true;
}

// Needs a valid index; both callers check it. Tiles of later groups move down by one to match the
// erase: deleting group 1 of three turns group 2's tiles into group 1. Changed is left to the
// caller.
void MergeModel::DeleteGroup(int g) {
  for (MergeTile& t : Tiles) {
    if (t.Group == g)
      t.Group = t.Position = -1;
    else if (t.Group > g)
      --t.Group;
  }
  Groups.erase(Groups.begin() + g);
  GroupScroll = std::clamp(GroupScroll, 0, std::max(0, int(Groups.size()) - kVisibleGroups));
}

bool MergeModel::Split() {
  const int g = SelectedGroup();
  if (g < 0) return false;
  DeleteGroup(g);
  Changed = true;
  return true;
}

bool MergeModel::CanRemove() const {
  const int g = SelectedGroup();
  if (g < 0) return false;  // Members(-1) would be the free tiles
  for (int i : Members(g))
    if (Tiles[size_t(i)].Selected) return true;
  return false;
}

bool MergeModel::Remove() {
  if (!CanRemove()) return false;
  const int g = SelectedGroup();
  // Removed tiles stay selected, so Add can put them back at the end. The group itself remains,
  // even when empty.
  for (MergeTile& t : Tiles)
    if (t.Group == g && t.Selected) t.Group = t.Position = -1;
  Renumber(g);
  Changed = true;
  return true;
}

bool MergeModel::CanAdd() const {
  if (SelectedGroup() < 0) return false;
  return std::any_of(Tiles.begin(), Tiles.end(),
                     [](const MergeTile& t) { return t.Selected && t.Group < 0; });
}

bool MergeModel::Add() {
  if (!CanAdd()) return false;
  const int g = SelectedGroup();
  // Positions run from 0 to Count - 1, so Count is the next free place; a stale Count would give
  // duplicate or missing positions.
  int p = Groups[size_t(g)].Count;
  for (int i : FreeTiles()) {
    MergeTile& t = Tiles[size_t(i)];
    if (!t.Selected) continue;
    t.Group = g;
    t.Position = p++;
  }
  Recount(g);
  Changed = true;
  return true;
}

// Selected members exist and none of them is at the end they move to.
bool MergeModel::CanMove(bool toward_first) const {
  if (SelectedGroup() < 0) return false;
  const std::vector<int> m = Members(SelectedGroup());
  bool any = false;
  for (size_t k = 0; k < m.size(); ++k) {
    if (!Tiles[size_t(m[k])].Selected) continue;
    // One selected member already at the end blocks the move for the whole selection.
    if (k == (toward_first ? 0 : m.size() - 1)) return false;
    any = true;
  }
  return any;
}

bool MergeModel::Prev() {
  if (!CanPrev()) return false;
  std::vector<int> m = Members(SelectedGroup());
  // Going upward carries a selected block along together: in a, B, C with B and C selected, a
  // swaps with B, then with C, giving B, C, a. The opposite direction would stop at B, a, C.
  for (size_t k = 1; k < m.size(); ++k)
    if (Tiles[size_t(m[k])].Selected && !Tiles[size_t(m[k - 1])].Selected) std::swap(m[k], m[k - 1]);
  for (size_t k = 0; k < m.size(); ++k) Tiles[size_t(m[k])].Position = int(k);
  Changed = true;
  return true;
}

bool MergeModel::Next() {
  if (!CanNext()) return false;
  std::vector<int> m = Members(SelectedGroup());
  // Runs from the end for the same reason as Prev runs from the start. The group must have a
  // member, since size() - 1 would wrap on an empty one.
  for (size_t k = m.size() - 1; k > 0; --k)
    if (Tiles[size_t(m[k - 1])].Selected && !Tiles[size_t(m[k])].Selected) std::swap(m[k], m[k - 1]);
  for (size_t k = 0; k < m.size(); ++k) Tiles[size_t(m[k])].Position = int(k);
  Changed = true;
  return true;
}

// Moves the selected tiles, free or from whichever group, into group g. `at` counts places as they
// were before the move, selected members included. In a, b, c, d with b selected and `at` 3, a and
// c lie before it, so b goes in after two staying tiles: a, c, b, d.
bool MergeModel::InsertSelected(int g, int at) {
  if (g < 0 || g >= int(Groups.size())) return false;
  std::vector<int> moving;
  for (int i = 0; i < int(Tiles.size()); ++i)
    if (Tiles[size_t(i)].Selected) moving.push_back(i);
  if (moving.empty()) return false;
  // Dragged tiles keep the order they had: grouped ones by group and place,
  // then the free ones in tile order.
  auto key = [&](int i) {
    const MergeTile& t = Tiles[size_t(i)];
    return std::make_tuple(t.Group < 0 ? INT_MAX : t.Group, t.Position, i);
  };
  std::sort(moving.begin(), moving.end(), [&](int a, int b) { return key(a) < key(b); });
  std::vector<int> staying;
  int insert = 0;
  for (int i : Members(g)) {
    if (Tiles[size_t(i)].Selected) continue;
    if (Tiles[size_t(i)].Position < at) ++insert;
    staying.push_back(i);
  }
  std::vector<int> left;  // groups the moving tiles come from
  // The source groups must be noted before the loop below overwrites Group. A group may be listed
  // twice; renumbering it again changes nothing.
  for (int i : moving)
    if (Tiles[size_t(i)].Group >= 0 && Tiles[size_t(i)].Group != g) left.push_back(Tiles[size_t(i)].Group);
  staying.insert(staying.begin() + insert, moving.begin(), moving.end());
  for (size_t k = 0; k < staying.size(); ++k) {
    Tiles[size_t(staying[k])].Group = g;
    Tiles[size_t(staying[k])].Position = int(k);
  }
  for (int other : left) Renumber(other);
  // The positions in g were just written without gaps, so only its totals need refreshing.
  Recount(g);
  Changed = true;
  return true;
}

bool MergeModel::CanGridDown() const {
  // Whole rows, the last one partly filled too, so no free tile is out of reach.
  const int rows = (int(FreeTiles().size()) + kTilesPerRow - 1) / kTilesPerRow;
  return GridScroll < rows - kVisibleRows;
}

bool MergeModel::CanMembersLeft() const {
  const int g = SelectedGroup();
  if (g < 0) return false;
  const MergeGroupInfo& info = Groups[size_t(g)];
  // True while the last member's place, counted in steps from the first visible one, still reaches
  // the right limit.
  return info.Count > 0 &&
         kMemberLeft + (info.Count - 1 - info.FirstVisible) * kMemberStep >= kMemberRightLimit;
}

bool MergeModel::CanMembersRight() const {
  const int g = SelectedGroup();
  return g >= 0 && Groups[size_t(g)].FirstVisible > 0;
}

void MergeModel::ScrollGrid(int rows) {
  // Only the sign of `rows` counts: 3 moves one row, like 1.
  if ((rows < 0 && CanGridUp()) || (rows > 0 && CanGridDown())) GridScroll += rows < 0 ? -1 : 1;
}

void MergeModel::ScrollGroups(int rows) {
  if ((rows < 0 && CanGroupsUp()) || (rows > 0 && CanGroupsDown())) GroupScroll += rows < 0 ? -1 : 1;
}

void MergeModel::ScrollMembers(int places) {
  const int g = SelectedGroup();
  if (g < 0) return;
  // A positive value advances the first visible member by one, whatever its size.
  if (places > 0 && CanMembersLeft()) ++Groups[size_t(g)].FirstVisible;
  if (places < 0 && CanMembersRight()) --Groups[size_t(g)].FirstVisible;
}

void MergeModel::ResetScroll() {
  GridScroll = GroupScroll = 0;
  for (MergeGroupInfo& info : Groups) info.FirstVisible = 0;
}

bool MergeModel::FreeSelected() {
  std::vector<int> groups;
  for (MergeTile& t : Tiles)
    if (t.Selected && t.Group >= 0) groups.push_back(t.Group), t.Group = t.Position = -1;
  for (int g : groups) Renumber(g);
  if (!groups.empty()) Changed = true;
  return !groups.empty();
}

// Unlike Split it leaves Changed alone. Later groups move down, so a caller forgetting several by
// number must go from the highest to the lowest.
void MergeModel::ForgetGroup(int g) {
  if (g >= 0 && g < int(Groups.size())) DeleteGroup(g);
}

void MergeModel::ForgetPath(const std::string& path) {
  for (size_t i = 0; i < Tiles.size(); ++i) {
    if (Tiles[i].Path != path) continue;
    // The group is read before the erase, after which index i means another tile. Tile indices
    // above i drop by one, so lists of indices taken earlier no longer fit.
    const int g = Tiles[i].Group;
    Tiles.erase(Tiles.begin() + long(i));
    if (g >= 0) Renumber(g);
    return;
  }
}

std::vector<ConfirmedGroup> MergeModel::GroupsToMerge() const {
  std::vector<ConfirmedGroup> out;
  for (int g = 0; g < int(Groups.size()); ++g) {
    std::vector<int> m = Members(g);
    if (m.size() < 2) continue;
    ConfirmedGroup c;
    // Number is the index in Groups, not a running count: groups of 3, 1 and 2 tiles give Numbers
    // 0 and 2.
    c.Number = g;
    for (int i : m) c.Paths.push_back(Tiles[size_t(i)].Path);
    out.push_back(std::move(c));
  }
  return out;
}

// Uses the same limit of two as GroupsToMerge, so true means at least one group would be left out
// there. Empty groups count as small; with no groups the answer is false.
bool MergeModel::HasSmallGroup() const {
  for (int g = 0; g < int(Groups.size()); ++g)
    if (Members(g).size() < 2) return true;
  return false;
}

}  // namespace conversion
