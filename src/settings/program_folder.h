#pragma once
#include <string>

namespace settings {

// The folder that holds the running executable, with a trailing "/".
// Every data file of the program is found relative to it.
std::string ProgramFolder();

// Points ProgramFolder elsewhere; tests use it to work in a temp folder.
void SetProgramFolder(const std::string& folder);

// "dir" with exactly one trailing "/".
std::string WithSlash(std::string dir);

}  // namespace settings
