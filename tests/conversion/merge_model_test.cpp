#include "conversion/merge_model.h"

#include <gtest/gtest.h>

#include <sstream>

using conversion::MergeModel;

namespace {

// Tiles a..f of 1 to 6 seconds.
MergeModel SixTiles() {
  MergeModel m;
  for (int i = 0; i < 6; ++i) m.AddTile(std::string(1, char('a' + i)), int64_t(i + 1) * 1000000);
  return m;
}

int TileOf(const MergeModel& m, const std::string& path) {
  for (int i = 0; i < int(m.Tiles.size()); ++i)
    if (m.Tiles[size_t(i)].Path == path) return i;
  return -1;
}

// Applies a script of blank-separated steps:
//   s:ac  select tiles a and c alone      g:1  select group 1 alone
//   M S R A P N   merge split remove add prev next
//   F     drag the selected members back to the grid
//   i:1:0 drag the selected tiles into group 1 before place 0
//   fg:0  forget group 0                  fp:b  forget path b
void Apply(MergeModel& m, const std::string& script) {
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    if (step.rfind("s:", 0) == 0) {
      std::vector<int> tiles;
      for (char c : step.substr(2)) tiles.push_back(TileOf(m, std::string(1, c)));
      m.SelectTiles(tiles);
    } else if (step.rfind("g:", 0) == 0) {
      m.SelectGroup(std::stoi(step.substr(2)));
    } else if (step.rfind("i:", 0) == 0) {
      m.InsertSelected(std::stoi(step.substr(2, 1)), std::stoi(step.substr(4)));
    } else if (step.rfind("fg:", 0) == 0) {
      m.ForgetGroup(std::stoi(step.substr(3)));
    } else if (step.rfind("fp:", 0) == 0) {
      m.ForgetPath(step.substr(3));
    } else if (step == "F") {
      m.FreeSelected();
    } else if (step == "M") {
      m.Merge();
    } else if (step == "S") {
      m.Split();
    } else if (step == "R") {
      m.Remove();
    } else if (step == "A") {
      m.Add();
    } else if (step == "P") {
      m.Prev();
    } else if (step == "N") {
      m.Next();
    } else {
      ADD_FAILURE() << "bad step " << step;
    }
  }
}

// "free=ad 0=bc/5s 1=e/5s": free tiles in tile order, then each group's
// members in order with its duration; checks count and positions agree.
std::string Describe(const MergeModel& m) {
  std::string s = "free=";
  for (int i : m.FreeTiles()) s += m.Tiles[size_t(i)].Path;
  for (int g = 0; g < int(m.Groups.size()); ++g) {
    std::vector<int> members = m.Members(g);
    s += " " + std::to_string(g) + "=";
    int p = 0;
    for (int i : members) {
      s += m.Tiles[size_t(i)].Path;
      EXPECT_EQ(m.Tiles[size_t(i)].Position, p++) << "positions of group " << g;
    }
    EXPECT_EQ(m.Groups[size_t(g)].Count, int(members.size()));
    s += "/" + std::to_string(m.Groups[size_t(g)].Duration / 1000000) + "s";
  }
  return s;
}

// Enabled states of split, remove, add, prev and next as "SRAPN", "-" for off.
std::string Enabled(const MergeModel& m) {
  std::string s;
  s += m.CanSplit() ? 'S' : '-';
  s += m.CanRemove() ? 'R' : '-';
  s += m.CanAdd() ? 'A' : '-';
  s += m.CanPrev() ? 'P' : '-';
  s += m.CanNext() ? 'N' : '-';
  return s;
}

struct Case {
  const char* script;
  const char* groups;
  const char* enabled;
};

class MergeModelRules : public ::testing::TestWithParam<Case> {};

TEST_P(MergeModelRules, GroupsAndButtonsFollowTheScript) {
  MergeModel m = SixTiles();
  Apply(m, GetParam().script);
  EXPECT_EQ(Describe(m), GetParam().groups) << GetParam().script;
  EXPECT_EQ(Enabled(m), GetParam().enabled) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Table, MergeModelRules,
                         ::testing::Values(
                             // Nothing selected: only merge (always on) would act.
                             Case{"", "free=abcdef", "-----"},
                             // Merge takes the selected free tiles in tile order, whatever the clicks' order.
                             Case{"s:dba M", "free=cef 0=abd/7s", "SR---"},
                             // Merge with nothing selected makes an empty group.
                             Case{"M", "free=abcdef 0=/0s", "S----"},
                             // A free tile selected with a group: add is on.
                             Case{"s:ab M s:c", "free=cdef 0=ab/3s", "S-A--"},
                             Case{"s:ab M s:ce A", "free=df 0=abce/11s", "SR-P-"},
                             // Remove frees the selected members and renumbers the rest.
                             Case{"s:abcd M s:b R", "free=bef 0=acd/8s", "S-A--"},
                             // Split frees the group; higher groups move down a number.
                             Case{"s:ab M s:cd M s:ef M g:0 S", "free=ab 0=cd/7s 1=ef/11s", "-----"},
                             Case{"s:ab M s:cd M s:ef M g:1 S", "free=cd 0=ab/3s 1=ef/11s", "-----"},
                             // Prev and next: off for the first / last member, blocks move together.
                             Case{"s:abcd M s:a", "free=ef 0=abcd/10s", "SR--N"},
                             Case{"s:abcd M s:d", "free=ef 0=abcd/10s", "SR-P-"},
                             Case{"s:abcd M s:cd P", "free=ef 0=acdb/10s", "SR-PN"},
                             Case{"s:abcd M s:ab N", "free=ef 0=cabd/10s", "SR-PN"},
                             Case{"s:abcd M s:bd P", "free=ef 0=badc/10s", "SR--N"},
                             Case{"s:abcd M s:ac N", "free=ef 0=badc/10s", "SR-P-"},
                             // Dragging: free tiles into a group at a place, members within it.
                             Case{"s:ab M s:ef i:0:1", "free=cd 0=aefb/14s", "SR-PN"},
                             Case{"s:abc M s:c i:0:0", "free=def 0=cab/6s", "SR--N"},
                             Case{"s:ab M s:cd M s:c i:0:2", "free=ef 0=abc/6s 1=d/4s", "S----"},
                             // Forgetting: a group dissolves as Split; a path leaves its group's others.
                             Case{"s:ab M s:cd M fg:0", "free=abef 0=cd/7s", "SR---"},
                             Case{"s:abc M fp:b", "free=def 0=ac/4s", "SR---"},
                             Case{"fp:a fp:z", "free=bcdef", "-----"},
                             // Members dragged back to the grid become free, from any group.
                             Case{"s:abc M s:de M s:bd F", "free=bdf 0=ac/4s 1=e/5s", "S-A--"}));

TEST(MergeModel, ConfirmTakesGroupsOfTwoOrMoreInOrder) {
  MergeModel m = SixTiles();
  Apply(m, "s:a M s:fc M s:bde M s:bd i:2:0");
  std::vector<conversion::ConfirmedGroup> groups = m.GroupsToMerge();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Number, 1);
  EXPECT_EQ(groups[0].Paths, (std::vector<std::string>{"c", "f"}));
  EXPECT_EQ(groups[1].Number, 2);
  EXPECT_EQ(groups[1].Paths, (std::vector<std::string>{"b", "d", "e"}));
  EXPECT_TRUE(m.HasSmallGroup());
  EXPECT_TRUE(m.Changed);
}

TEST(MergeModel, ScrollRulesFollowTheLayout) {
  MergeModel m;
  for (int i = 0; i < 50; ++i) m.AddTile("t" + std::to_string(i), 1);
  // 50 free tiles: 6 rows, the last of five tiles, three shown: three steps down.
  EXPECT_FALSE(m.CanGridUp());
  for (int i = 0; i < 4; ++i) m.ScrollGrid(1);
  EXPECT_EQ(m.GridScroll, 3);
  EXPECT_TRUE(m.CanGridUp());
  for (int g = 0; g < 4; ++g) m.Merge();
  EXPECT_TRUE(m.CanGroupsDown());
  m.ScrollGroups(1);
  EXPECT_FALSE(m.CanGroupsDown());
  EXPECT_TRUE(m.CanGroupsUp());
  // Eight members reach x = 136 + 7 * 92 = 780: one place to scroll.
  std::vector<int> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(i);
  m.SelectTiles(eight);
  m.Merge();
  EXPECT_TRUE(m.CanMembersLeft());
  EXPECT_FALSE(m.CanMembersRight());
  m.ScrollMembers(1);
  m.ScrollMembers(1);
  EXPECT_EQ(m.Groups.back().FirstVisible, 1);
  EXPECT_TRUE(m.CanMembersRight());
  m.ResetScroll();
  EXPECT_EQ(m.GridScroll + m.GroupScroll + m.Groups.back().FirstVisible, 0);
}

TEST(MergeModel, ClickSelectsAloneAndExtendToggles) {
  MergeModel m = SixTiles();
  m.ClickTile(1, false);
  m.ClickTile(3, true);
  m.ClickTile(1, true);
  m.ClickTile(4, true);
  std::string selected;
  for (const auto& t : m.Tiles) selected += t.Selected ? t.Path : "";
  EXPECT_EQ(selected, "de");
  m.ClickTile(0, false);
  selected.clear();
  for (const auto& t : m.Tiles) selected += t.Selected ? t.Path : "";
  EXPECT_EQ(selected, "a");
}

}  // namespace
