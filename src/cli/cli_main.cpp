// quintara-cli: runs the reading commands itself and hands every other
// command line, unchanged, to quintara-cli-engine beside it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/reading_commands.h"

int main(int argc, char** argv) {
  if (argc >= 2)
    for (const cli::Command& c : cli::kReadingCommands)
      if (std::strcmp(argv[1], c.name) == 0)
        return c.run(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string engine = (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) /
                             cli::kEngineProgram;
  execv(engine.c_str(), argv);
  std::cerr << "quintara-cli: cannot start " << engine << ": " << std::strerror(errno) << "\n";
  return 1;
}
