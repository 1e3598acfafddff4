/*
 * Checks the settings reader and writer on small files written directly to a temporary folder, so
 * that odd bytes and line ends reach the parser unchanged. Reads fall back to the caller's default
 * when a value is missing or invalid; writes change one key and leave the other lines alone, or
 * return false. The last tests put a SettingsStore over such a folder and check the defaults it
 * adds on top.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settings_store.h"
#include "support/fixtures.h"

namespace {

// Reads the file without IniFile, so tests can see comments and line order. A file that cannot be
// opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(IniFile, MissingFileGivesDefaults) {
  testsupport::TempDir dir;
  settings::IniFile ini(dir.file("none.ini"));
  EXPECT_EQ(ini.ReadText("Setup", "OutputDIR", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Setup", "BatchCount", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Setup", "Sound", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Setup", "F", 1.5), 1.5);
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));
}

TEST(IniFile, ReadsValuesAsWindowsDoes) {
  testsupport::TempDir dir;
  // A byte order mark left in place would hide the first [Setup] header, and a carriage return
  // left in place would end up in the values. The commented Sound=0 and the one under [Other] must
  // not replace Sound=2.
  std::ofstream(dir.file("a.ini")) << "\xEF\xBB\xBF[Setup]\r\n"
                                      "Sound=2\r\n"
                                      "  batchcount = 5 \r\n"
                                      "Quoted=\"a b\"\r\n"
                                      "Bad=12abc\r\n"
                                      "Neg=-1\r\n"
                                      "Rate=29.97\r\n"
                                      "; Sound=0\r\n"
                                      "[setup]\r\n"
                                      "Late=1\r\n"
                                      "[Other]\r\n"
                                      "Sound=0\r\n";
  settings::IniFile ini(dir.file("a.ini"));
  EXPECT_TRUE(ini.ReadBool("Setup", "Sound", false));       // "2" reads true
  EXPECT_EQ(ini.ReadInteger("SETUP", "BatchCount", 0), 5);  // names ignore case and blanks
  EXPECT_EQ(ini.ReadText("Setup", "Quoted", ""), "a b");
  // "12abc" is not cut to 12: the whole text has to be a number, or the default is returned.
  EXPECT_EQ(ini.ReadInteger("Setup", "Bad", 3), 3);
  EXPECT_EQ(ini.ReadInteger("Setup", "Neg", 0), -1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Setup", "Rate", 0), 29.97);
  EXPECT_FALSE(ini.ReadBool("Other", "Sound", true));
  EXPECT_EQ(ini.ReadText("Setup", "Missing", "d"), "d");
}

TEST(IniFile, WriteKeepsEveryOtherLine) {
  testsupport::TempDir dir;
  std::string path = dir.file("b.ini");
  std::ofstream(path) << "; hand comment\n[Setup]\nA=1\nB=2\n\n[ProFiles]\nDefault=4\n";
  settings::IniFile ini(path);
  // The lower-case names must match the existing [Setup] and B instead of adding a second section
  // or key.
  ASSERT_TRUE(ini.WriteText("setup", "b", "20"));  // replaces in place
  ASSERT_TRUE(ini.WriteText("Setup", "C", "3"));   // appended to its section
  ASSERT_TRUE(ini.WriteInteger("New", "X", 9));    // new section at the end
  EXPECT_EQ(ini.ReadInteger("Setup", "B", 0), 20);
  EXPECT_EQ(ini.ReadInteger("Setup", "A", 0), 1);
  EXPECT_EQ(ini.ReadInteger("Setup", "C", 0), 3);
  EXPECT_EQ(ini.ReadInteger("ProFiles", "Default", 0), 4);
  EXPECT_EQ(ini.ReadInteger("New", "X", 0), 9);
  std::string text = Slurp(path);
  EXPECT_NE(text.find("; hand comment"), std::string::npos);
  // Below the [ProFiles] header, C=3 would belong to that section. If C=3 were missing, find would
  // return npos, the largest value, and this would fail as well.
  EXPECT_LT(text.find("C=3"), text.find("[ProFiles]"));
  ASSERT_TRUE(ini.WriteBool("Setup", "Flag", true));
  EXPECT_NE(Slurp(path).find("Flag=1"), std::string::npos);
}

TEST(IniFile, RefusedWriteIsReportedAndLeavesNoFile) {
  settings::IniFile ini("/nonexistent-folder/x.ini");
  EXPECT_FALSE(ini.WriteText("S", "K", "V"));
  // The refused value must not linger in the object either, so the read still gives the default.
  EXPECT_EQ(ini.ReadText("S", "K", "d"), "d");
}

// A NUL cut every path made from the value short, and a line break in a
// written value would add keys of its own.
TEST(IniFile, ControlCharactersMakeAValueInvalid) {
  testsupport::TempDir dir;
  const std::string path = dir.file("c.ini");
  // The length of 9 is needed because the constructor would otherwise stop at the NUL and leave
  // "/out", a valid value. The "\r" sits inside its value, unlike one in a line end, which is
  // accepted.
  const std::string bad[] = {std::string("/out\0put/", 9), "a\x01b", "tab\there", "del\x7f", "cr\rin"};
  {
    std::ofstream out(path, std::ios::binary);
    out << "[Setup]\n";
    for (size_t i = 0; i < std::size(bad); ++i) out << "K" << i << "=" << bad[i] << "\n";
    // The NUL is streamed as a char because a literal would end there. Count must then give its
    // default of 7, not the 1 in front of the NUL.
    out << "Count=1" << '\0' << "2\nGood=caf\xC3\xA9 \"x\"\n";
  }
  settings::IniFile ini(path);
  for (size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_EQ(ini.ReadText("Setup", "K" + std::to_string(i), "def"), "def") << i;
    EXPECT_FALSE(ini.HasKey("Setup", "K" + std::to_string(i))) << i;
  }
  EXPECT_EQ(ini.ReadInteger("Setup", "Count", 7), 7);
  EXPECT_EQ(ini.ReadText("Setup", "Good", ""), "caf\xC3\xA9 \"x\"");  // UTF-8 and quotes stay valid

  // The three writes put a line break in the value, the key and the section in turn. The first
  // would otherwise add a BatchCount key, so the file must stay the same byte for byte.
  const std::string before = Slurp(path);
  EXPECT_FALSE(ini.WriteText("Setup", "OutputDIR", "/tmp/a\nBatchCount=9"));
  EXPECT_FALSE(ini.WriteText("Setup", "Key\n[Other]", "1"));
  EXPECT_FALSE(ini.WriteText("Set\nup", "Key", "1"));
  EXPECT_EQ(Slurp(path), before);

  settings::SettingsStore store(dir.path().string());
  std::ofstream(dir.file("Se001.ini"), std::ios::binary) << "[Setup]\nOutputDIR=" << bad[0] << "\n";
  // The store must pass over the damaged path entirely, not use the part before the NUL.
  EXPECT_EQ(store.OutputDIR(), store.DefaultOutputDir());
}

TEST(SettingsStore, DefaultsFollowTheProgramFolder) {
  testsupport::TempDir dir;
  settings::SettingsStore store(dir.path().string());
  EXPECT_EQ(store.OutputDIR(), dir.path().string() + "/");
  // The same store gives a new default once this folder exists, so the default is worked out at
  // the call and not fixed in the constructor.
  std::filesystem::create_directory(dir.path() / "OutputVideo");
  EXPECT_EQ(store.OutputDIR(), dir.path().string() + "/OutputVideo/");
  EXPECT_EQ(store.Date(), "2010-02-02");
  EXPECT_EQ(store.DateCount(), 0);
  EXPECT_EQ(store.MergeTip(), "0");
  EXPECT_EQ(store.SoundFile(), dir.path().string() + "/Complete.wav");
  EXPECT_EQ(store.BatchCount(), 0);
  EXPECT_EQ(store.ThreadMode(), 3);
  EXPECT_TRUE(store.Sound());
  EXPECT_TRUE(store.Updata());
  EXPECT_EQ(store.Autoupdata(), 1);
  EXPECT_EQ(store.DownloadThread(), 4);
  EXPECT_FALSE(store.KeepSourceDate());  // a Se001.ini from before the option keeps today's dates
  EXPECT_EQ(store.DefaultProfile(), 0);
  EXPECT_EQ(store.Recent(1), -1);
  EXPECT_EQ(store.Recent(16), -1);
  store.SetRecent(3, 12);
  store.SetOutputDIR("/tmp/out/");
  EXPECT_EQ(store.Recent(3), 12);
  // A stored folder takes precedence over OutputVideo, which still exists at this point.
  EXPECT_EQ(store.OutputDIR(), "/tmp/out/");
}

}  // namespace
