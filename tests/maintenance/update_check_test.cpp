/*
 * Follows an update from the signed manifest to the replaced program: parsing, choosing target
 * paths, comparing versions, downloading into a staging folder, installing, and recovering after a
 * crash. The network tests talk to a local server that offers each file with its signature under
 * the same path plus ".sig". A second publisher supplies genuine signatures made with the wrong
 * key. Downloading only stages files; the install then needs the staged files, their signatures
 * and Update.dat together, which is the state the install tests build by hand.
 */
#include "maintenance/update_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "maintenance/update_download.h"
#include "maintenance/update_install.h"
#include "maintenance/update_manifest.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;
using namespace maintenance;

using testsupport::LoopbackServer;
using testsupport::Publisher;

namespace {

constexpr const char* kManifestPath = "/update/vantro/up.txt";

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& p, const std::string& text) {
  // An output stream does not create folders, so they are made first. The stream is a temporary
  // and closes at the end of its statement, so the text can be read back at once.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

TEST(UpdateManifest, ReadsVersionNotesLinkAndFiles) {
  struct Case {
    std::string text;
    bool parses;
    double version;
    std::string notes, link;
    size_t files;
  } cases[] = {
      {"2.5\nBetter.\n<link>http://x/log\n<download>\nhttp://h/a.bin\n{app}xx\\Data\\\n<end>\n", true, 2.5,
       "Better.\n", "http://x/log", 1},
      {"1.1\nJust notes\n<download>\n<end>\n", true, 1.1, "Just notes\n", "", 0},
      {"new!\nnotes\n<download>\n<end>\n", true, 0, "notes\n", "", 0},
      {"3\r\nwin\r\n<download>\r\nhttp://h/b\r\n12345678\r\n<end>\r\n", true, 3, "win\r\n", "", 1},
      {"2.0\nno markers\n", false, 0, "", "", 0},
      {"2.0\n<download>\nhttp://h/a\n<end>\n", false, 0, "", "", 0},  // a file without its folder
      {"", false, 0, "", "", 0},
  };
  // A version that is no number still parses but counts as 0, so it cannot pass for a newer one.
  // Missing markers, or a file address without its folder line, make the whole text unreadable.
  // Windows line ends are accepted and stay in the notes.
  for (const Case& c : cases) {
    std::optional<UpdateManifest> m = ParseManifest(c.text);
    ASSERT_EQ(m.has_value(), c.parses) << c.text;
    if (!m) continue;
    EXPECT_DOUBLE_EQ(m->Version, c.version) << c.text;
    EXPECT_EQ(m->Notes, c.notes) << c.text;
    EXPECT_EQ(m->Link, c.link) << c.text;
    EXPECT_EQ(m->Files.size(), c.files) << c.text;
  }
}

TEST(UpdateManifest, TargetsStayInsideTheProgramFolder) {
  testsupport::TempDir dir;
  fs::path folder = dir.path() / "prog";
  fs::create_directories(folder / "Data");
  testsupport::TempDir outside;
  // The link itself lies inside the folder and its name looks harmless, so the refusal below
  // depends on where the path really leads.
  fs::create_directory_symlink(outside.path(), folder / "out");
  std::string base = folder.string() + "/";
  struct Case {
    std::string url, folder;
    std::optional<std::string> want;
  } cases[] = {
      {"http://h/u/format.dat", "{app}xxx\\", base + "format.dat"},
      {"http://h/u/oldfilm.dat", "{app}xxx\\Data\\", base + "Data/oldfilm.dat"},
      {"http://h/u/a.png", "{app}xxxFormat/", base + "Format/a.png"},
      {"http://h/u/a", "{app}xxx\\..\\", std::nullopt},
      {"http://h/u/a", "{app}xxx\\Data\\..\\..\\x\\", std::nullopt},
      {"http://h/u/a", "{app}xxx\\\\etc\\", std::nullopt},  // absolute once the one separator goes
      {"http://h/u/a", "{app}xxx\\out\\", std::nullopt},    // a link out of the folder
      {"http://h/u/", "{app}xxx\\", std::nullopt},
      {"http://h/u/..", "{app}xxx\\", std::nullopt},
      {"http://h/u/a", "short", std::nullopt},
  };
  // The first eight characters of the folder line are dropped, then one leading separator:
  // "{app}xxx\Data\" leaves "Data/" and "{app}xxxFormat/" leaves "Format/". "short" has only five
  // characters and is refused. The address gives just the name after its last slash, which may be
  // neither empty nor "..".
  for (const Case& c : cases)
    EXPECT_EQ(UpdateTargetPath(base, {c.url, c.folder}), c.want) << c.folder << " " << c.url;
}

TEST(UpdateCheck, SignedManifestsAreComparedWithTheInstalledVersion) {
  Publisher publisher;
  Publisher stranger;
  LoopbackServer server;
  UpdateSource source{server.Endpoint(), publisher.Key()};
  struct Case {
    const char* what;
    // Runs just before its own case is checked, since the cases share one server and what an
    // earlier one put there stays.
    std::function<void()> serve;
    UpdateSource source;
    UpdateCheckStatus want;
  } cases[] = {
      {"newer", [&] { server.Signed(publisher, kManifestPath, "1.5\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNewer},
      {"same", [&] { server.Signed(publisher, kManifestPath, "1.0\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNotNewer},
      {"older", [&] { server.Signed(publisher, kManifestPath, "0.9\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNotNewer},
      {"not a number", [&] { server.Signed(publisher, kManifestPath, "v2\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNotNewer},
      {"signed garbage", [&] { server.Signed(publisher, kManifestPath, "2.0\nno markers\n"); }, source,
       UpdateCheckStatus::kUnreadable},
      {"wrong signer",
       [&] {
         server.Put(kManifestPath, "9.0\nn\n<download>\n<end>\n");
         // The signature is genuine and fits the text, so only the check against the source's own
         // key can refuse it.
         server.Put(std::string(kManifestPath) + ".sig", stranger.Sign("9.0\nn\n<download>\n<end>\n"));
       },
       source, UpdateCheckStatus::kNothingFetched},
      {"tampered",
       [&] {
         // Signing first and then replacing the text leaves the signature of version 1.5 beside a
         // manifest that claims 9.5.
         server.Signed(publisher, kManifestPath, "1.5\nn\n<download>\n<end>\n");
         server.Put(kManifestPath, "9.5\nn\n<download>\n<end>\n");
       },
       source, UpdateCheckStatus::kNothingFetched},
      {"unsigned",
       [&] {
         server.Put(kManifestPath, "9.0\nn\n<download>\n<end>\n");
         // Replaces the signature that an earlier case left on the shared server.
         server.Put(std::string(kManifestPath) + ".sig", "");
       },
       source, UpdateCheckStatus::kNothingFetched},
      {"no endpoint", [] {}, UpdateSource{"", publisher.Key()}, UpdateCheckStatus::kNothingFetched},
      {"no key", [&] { server.Signed(publisher, kManifestPath, "1.5\nn\n<download>\n<end>\n"); },
       UpdateSource{server.Endpoint(), ""}, UpdateCheckStatus::kNothingFetched},
      {"nobody there", [] {}, UpdateSource{"http://127.0.0.1:1", publisher.Key()},
       UpdateCheckStatus::kNothingFetched},
  };
  for (const Case& c : cases) {
    c.serve();
    // With 1.0 installed, 1.5 is newer while 1.0 and 0.9 are not. A bad signature gives the same
    // status as an unreachable server; kUnreadable is kept for text that was properly signed but
    // does not parse.
    EXPECT_EQ(CheckManifest(c.source, 1.0).Status, c.want) << c.what;
  }
}

namespace {

// Runs a download to its end and returns its last state.
UpdateDownload::State RunDownload(UpdateDownload& d) {
  d.Start();
  // Polls for about ten seconds (1000 times 10 ms). Coming back with kRunning means the time ran
  // out, which no case wants, so a hang fails the test instead of blocking it.
  for (int i = 0; i < 1000; ++i) {
    UpdateDownload::State s = d.Read().Now;
    if (s != UpdateDownload::State::kRunning) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return UpdateDownload::State::kRunning;
}

}  // namespace

TEST(UpdateDownload, StagesSignedFilesAndRefusesTheRest) {
  Publisher publisher;
  Publisher stranger;
  using State = UpdateDownload::State;
  struct Case {
    const char* what;
    std::function<void(LoopbackServer&)> serve;
    std::string folder;
    State want;
  } cases[] = {
      {"good", [&](LoopbackServer& s) { s.Signed(publisher, "/f/new.dat", "new contents"); },
       "{app}xx\\Data\\", State::kDone},
      {"wrong signature",
       [&](LoopbackServer& s) {
         s.Put("/f/new.dat", "new contents");
         s.Put("/f/new.dat.sig", stranger.Sign("new contents"));
       },
       "{app}xx\\Data\\", State::kDownloadFailed},
      {"no signature", [&](LoopbackServer& s) { s.Put("/f/new.dat", "new contents"); }, "{app}xx\\Data\\",
       State::kDownloadFailed},
      {"cut short",
       [&](LoopbackServer& s) {
         s.Put("/f/new.dat", "cut:100:only part");
         // The signature fits the part that is sent, so the refusal has to come from the missing
         // length and not from the signature.
         s.Put("/f/new.dat.sig", publisher.Sign("only part"));
       },
       "{app}xx\\Data\\", State::kDownloadFailed},
      {"escaping folder", [&](LoopbackServer& s) { s.Signed(publisher, "/f/new.dat", "x"); },
       "{app}xx\\..\\..\\", State::kDownloadFailed},
      {"missing file", [](LoopbackServer&) {}, "{app}xx\\Data\\", State::kLengthFailed},
  };
  for (const Case& c : cases) {
    // A fresh server and folder for each case, so nothing staged or served earlier can make a
    // later case pass.
    LoopbackServer server;
    c.serve(server);
    testsupport::TempDir dir;
    std::string folder = dir.path().string() + "/";
    WriteText(dir.path() / "Data" / "new.dat", "old contents");
    UpdateDownload download(folder, {server.Endpoint(), publisher.Key()},
                            {{server.Url("/f/new.dat"), c.folder}});
    EXPECT_EQ(RunDownload(download), c.want) << c.what;
    // Live files are never written by the download.
    EXPECT_EQ(ReadText(dir.path() / "Data" / "new.dat"), "old contents") << c.what;
    if (c.want == State::kDone) {
      ASSERT_EQ(download.Targets(), std::vector<std::string>{folder + "Data/new.dat"});
      // The new contents wait in the staging folder under a path derived from the target; moving
      // them into place is left to the install.
      EXPECT_EQ(ReadText(StagedPathFor(folder, folder + "Data/new.dat")), "new contents");
    } else {
      // A failed download removes the whole staging folder, so no half-finished set is left to
      // install.
      EXPECT_FALSE(fs::exists(StagingFolder(folder))) << c.what;
    }
  }
}

namespace {

// A program folder with an old version of three files, the new version
// staged and signed, and Update.dat written, as a finished download leaves it.
struct StagedFolder {
  // The order of these members matters: the folder is built from the directory and the targets
  // from the folder.
  testsupport::TempDir dir;
  std::string folder = dir.path().string() + "/";
  std::vector<std::string> targets = {folder + "quintara", folder + "format.dat", folder + "Data/added.dat"};
  explicit StagedFolder(const Publisher& p) {
    WriteText(dir.path() / "quintara", "old program");
    WriteText(dir.path() / "format.dat", "old catalogue");
    // The third target has no old version, so an install has two files to set aside but three to
    // put in place.
    for (const std::string& t : targets) {
      std::string staged = StagedPathFor(folder, t);
      std::string body = "new " + fs::path(t).filename().string();
      WriteText(staged, body);
      WriteText(staged + ".sig", p.Sign(body));
    }
    EXPECT_TRUE(WriteUpdateDat(folder, targets));
  }
  // "old", "new" or "mixed".
  std::string Version() const {
    // The old version also requires that the added file is absent. Any other blend, such as a new
    // program beside the old catalogue, counts as mixed.
    bool all_old = ReadText(targets[0]) == "old program" && ReadText(targets[1]) == "old catalogue" &&
                   !fs::exists(targets[2]);
    bool all_new = ReadText(targets[0]) == "new quintara" && ReadText(targets[1]) == "new format.dat" &&
                   ReadText(targets[2]) == "new added.dat";
    return all_old ? "old" : all_new ? "new" : "mixed";
  }
  // True when neither set-aside ".old" files nor the staging folder, Update.dat or the journal
  // remain.
  bool Clean() const {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path()))
      if (e.path().extension() == ".old") return false;
    return !fs::exists(StagingFolder(folder)) && !fs::exists(UpdateDatPath(folder)) &&
           !fs::exists(dir.path() / "Update.journal");
  }
};

}  // namespace

TEST(UpdateInstall, PutsSignedFilesInPlaceOrLeavesTheOldOnes) {
  Publisher publisher;
  {
    StagedFolder f(publisher);
    EXPECT_EQ(InstallStagedUpdate(f.folder, publisher.Key()), InstallResult::kInstalled);
    EXPECT_EQ(f.Version(), "new");
    EXPECT_TRUE(f.Clean());
  }
  {
    StagedFolder f(publisher);
    // Only the second of three files is changed and its signature stays as it was. The program
    // must remain old as well: one bad file refuses the whole set.
    WriteText(StagedPathFor(f.folder, f.targets[1]), "tampered after the download");
    EXPECT_EQ(InstallStagedUpdate(f.folder, publisher.Key()), InstallResult::kRefused);
    EXPECT_EQ(f.Version(), "old");
    EXPECT_TRUE(f.Clean());
  }
  {
    StagedFolder f(publisher);
    // The files are properly signed, but the key given belongs to another publisher.
    EXPECT_EQ(InstallStagedUpdate(f.folder, Publisher().Key()), InstallResult::kRefused);
    EXPECT_EQ(f.Version(), "old");
  }
}

TEST(UpdateInstall, ACrashAtAnyStepLeavesTheOldOrTheNewVersion) {
  Publisher publisher;
  // Five moves (two old files aside, three new in) and the commit.
  for (int stop = 1; stop <= 6; ++stop) {
    StagedFolder f(publisher);
    pid_t child = fork();
    if (child == 0) {
      // Passing a stop makes the install end the process at that step. Exit code 9 below proves it
      // got there, as the child would otherwise leave with 0. The files it moved stay on disk for
      // the parent to recover.
      InstallStagedUpdate(f.folder, publisher.Key(), stop);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9) << "stop " << stop;
    // Stops 1 to 5 fall before the commit, so recovery brings back the old files and returns true.
    // At stop 6 the update is already committed: the new version stays and the result is false.
    bool restored = RecoverInterruptedUpdate(f.folder);
    EXPECT_EQ(f.Version(), stop < 6 ? "old" : "new") << "stop " << stop;
    EXPECT_EQ(restored, stop < 6) << "stop " << stop;
    EXPECT_TRUE(f.Clean()) << "stop " << stop;
  }
}

TEST(Upgrader, InstallsTheStagedProgramAndStartsItAgain) {
  Publisher publisher;
  testsupport::TempDir dir;
  std::string folder = dir.path().string() + "/";
  // The command below names no folder, so the upgrader is copied into the one it is to update.
  fs::copy_file(testsupport::ProgramDir() / "upgrade", dir.path() / "upgrade");
  // Stand-ins for the program: each says its version when started.
  auto program = [&](const std::string& version) {
    // The script writes its version into a file beside itself, which shows both that it was
    // started and which version ran.
    return "#!/bin/sh\necho " + version + " > \"$(dirname \"$0\")/started\"\n";
  };
  WriteText(dir.path() / "quintara", program("1.0"));
  fs::permissions(dir.path() / "quintara", fs::perms::owner_all);
  std::string staged = StagedPathFor(folder, folder + "quintara");
  WriteText(staged, program("2.0"));
  // The staged file needs the execute permission too, since it becomes the program that is
  // started.
  fs::permissions(staged, fs::perms::owner_all);
  WriteText(staged + ".sig", publisher.Sign(program("2.0")));
  ASSERT_TRUE(WriteUpdateDat(folder, {folder + "quintara"}));
  // The key to check the signatures with comes from this settings file; the command line does not
  // carry it.
  WriteText(dir.path() / "Se001.ini", "[Links]\nPublisherKey=" + publisher.Key() + "\n");

  int status = -1;
  testsupport::RunCommand("'" + folder + "upgrade' 0", &status);
  EXPECT_EQ(status, 0);
  // The upgrader may exit before the program it started has written its file, so this waits up to
  // five seconds (500 times 10 ms).
  for (int i = 0; i < 500 && !fs::exists(dir.path() / "started"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadText(dir.path() / "started"), "2.0\n");
  EXPECT_FALSE(fs::exists(UpdateDatPath(folder)));
  EXPECT_FALSE(fs::exists(StagingFolder(folder)));
}
