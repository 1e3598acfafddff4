#pragma once
#include <string>
#include <vector>

#include "profiles/tformat.h"

namespace profiles {

// Every profile the program offers: the format.dat entries sorted by
// category (indexes 0..CatalogueHigh), then the user profiles. Task items
// keep indexes into it, so its order never changes after start-up; only
// user profiles are appended. Main thread only.
struct ProfileCatalogue {
  std::vector<TFormat> Profiles;
  int CatalogueHigh = -1;  // index of the last format.dat entry
  int CurrentProfile = 0;  // the profile in use

  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(Profiles.size()); }
  const TFormat& Current() const { return Profiles.at(CurrentProfile); }
};

// Parses format.dat text (the whole file) into sorted, renumbered records.
// Returns false, leaving `out` empty, when the text breaks the grammar; `error`
// then says where.
bool ParseCatalogue(const std::string& text, std::vector<TFormat>& out, std::string* error = nullptr);

// Reads format.dat at `path` into `catalogue` (replacing its entries).
// An unreadable file and one that breaks the grammar both fail.
bool LoadCatalogue(const std::string& path, ProfileCatalogue& catalogue, std::string* error = nullptr);

// The stable exchange sort by category and the renumbering that makes the
// categories the indexes of consecutive menu pages.
void SortAndRenumber(std::vector<TFormat>& records);

}  // namespace profiles
