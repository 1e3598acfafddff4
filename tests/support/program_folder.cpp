/*
 * Fills a scratch folder with the parts asked for and points the settings code at it until the
 * object is destroyed.
 */
#include "support/program_folder.h"

#include "settings/program_folder.h"

namespace fs = std::filesystem;

namespace testsupport {

ProgramFolderScope::ProgramFolderScope(int parts) {
  if (parts & kData) {
    fs::create_directory(dir_.path() / "Data");
    // The old-film overlay: the program does not start without it.
    std::error_code ec;
    // A failed copy is ignored here, whereas a missing format.dat below throws.
    fs::copy_file(ProgramDir() / "Data" / "oldfilm.dat", dir_.path() / "Data" / "oldfilm.dat", ec);
  }
  if (parts & kOutputVideo) fs::create_directory(dir_.path() / "OutputVideo");
  if (parts & kCatalogue) fs::copy_file(ProgramDir() / "format.dat", dir_.path() / "format.dat");
  settings::SetProgramFolder(dir_.path().string());
}

// Runs before the member folder is deleted.
ProgramFolderScope::~ProgramFolderScope() { settings::SetProgramFolder(""); }

}  // namespace testsupport
