#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// Folder of the media fixtures made by tests/fixtures/make_fixtures.sh
// (QUINTARA_FIXTURES, set by CTest).
std::filesystem::path FixturesDir();
std::string Fixture(const std::string& name);

// The assembled program folder of the build (QUINTARA_PROGRAM_DIR).
std::filesystem::path ProgramDir();
// tools/release/make_release of this build.
std::filesystem::path ReleaseTool();

// A fresh empty folder under the system temp folder, removed by its owner.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// Runs a shell command and returns what it printed on standard output.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace testsupport
