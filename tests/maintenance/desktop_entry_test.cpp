/*
 * Checks that the quintara.desktop of the program folder launches the program in that same folder
 * and offers its media types; ReadEntry turns the file into a map of keys for the test to look up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/fixtures.h"

namespace {

std::map<std::string, std::string> ReadEntry(const std::filesystem::path& p) {
  std::map<std::string, std::string> keys;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) {
    // Only the first '=' splits, so a value may hold more of them; lines without one are skipped,
    // and a repeated key keeps its last value.
    size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

}  // namespace

TEST(DesktopEntry, StartsThisProgramFolderAndOffersItsTypes) {
  std::filesystem::path folder = testsupport::ProgramDir();
  auto keys = ReadEntry(folder / "quintara.desktop");
  EXPECT_EQ(keys["Name"], "Quintara");
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Categories"], "AudioVideo;Video;AudioVideoEditing;");
  std::string exec = keys["Exec"];
  // The quoted program, then the files the desktop opens with it.
  const std::string files = " %F";
  // Anything shorter would make the unsigned subtractions below wrap around.
  ASSERT_GE(exec.size(), 2u + files.size());
  EXPECT_EQ(exec.substr(exec.size() - files.size()), files);
  exec.resize(exec.size() - files.size());
  std::filesystem::path program = exec.substr(1, exec.size() - 2);  // without its quotes
  EXPECT_TRUE(program.is_absolute());
  EXPECT_TRUE(std::filesystem::equivalent(program, folder / "quintara"));
  EXPECT_TRUE(std::filesystem::exists(keys["Icon"]));
  for (const char* type : {"video/mp4", "video/x-matroska", "video/x-msvideo", "audio/mpeg", "audio/flac"})
    EXPECT_NE(keys["MimeType"].find(std::string(type) + ";"), std::string::npos) << type;
}
