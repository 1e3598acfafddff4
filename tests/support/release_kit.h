#pragma once
// A publisher of the test's own that makes its releases as a real one does:
// an Ed25519 key from openssl and tools/release/make_release.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixtures.h"
#include "support/loopback_server.h"

namespace testsupport {

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class ReleaseKit {
 public:
  ReleaseKit() {
    int status = -1;
    RunCommand("openssl genpkey -algorithm ed25519 -out '" + Pem() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << "openssl cannot make a key";
  }
  std::string Pem() const { return dir_.file("key.pem"); }
  // The public key as Se001.ini's [Links] PublisherKey holds it.
  const std::string& Key() const { return key_; }

  // Signs `program` as `version` into a fresh folder and returns it.
  std::filesystem::path Make(const std::filesystem::path& program, const std::string& version,
                             const std::string& options = "") {
    const std::filesystem::path out = dir_.path() / ("release" + std::to_string(++made_));
    int status = -1;
    const std::string printed =
        RunCommand("'" + ReleaseTool().string() + "' '" + Pem() + "' '" + program.string() + "' '" + version +
                       "' '" + out.string() + "' " + options + " 2>/dev/null",
                   &status);
    EXPECT_EQ(status, 0) << "make_release failed";
    const std::string prefix = "PublisherKey=";
    if (printed.rfind(prefix, 0) == 0) key_ = printed.substr(prefix.size(), 64);
    return out;
  }

  // Signs a file again after a test changed it, as the publisher would.
  void Resign(const std::filesystem::path& file) const {
    int status = -1;
    RunCommand("openssl pkeyutl -sign -inkey '" + Pem() + "' -rawin -in '" + file.string() + "' -out '" +
                   file.string() + ".sig' 2>&1",
               &status);
    EXPECT_EQ(status, 0) << "openssl cannot sign " << file;
  }

  // Puts every file of a release where the update check asks for it.
  static void Serve(LoopbackServer& server, const std::filesystem::path& release) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(release))
      if (e.is_regular_file())
        server.Put("/update/vantro/" + std::filesystem::relative(e.path(), release).generic_string(),
                   FileBytes(e.path().string()));
  }

 private:
  TempDir dir_;
  std::string key_;
  int made_ = 0;
};

}  // namespace testsupport
