/*
 * Checks how a free output name is found by adding "_(new_N)" before the extension. Most cases
 * pass their own "is it taken" function, so no files are needed; the last uses the default check
 * on real files. FreeOutputName may return the plain name, while NextFreeOutputName moves on to a
 * numbered one.
 */
#include "engine/output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/fixtures.h"

namespace {

using engine::FreeOutputName;
using engine::NextFreeOutputName;

TEST(OutputNames, TakeTheFirstFreeNumber) {
  // For a, number 1 is taken and 2 is the first gap, although 3 is taken as well.
  std::set<std::string> taken = {"/o/a.mp4", "/o/a_(new_1).mp4", "/o/a_(new_3).mp4", "/o/b_(new_4).mp4",
                                 "/o/b_(new_5).mp4"};
  auto in_set = [&](const std::string& p) { return taken.count(p) > 0; };
  struct {
    std::string path, next;
  } cases[] = {
      {"/o/a.mp4", "/o/a_(new_2).mp4"},
      {"/o/a_(new_1).mp4", "/o/a_(new_2).mp4"},
      {"/o/b_(new_4).mp4", "/o/b_(new_6).mp4"},  // goes on after its own number
      {"/o/c_(new_x).mp4", "/o/c_(new_x)_(new_1).mp4"},
      {"/o.d/noext", "/o.d/noext_(new_1)"},
      {"/o/.hidden", "/o/.hidden_(new_1)"},
  };
  // A dot in a folder name or at the start of a file name does not begin an extension, so the
  // number goes at the end.
  for (const auto& c : cases) EXPECT_EQ(NextFreeOutputName(c.path, in_set), c.next) << c.path;
  EXPECT_EQ(FreeOutputName("/o/a", ".mp4", in_set), "/o/a_(new_2).mp4");
  EXPECT_EQ(FreeOutputName("/o/z", ".mp4", in_set), "/o/z.mp4");
}

TEST(OutputNames, GiveUpInsteadOfSearchingForever) {
  int asked = 0;
  // Counts each question and answers "taken", so the search can end only at its own limit, with ""
  // as the result.
  auto everything = [&](const std::string&) { return ++asked, true; };
  EXPECT_EQ(FreeOutputName("/o/a", ".mp4", everything), "");
  EXPECT_EQ(asked, engine::kFreeNameTries);
  EXPECT_EQ(NextFreeOutputName("/o/a_(new_7).mp4", everything), "");
  // A NUL cuts a path short where the system sees it: nothing is looked up.
  asked = 0;
  // The length of 7 keeps the NUL and what follows; without it the string would end after "/tmp".
  EXPECT_EQ(FreeOutputName(std::string("/tmp\0/a", 7), ".mp4", everything), "");
  EXPECT_EQ(asked, 0);
}

TEST(OutputNames, ADanglingLinkCountsAsTaken) {
  testsupport::TempDir dir;
  // The link's target does not exist, so a check that follows links would call a.mp4 free.
  std::filesystem::create_symlink(dir.file("nowhere"), dir.file("a.mp4"));
  std::ofstream(dir.file("a_(new_1).mp4")) << "x";
  EXPECT_EQ(FreeOutputName(dir.file("a"), ".mp4"), dir.file("a_(new_2).mp4"));
}

}  // namespace
