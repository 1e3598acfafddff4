#pragma once
#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace testsupport {

// A program folder of its own in a temp folder, with the parts a test asks
// for, made the program's ProgramFolder for as long as it lives.
class ProgramFolderScope {
 public:
  enum Parts { kNone = 0, kData = 1, kCatalogue = 2, kOutputVideo = 4 };
  explicit ProgramFolderScope(int parts);
  ~ProgramFolderScope();
  ProgramFolderScope(const ProgramFolderScope&) = delete;
  ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

}  // namespace testsupport
