/*
 * Reads the profile catalogue from the program folder and lists its entries as tab-separated
 * lines. The loader explains a failure on the error stream itself, so a caller only has to turn
 * false into an exit code.
 */
#include "cli/profiles_command.h"

#include "settings/program_folder.h"

namespace cli {

bool LoadProgramCatalogue(profiles::ProfileCatalogue& catalogue, std::ostream& err) {
  const std::string path = settings::ProgramFolder() + "format.dat";
  std::string error;
  if (profiles::LoadCatalogue(path, catalogue, &error)) return true;
  err << "cannot read the profile catalogue " << path << (error.empty() ? "" : ": " + error) << "\n";
  return false;
}

int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: quintara-cli profiles\n";
    return 2;
  }
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  for (size_t i = 0; i < catalogue.Profiles.size(); ++i) {
    const profiles::TFormat& f = catalogue.Profiles[i];
    // An id outside the table is printed as its number, since using it as an index would read
    // beyond kCategoryNames.
    const bool known = f.categoryid >= 0 && f.categoryid < profiles::kCategoryCount;
    out << i << '\t' << (known ? profiles::kCategoryNames[f.categoryid] : std::to_string(f.categoryid))
        << '\t' << f.Name << '\t' << f.Ext << '\n';
  }
  out.flush();
  return 0;
}

}  // namespace cli
