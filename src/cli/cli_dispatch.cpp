#include "cli/cli_dispatch.h"

#include <string>
#include <vector>

#include "cli/console_batch.h"
#include "cli/convert_command.h"
#include "cli/merge_command.h"
#include "cli/options_command.h"
#include "cli/reading_commands.h"

namespace cli {
namespace {

constexpr Command kEngineCommands[] = {
    {"options", "options --profile N [--out DIR] FILE   the option strings built for FILE", &RunOptions},
    {"convert",
     "convert --profile N [--out DIR] [--tasks K] [--from T] [--to T] [--subtitle SRT/ASS] [--no-subtitles] "
     "[--] FILE...   "
     "convert the files",
     &RunConvert},
    {"merge", "merge --profile N [--out DIR] [--] FILE...   merge the files, in order, into one", &RunMerge},
};

void Usage(std::ostream& err) {
  err << "usage: quintara-cli COMMAND [ARGS...]\ncommands:\n";
  for (const Command& c : kReadingCommands) err << "  " << c.usage << "\n";
  for (const Command& c : kEngineCommands) err << "  " << c.usage << "\n";
  err << "options: each is given once; its value may not start with \"--\"; \"--\" ends the options\n"
      << "convert and merge " << kExitCodesText;
}

}  // namespace

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    Usage(err);
    return 2;
  }
  const std::string name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : kReadingCommands)
    if (name == c.name) return c.run(args, out, err);
  for (const Command& c : kEngineCommands)
    if (name == c.name) return c.run(args, out, err);
  err << "unknown command: " << name << "\n";
  Usage(err);
  return 2;
}

}  // namespace cli
