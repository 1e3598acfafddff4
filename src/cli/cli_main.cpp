// quintara-cli: hands its command line, unchanged, to the program beside it
// that runs the command (see cli/cli_programs.h). Plain C library calls
// only, so that this step costs next to nothing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cli/cli_programs.h"

// "--help" or "-h" among the options: the engine's program prints every
// command's usage.
static bool AsksForHelp(int argc, char** argv) {
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

int main(int argc, char** argv) {
  const char* program = argc >= 2 && cli::IsReadingCommand(argv[1]) && !AsksForHelp(argc, argv)
                            ? cli::kReadProgram
                            : cli::kEngineProgram;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "quintara-cli: cannot find its own folder: %s\n", std::strerror(errno));
    return 1;
  }
  self[n] = '\0';
  char* slash = std::strrchr(self, '/');
  char path[PATH_MAX];
  if (!slash ||
      std::snprintf(path, sizeof path, "%.*s/%s", int(slash - self), self, program) >= int(sizeof path)) {
    std::fprintf(stderr, "quintara-cli: the program folder's name is too long\n");
    return 1;
  }
  execv(path, argv);
  std::fprintf(stderr, "quintara-cli: cannot start %s: %s\n", path, std::strerror(errno));
  return 1;
}
