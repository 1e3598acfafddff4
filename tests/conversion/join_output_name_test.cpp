/*
 * Checks that the name chosen for a joined file avoids names in use and that the search ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "conversion/merge_run.h"
#include "support/fixtures.h"

namespace {

using conversion::JoinOutputName;

TEST(JoinOutputName, NumbersTakenNamesAndNeverSearchesForever) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string();
  std::ofstream(dir.file("Merge Item 1.mp4")) << "x";
  const std::set<std::string> taken = {dir.file("Merge Item 1_(new_1).mp4")};
  // The plain name is on disk and _(new_1) is only in the set, so both must be consulted to reach
  // 2.
  EXPECT_EQ(JoinOutputName(folder, "1", ".mp4", &taken), dir.file("Merge Item 1_(new_2).mp4"));
  EXPECT_EQ(JoinOutputName(folder + "/", "2", ".mp4", nullptr), dir.file("Merge Item 2.mp4"));
  // A NUL cut every candidate down to the folder, which exists.
  EXPECT_EQ(JoinOutputName(folder + std::string("\0x", 2), "1", ".mp4", nullptr), "");
}

}  // namespace
