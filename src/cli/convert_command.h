#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// "convert --profile N [--out DIR] [--tasks K] [--from T] [--to T] [--subtitle FILE]
// [--] FILE...": probes, trims to the section from..to (seconds or HH:MM:SS[.mmm]),
// with --subtitle burns the SRT or ASS file into every output, and builds
// each file as the application does and converts them all with the engine,
// K at once (default: the stored batch count with the run's thread rule).
// A progress line per task goes to `err` at every tenth and at its end; the
// output paths of finished tasks go to `out`. SIGINT, SIGTERM and SIGHUP
// stop the batch cleanly (no unfinished file stays). Returns 1 when any
// file was rejected or any task failed or stopped, else 3 when any output
// holds less than its source announced (a cut download), else 0; 2 for
// bad arguments.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
