// quintara-cli-read: the commands that only read files, started by
// quintara-cli.
#include <cstring>
#include <iostream>

#include "cli/reading_commands.h"

int main(int argc, char** argv) {
  if (argc >= 2)
    for (const cli::Command& c : cli::kReadingCommands)
      if (std::strcmp(argv[1], c.name) == 0)
        return c.run(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  std::cerr << "quintara-cli-read runs probe, profiles and subtitles; every command: quintara-cli\n";
  return 2;
}
