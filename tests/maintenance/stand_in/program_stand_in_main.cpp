// A stand-in for the program in the update tests: it starts as the program
// does (an interrupted update is rolled back, then it starts again from the
// files now on disk) and writes "started" beside itself with the version it
// was built as: the text after the last "\nQVERSION=" in its own file, which
// the tests append to copies of it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "maintenance/update_install.h"

int main() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return 2;
  const std::string folder = self.parent_path().string() + "/";
  if (maintenance::RecoverInterruptedUpdate(folder)) {
    ::execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
    return 127;
  }
  std::ifstream in(self, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const std::string marker = "\nQVERSION=";
  const size_t at = text.rfind(marker);
  std::string version = at == std::string::npos ? "none" : text.substr(at + marker.size());
  version = version.substr(0, version.find('\n'));
  std::ofstream(folder + "started") << version << "\n";
  return 0;
}
