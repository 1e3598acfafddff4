#pragma once
#include <string>

namespace tasks {

// folder + base + ext, or, when that file exists, folder + base + "_(new_N)"
// + ext with the smallest N from 1 that names no file. `folder` may lack
// its trailing "/". Empty when no such name is free (see
// engine::FreeOutputName).
std::string UniqueOutputPath(const std::string& folder, const std::string& base, const std::string& ext);

}  // namespace tasks
