/*
 * Finds the executable's folder through the /proc/self/exe link, falling back to the current
 * directory, unless SetProgramFolder has stored another.
 */
#include "settings/program_folder.h"

#include <filesystem>
#include <mutex>

namespace settings {
namespace {
std::mutex folder_mutex;  // guards override_folder
std::string override_folder;
}  // namespace

// "a//" becomes "a/", while "/" stays whole because the loop stops at one character.
std::string WithSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string ProgramFolder() {
  {
    std::lock_guard<std::mutex> lock(folder_mutex);
    if (!override_folder.empty()) return override_folder;
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSlash(std::filesystem::current_path(ec).string());
  return WithSlash(exe.parent_path().string());
}

// An empty folder removes the override.
void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(folder_mutex);
  override_folder = folder.empty() ? std::string() : WithSlash(folder);
}

}  // namespace settings
