#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "profiles/profile_catalogue.h"

namespace cli {

// Reads the program folder's format.dat into `catalogue`; on failure writes
// why to `err` and returns false.
bool LoadProgramCatalogue(profiles::ProfileCatalogue& catalogue, std::ostream& err);

// The profile a --profile value names: its index, or its name or short
// name, whatever the letter case. -1 when it names none or more than one;
// `error` then says so and lists the close matches.
int FindProfile(const profiles::ProfileCatalogue& catalogue, const std::string& text, std::string& error);

// "profiles [--json]": one line per catalogue entry, tab-separated: index,
// category, name, extension; with --json one object per entry with its
// short name, values and lists. Returns 0, 1 when the catalogue cannot be
// read, 2 for bad arguments.
int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
