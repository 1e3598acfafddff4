/*
 * Gives tests their paths, scratch folders, file contents and shell commands. Paths come from the
 * environment or a built-in default, and reading or running reports failure as an empty string or
 * a status of -1.
 */
#include "support/fixtures.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

// An empty variable counts as unset.
static fs::path EnvPath(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return fs::path(v && *v ? v : fallback);
}

fs::path FixturesDir() { return EnvPath("QUINTARA_FIXTURES", QUINTARA_DEFAULT_FIXTURES); }
std::string Fixture(const std::string& name) { return (FixturesDir() / name).string(); }
fs::path ProgramDir() { return EnvPath("QUINTARA_PROGRAM_DIR", QUINTARA_DEFAULT_PROGRAM_DIR); }

fs::path ReleaseTool() { return QUINTARA_RELEASE_TOOL; }

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("quintara-test-" + std::to_string(rd()));
    // False means the name is taken, so another number is drawn; a real failure throws and ends
    // the loop.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps the destructor from throwing.
  fs::remove_all(path_, ec);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  // Ending by a signal gives -1, not an exit code.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace testsupport
