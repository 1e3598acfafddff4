/*
 * Builds candidate output paths and asks the caller's predicate about each until one is not taken.
 * Both public functions end in the same bounded search and differ in the number it starts from.
 * Nothing is created or reserved, so another writer can still take a returned name before it is
 * used.
 */
#include "engine/output_names.h"

#include <filesystem>

namespace engine {
namespace {

std::string Numbered(const std::string& stem, int n, const std::string& ext) {
  return n == 0 ? stem + ext : stem + "_(new_" + std::to_string(n) + ")" + ext;
}

std::string Search(const std::string& stem, int first, const std::string& ext, const NameTaken& taken) {
  if (stem.find('\0') != std::string::npos || ext.find('\0') != std::string::npos) return {};
  for (int n = first; n < first + kFreeNameTries; ++n) {
    std::string path = Numbered(stem, n, ext);
    if (!taken(path)) return path;
  }
  return {};
}

}  // namespace

bool NameExists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string FreeOutputName(const std::string& stem, const std::string& ext, const NameTaken& taken) {
  return Search(stem, 0, ext, taken);
}

std::string NextFreeOutputName(const std::string& path, const NameTaken& taken) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const size_t ext_at =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? dot : path.size();
  std::string stem = path.substr(0, ext_at);
  const std::string ext = path.substr(ext_at);
  int first = 1;
  const size_t open = stem.rfind("_(new_");
  // For "a_(new_3).mp4" the digits are "3", so the stem becomes "a" and the search starts at 4.
  if (open != std::string::npos && stem.back() == ')') {
    const std::string digits = stem.substr(open + 6, stem.size() - open - 7);
    // At most eight digits keep both std::stoi and the later additions within int.
    if (!digits.empty() && digits.size() < 9 && digits.find_first_not_of("0123456789") == std::string::npos) {
      first = std::stoi(digits) + 1;
      stem.erase(open);
    }
  }
  return Search(stem, first, ext, taken);
}

}  // namespace engine
