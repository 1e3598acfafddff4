/*
 * Reads the installed version from a text file, falling back to the build's own.
 */
#include "maintenance/installed_version.h"

#include <fstream>

namespace maintenance {

std::string InstalledVersion(const std::string& program_folder) {
  std::ifstream in(program_folder + kVersionFile);
  std::string line;
  std::getline(in, line);
  const size_t start = line.find_first_not_of(" \t\r");
  const size_t end = line.find_last_not_of(" \t\r");
  // A missing file leaves the line empty and so ends here too, as does a line over 64 characters.
  if (start == std::string::npos || line.size() > 64) return kBuildVersion;
  return line.substr(start, end - start + 1);
}

}  // namespace maintenance
