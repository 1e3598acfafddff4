/*
 * Builds a program folder from the flags in parts: 5, for example, makes both Data and
 * OutputVideo.
 */
#include "support/program_folder.h"

#include "settings/program_folder.h"

namespace fs = std::filesystem;

namespace testsupport {

ProgramFolderScope::ProgramFolderScope(int parts) {
  if (parts & kData) fs::create_directory(dir_.path() / "Data");
  if (parts & kOutputVideo) fs::create_directory(dir_.path() / "OutputVideo");
  if (parts & kCatalogue) fs::copy_file(ProgramDir() / "format.dat", dir_.path() / "format.dat");
  // Comes last, so the parts exist before the program is pointed at them.
  settings::SetProgramFolder(dir_.path().string());
}

ProgramFolderScope::~ProgramFolderScope() { settings::SetProgramFolder(""); }

}  // namespace testsupport
