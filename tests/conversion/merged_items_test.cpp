/*
 * Checks how confirmed merge groups turn list items into merged items and back. A merged item
 * takes its sources out of the list and holds them in MergeSources, in group order. The first
 * tests call ApplyMergeGroups directly; the later ones go through a session, where Open loads the
 * model from the list, the test edits that model, and Confirm writes the outcome back to the list.
 * Session and list must stay in step, so removing a merged item means updating both.
 */
#include "conversion/merged_items.h"

#include <gtest/gtest.h>

#include "conversion/merge_session.h"

namespace {

// The catalogue has one profile, made current. A size of -1 by -1 makes the merge work out a
// common size from the sources, while a positive size is used as it stands.
profiles::ProfileCatalogue Catalogue(int width, int height) {
  profiles::ProfileCatalogue c;
  profiles::TFormat f;
  f.Name = "MP4 Video";
  f.ShortName = "MP4";
  f.Ext = ".mp4";
  f.Width = width;
  f.Height = height;
  c.Profiles.push_back(f);
  c.CurrentProfile = 0;
  return c;
}

tasks::TDVDItem& Source(tasks::TaskList& list, const std::string& path, int w, int h,
                        const std::string& size) {
  auto item = std::make_unique<tasks::TDVDItem>();
  item->SourcePath = path;
  item->Checked = true;
  item->SourceWidth = w;
  item->SourceHeight = h;
  // Durations are in microseconds: three of these 2-second sources add up to 6000000, shown as
  // 00:00:06.
  item->Duration = 2000000;
  item->SourceSizeText = size;
  item->OutputSizeText = size;
  return list.Append(std::move(item));
}

// Writes the list as one string, with a merged item's sources in brackets: "a,Merge Item 1[bd]" is
// a plain item followed by a merged one made of b and d.
std::string Paths(const tasks::TaskList& list) {
  std::string s;
  for (const auto& i : list.items()) {
    s += (s.empty() ? "" : ",") + i->SourcePath;
    if (i->Merged) {
      s += "[";
      for (const auto& m : i->MergeSources) s += m->SourcePath;
      s += "]";
    }
  }
  return s;
}

TEST(MergedItems, KeepSizeProfileGivesTheCommonSizeAndTheTableFields) {
  tasks::TaskList list;
  Source(list, "a", 640, 480, "300 KB");
  Source(list, "b", 720, 576, "1 MB");
  Source(list, "c", 1280, 720, "1.5 GB");
  QImage icon(10, 10, QImage::Format_RGB32);
  auto cat = Catalogue(-1, -1);
  // The group's order differs from the list's on purpose, so the result "[cab]" shows that the
  // group's order wins.
  ASSERT_EQ(conversion::ApplyMergeGroups(list, {{0, {"c", "a", "b"}}}, cat, icon), 1);
  ASSERT_EQ(list.count(), 1);
  const tasks::TDVDItem& m = list[0];
  EXPECT_TRUE(m.Merged);
  // Heights 480..720 meet at 600; 1280 scaled by 600/720 is 1066.67 -> 1067 -> even 1066.
  EXPECT_EQ(m.OutWidth, 1066);
  EXPECT_EQ(m.OutHeight, 600);
  EXPECT_EQ(m.SourcePath, "Merge Item 1");
  EXPECT_EQ(m.OutputName, "Merge Item 1");
  EXPECT_EQ(m.Duration, 6000000);
  EXPECT_EQ(m.TrimEnd, 6000000);
  EXPECT_EQ(m.ProgressTotal, 6000000);
  EXPECT_EQ(m.DurationText, "00:00:06");
  EXPECT_EQ(m.SourceExt, "Various");
  EXPECT_EQ(m.SourceWidth, -1);
  EXPECT_EQ(m.FrameHeight, -1);
  EXPECT_EQ(m.AudioTracks, std::vector<std::string>{"Default"});
  EXPECT_TRUE(m.Highlighted && m.Checked && !m.Done);
  EXPECT_EQ(m.OutputExt, ".mp4");
  // 0.29 + 1 + 1536 MB is at least 1024 MB: shown in GB with one decimal.
  EXPECT_EQ(m.SourceSizeText, "1.5 GB");
  EXPECT_EQ(Paths(list), "Merge Item 1[cab]");
  for (const auto& s : m.MergeSources) EXPECT_EQ(s->MergeGroup, 0);
  EXPECT_EQ(list.CurrentTask, 0);
}

TEST(MergedItems, AFixedProfileSizeIsKept) {
  tasks::TaskList list;
  Source(list, "a", 640, 480, "1 MB");
  Source(list, "b", 320, 240, "1 MB");
  auto cat = Catalogue(480, 320);
  conversion::ApplyMergeGroups(list, {{0, {"a", "b"}}}, cat, QImage());
  EXPECT_EQ(list[0].OutWidth, 480);
  EXPECT_EQ(list[0].OutHeight, 320);
  // The sum stays below 1024 MB, so the unit remains MB.
  EXPECT_EQ(list[0].SourceSizeText, "2 MB");
}

TEST(MergedItems, ConfirmingAgainUndoesEarlierMergesFirst) {
  tasks::TaskList list;
  for (const char* p : {"a", "b", "c", "d"}) Source(list, p, 320, 240, "1 MB");
  auto cat = Catalogue(-1, -1);
  conversion::MergeSession session;
  session.Open(list);
  conversion::MergeModel& m = session.Model();
  m.SelectTiles({0, 2});
  m.Merge();
  m.SelectTiles({1, 3});
  m.Merge();
  auto r = session.Confirm(list, cat, QImage());
  EXPECT_TRUE(r.MergePending);
  EXPECT_FALSE(r.SmallGroup);
  EXPECT_EQ(Paths(list), "Merge Item 1[ac],Merge Item 2[bd]");
  list[0].Done = true;
  // Marks both the merged item and its source a as done, so that the next Confirm has a state to
  // reset.
  list[0].MergeSources[0]->Done = true;

  // Reopening starts from the confirmed model; the merged items get no tile.
  session.Open(list);
  EXPECT_EQ(session.Model().Tiles.size(), 4u);
  session.Model().SelectGroup(0);
  session.Model().Split();
  r = session.Confirm(list, cat, QImage());
  EXPECT_TRUE(r.MergePending);
  // Split frees a and c, which stand ahead of the remaining merge; that one was group 1 and is now
  // group 0, hence the new name.
  EXPECT_EQ(Paths(list), "a,c,Merge Item 1[bd]");
  EXPECT_FALSE(list[0].Done);
  EXPECT_EQ(list[2].MergeGroup, 0);

  // A group of one: nothing merged, the sources come back at the end.
  session.Open(list);
  session.Model().SelectGroup(0);
  session.Model().SelectTiles({1});
  // Taking one of the two members out leaves a group too small to merge.
  session.Model().Remove();
  r = session.Confirm(list, cat, QImage());
  EXPECT_TRUE(r.SmallGroup);
  EXPECT_FALSE(r.MergePending);
  EXPECT_EQ(r.Made, 0);
  EXPECT_EQ(Paths(list), "a,c,b,d");
}

TEST(MergedItems, RemovingAMergedItemRenumbersTheLaterOnes) {
  tasks::TaskList list;
  for (const char* p : {"a", "b", "c", "d", "e", "f"}) Source(list, p, 320, 240, "1 MB");
  auto cat = Catalogue(-1, -1);
  conversion::MergeSession session;
  session.Open(list);
  for (int g = 0; g < 3; ++g) {
    // The pairs are tiles 0 and 1, 2 and 3, 4 and 5, giving ab, cd and ef.
    session.Model().SelectTiles({2 * g, 2 * g + 1});
    session.Model().Merge();
  }
  session.Confirm(list, cat, QImage());
  ASSERT_EQ(list.count(), 3);
  // What the list's removal does for the second merged item.
  session.ForgetGroup(1);
  // Forgetting the group only frees its tiles, so each path has to be forgotten too. The paths are
  // read from the merged item, which must therefore still be in the list; Take comes last.
  for (const auto& s : list[1].MergeSources) session.ForgetPath(s->SourcePath);
  conversion::RenumberMergedItems(list, 1);
  list.Take(1);
  // The third item has moved up to index 1, and its group number, its name and its sources' group
  // numbers have all dropped by one.
  EXPECT_EQ(list[1].MergeGroup, 1);
  EXPECT_EQ(list[1].SourcePath, "Merge Item 2");
  EXPECT_EQ(list[1].MergeSources[0]->MergeGroup, 1);
  session.Open(list);
  // Reopening shows that the session agrees with the list: e and f are now group 1, and the tiles
  // of c and d are gone.
  std::vector<conversion::ConfirmedGroup> groups = session.Model().GroupsToMerge();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].Number, 1);
  EXPECT_EQ(groups[1].Paths, (std::vector<std::string>{"e", "f"}));
  EXPECT_EQ(session.Model().Tiles.size(), 4u);

  // Clear has to empty the confirmed model as well as the working one, because Open starts from
  // the confirmed one.
  session.Clear();
  EXPECT_TRUE(session.Confirmed().Tiles.empty());
  EXPECT_TRUE(session.Model().Groups.empty());
}

}  // namespace
