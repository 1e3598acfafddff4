/*
 * Ties each reading command's name to its usage text and the function that runs it, in a table
 * built at compile time.
 */
#pragma once
// The commands that only read files, run by quintara-cli-read (see
// cli/cli_programs.h) and by RunCli.
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_programs.h"
#include "cli/probe_command.h"
#include "cli/profiles_command.h"
#include "cli/subtitles_command.h"

namespace cli {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// Names are paired by position, so reordering kReadingCommandNames would attach them to the wrong
// functions.
inline constexpr Command kReadingCommands[] = {
    {kReadingCommandNames[0], "probe FILE...   one JSON line per file with its task item", &RunProbe},
    {kReadingCommandNames[1],
     "profiles [--json]   the catalogue: index, category, name, extension; as JSON with each one's lists",
     &RunProfiles},
    {kReadingCommandNames[2], "subtitles FILE  one JSON line per subtitle event the reader takes from FILE",
     &RunSubtitles},
};
// Compares the counts only: a name added without its entry stops the build, a changed order does
// not.
static_assert(std::size(kReadingCommands) == std::size(kReadingCommandNames));

}  // namespace cli
