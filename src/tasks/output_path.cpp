/*
 * Joins folder and base name, then leaves the search for a free name to engine::FreeOutputName.
 */
#include "tasks/output_path.h"

#include "engine/output_names.h"
#include "settings/program_folder.h"

namespace tasks {

std::string UniqueOutputPath(const std::string& folder, const std::string& base, const std::string& ext) {
  return engine::FreeOutputName(settings::WithSlash(folder) + base, ext);
}

}  // namespace tasks
