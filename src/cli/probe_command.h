#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// "probe FILE...": one JSON line per file with the task item the probe makes
// of it, or its path and why it was rejected. A file named twice counts as
// rejected the second time, as the task list would skip it. Output names
// number the accepted files as the list would. Returns 0 when every file
// was accepted, 1 otherwise, 2 without files.
int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
