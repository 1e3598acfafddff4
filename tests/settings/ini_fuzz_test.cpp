// Hand-edited or broken settings files: every read gives a value or its
// default, and a write afterwards still lands.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "settings/ini_file.h"
#include "support/fixtures.h"

namespace {

TEST(IniFuzz, GarbageFilesReadAsDefaultsAndStillTakeWrites) {
  testsupport::TempDir dir;
  std::mt19937 rng(7);
  const std::string alphabet = "[]=;\r\n \t\"abcXYZ019-.\xEF\xBB\xBF";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    size_t length = rng() % 600;
    for (size_t i = 0; i < length; ++i)
      text += (rng() % 5 == 0) ? char(rng()) : alphabet[rng() % alphabet.size()];
    std::string path = dir.file("f" + std::to_string(round) + ".ini");
    std::ofstream(path, std::ios::binary) << text;
    settings::IniFile ini(path);
    (void)ini.ReadText("Setup", "OutputDIR", "d");
    (void)ini.ReadInteger("a", "b", 3);
    (void)ini.ReadFloat("Setup", "x", 1.0);
    ASSERT_TRUE(ini.WriteInteger("Setup", "BatchCount", round));
    EXPECT_EQ(ini.ReadInteger("Setup", "BatchCount", -1), round) << "round " << round;
  }
}

}  // namespace
