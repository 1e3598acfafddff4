#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// "merge --profile N [--out DIR] [--] FILE...": merges the files, in the
// order given, into one output as one merge group of the application does:
// each file converted to a part with the shared rates and size (a silent
// track for a file without audio), then the parts joined by stream copy
// into "Merge Item 1" in the output folder. The parts live in a hidden work
// folder in the output folder (so they need room where the output goes),
// removed afterwards, also when SIGINT, SIGTERM or SIGHUP stop the merge.
// Whole files only: --from and --to are refused. Progress lines as
// "convert" gives them go to `err`, the joined file's path to `out`.
// Returns 0 when the joined file was written, 1 when a file was rejected
// or a part or the join failed or was stopped, 3 when it was written but a
// part held less than its source announced, 2 for bad arguments (fewer
// than two files among them).
int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
