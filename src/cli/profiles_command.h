#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "profiles/profile_catalogue.h"

namespace cli {

// Reads the program folder's format.dat into `catalogue`; on failure writes
// why to `err` and returns false.
bool LoadProgramCatalogue(profiles::ProfileCatalogue& catalogue, std::ostream& err);

// "profiles": one line per catalogue entry, tab-separated: index, category,
// name, extension. Returns 0, or 1 when the catalogue cannot be read.
int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
