/*
 * Makes a release from a small program folder, then checks it from two sides: the openssl command
 * verifies the signature of each released file with the public key, and the update code's own
 * parsers read the manifest and the release back and find that they agree. The tool is then run
 * with bad arguments, where it must fail and leave no output folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance/update_manifest.h"
#include "maintenance/update_release.h"
#include "support/fixtures.h"
#include "support/release_kit.h"

namespace fs = std::filesystem;
using namespace maintenance;

TEST(ReleaseTool, SignsEveryFileInALayoutOpensslVerifies) {
  testsupport::TempDir program;
  testsupport::WriteBytes(program.path() / "quintara", "#!/bin/sh\n");
  fs::permissions(program.path() / "quintara", fs::perms(0755));
  testsupport::WriteBytes(program.path() / "Data" / "oldfilm.dat", "overlay");
  testsupport::WriteBytes(program.path() / "version.txt", "0.5\n");
  // The user's files of a used folder are not part of a release.
  for (const char* user : {"Se001.ini", "User.ini", "cookies.txt", "Download_Video/a.mp4"})
    testsupport::WriteBytes(program.path() / user, "mine");
  testsupport::ReleaseKit kit;
  const fs::path out = kit.Make(program.path(), "1.2", "--notes 'Faster.' --link http://127.0.0.1/notes");
  ASSERT_EQ(kit.Key().size(), 64u);

  int status = -1;
  // The public half of the key is written into the release folder itself, which is why the loop
  // below skips pub.pem.
  testsupport::RunCommand(
      "openssl pkey -in '" + kit.Pem() + "' -pubout -out '" + (out / "pub.pem").string() + "'", &status);
  ASSERT_EQ(status, 0);
  int signed_files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file() || e.path().extension() == ".sig" || e.path().filename() == "pub.pem") continue;
    const std::string file = e.path().string();
    // A signature lies beside its file under the same name plus .sig; -rawin gives openssl the
    // file's own bytes rather than a digest of them.
    testsupport::RunCommand("openssl pkeyutl -verify -pubin -inkey '" + (out / "pub.pem").string() +
                                "' -rawin -in '" + file + "' -sigfile '" + file + ".sig' 2>&1",
                            &status);
    EXPECT_EQ(status, 0) << file;
    ++signed_files;
  }
  // A user file that slipped into the release, such as cookies.txt, would raise this count above
  // five.
  EXPECT_EQ(signed_files, 2 + 3) << "the manifest, the release and three files";

  std::optional<UpdateManifest> m = ParseManifest(testsupport::FileBytes((out / "up.txt").string()));
  std::optional<ReleaseInfo> r = ParseRelease(testsupport::FileBytes((out / "release.json").string()));
  ASSERT_TRUE(m && r);
  EXPECT_DOUBLE_EQ(m->Version, 1.2);
  EXPECT_EQ(m->Notes, "Faster.\n");
  EXPECT_EQ(m->Link, "http://127.0.0.1/notes");
  EXPECT_EQ(ReleaseMismatch(*m, *r, "/p/"), "");
  ASSERT_EQ(r->Files.size(), 3u);
  EXPECT_EQ(r->Find("quintara")->Executable, true);
  EXPECT_EQ(r->Find("Data/oldfilm.dat")->Executable, false);
  EXPECT_EQ(r->Find("Data/oldfilm.dat")->Sha256, Sha256Hex("overlay"));
  // The release names its own version, whatever the folder held.
  EXPECT_EQ(testsupport::FileBytes((out / "files/version.txt").string()), "1.2\n");
  // Both are UTC times of one fixed width, so their order as text is their order in time.
  EXPECT_LT(r->Date, r->Expires);

  // What is no Ed25519 key, or no version, makes no release.
  testsupport::TempDir bad;
  testsupport::RunCommand(
      "openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:1024 -out '" + bad.file("rsa.pem") + "' 2>&1",
      &status);
  // One argument is wrong in each set: an RSA key, the version v2, or a program folder that does
  // not exist.
  for (const std::string& args :
       {"'" + bad.file("rsa.pem") + "' '" + program.path().string() + "' 1.2 '" + bad.file("o1") + "'",
        "'" + kit.Pem() + "' '" + program.path().string() + "' v2 '" + bad.file("o2") + "'",
        "'" + kit.Pem() + "' '" + bad.file("none") + "' 1.2 '" + bad.file("o3") + "'"}) {
    testsupport::RunCommand("'" + testsupport::ReleaseTool().string() + "' " + args + " 2>/dev/null",
                            &status);
    EXPECT_NE(status, 0) << args;
  }
  EXPECT_FALSE(fs::exists(bad.file("o1")) || fs::exists(bad.file("o2")) || fs::exists(bad.file("o3")));
}
