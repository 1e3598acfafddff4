#include "cli/cli_dispatch.h"

#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/merge_command.h"
#include "cli/options_command.h"
#include "cli/probe_command.h"
#include "cli/profiles_command.h"
#include "cli/subtitles_command.h"

namespace cli {
namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

constexpr Command kCommands[] = {
    {"probe", "probe FILE...   one JSON line per file with its task item", &RunProbe},
    {"profiles", "profiles        the catalogue: index, category, name, extension", &RunProfiles},
    {"options", "options --profile N [--out DIR] FILE   the option strings built for FILE", &RunOptions},
    {"convert", "convert --profile N [--out DIR] [--tasks K] [--from T] [--to T] [--subtitle SRT/ASS] FILE...   convert the files",
     &RunConvert},
    {"subtitles", "subtitles FILE  one JSON line per subtitle event the reader takes from FILE", &RunSubtitles},
    {"merge", "merge --profile N [--out DIR] FILE...   merge the files, in order, into one", &RunMerge},
};

void Usage(std::ostream& err) {
  err << "usage: quintara-cli COMMAND [ARGS...]\ncommands:\n";
  for (const Command& c : kCommands) err << "  " << c.usage << "\n";
}

}  // namespace

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    Usage(err);
    return 2;
  }
  const std::string name = argv[1];
  for (const Command& c : kCommands)
    if (name == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc), out, err);
  err << "unknown command: " << name << "\n";
  Usage(err);
  return 2;
}

}  // namespace cli
