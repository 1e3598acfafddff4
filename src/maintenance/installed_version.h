#pragma once
#include <string>

namespace maintenance {

// The version this build was made as; the build writes it into version.txt.
inline constexpr const char* kBuildVersion = "1.0";
inline constexpr const char* kVersionFile = "version.txt";

// The installed version: the first line of version.txt in the program
// folder (written by the build and by every update), trimmed; kBuildVersion
// when the file is missing or empty. `program_folder` ends with "/".
std::string InstalledVersion(const std::string& program_folder);

}  // namespace maintenance
