#pragma once
#include <ostream>

namespace cli {

// Runs "quintara-cli COMMAND ARGS...": looks the command up in the table of
// sub-commands and hands it the remaining arguments. Returns the exit
// status; 2 for a missing or unknown command.
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace cli
