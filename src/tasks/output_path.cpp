#include "tasks/output_path.h"

#include <filesystem>

#include "settings/program_folder.h"

namespace tasks {

std::string UniqueOutputPath(const std::string& folder, const std::string& base, const std::string& ext) {
  const std::string dir = settings::WithSlash(folder);
  std::string path = dir + base + ext;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(path, ec); ++n)
    path = dir + base + "_(new_" + std::to_string(n) + ")" + ext;
  return path;
}

}  // namespace tasks
