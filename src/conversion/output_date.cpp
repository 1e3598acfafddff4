/*
 * Copies a file's modification time to an existing regular file, using the error_code overloads so
 * that failed file access returns false rather than throwing.
 */
#include "conversion/output_date.h"

#include <filesystem>

namespace conversion {

bool KeepSourceDate(const std::string& source, const std::string& output) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (source.empty() || output.empty() || !fs::is_regular_file(output, ec)) return false;
  const fs::file_time_type when = fs::last_write_time(source, ec);
  if (ec) return false;
  fs::last_write_time(output, when, ec);
  return !ec;
}

}  // namespace conversion
