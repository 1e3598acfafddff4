/*
 * Follows an update from its manifest to the installed files. The first tests feed text straight
 * to the parsers and path functions; the later ones serve signed files from a loopback server and
 * look at the status or reason that comes back. A check needs a valid signature first, then a
 * readable manifest, then a newer version, and only then a release that agrees with it. Tests of
 * refused updates also check that the program folder kept its old version, since a refusal must
 * come before anything is installed.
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
#include "maintenance/update_release.h"
#include "settings/settings_store.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "update_fixture.h"

namespace fs = std::filesystem;
using namespace maintenance;

using testsupport::LoopbackServer;
using testsupport::Publisher;

namespace {

constexpr const char* kManifestPath = "/update/vantro/up.txt";

void WriteText(const fs::path& p, const std::string& text) {
  // An ofstream does not create missing folders, so they are made first.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

// A manifest is a version line, notes up to the first marker, an optional link, then pairs of
// lines between <download> and <end>: an address and its folder. The first case thus gives 2.5,
// "Better.\n", the link and one file from two lines. A version that is no number reads as 0 and
// still parses, while missing markers or half a pair refuse the whole text. Windows line ends come
// out as plain ones.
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

// The first eight characters of a folder are dropped whatever they are, with one separator after
// them, and backslashes become slashes: "{app}xxx\Data\" leaves "Data/". "short" has only five
// characters and is refused. So is an address whose last part is empty or "..", as it names no
// file.
TEST(UpdateManifest, TargetsStayInsideTheProgramFolder) {
  testsupport::TempDir dir;
  fs::path folder = dir.path() / "prog";
  fs::create_directories(folder / "Data");
  testsupport::TempDir outside;
  // The name "out" looks harmless as text; only following the link shows that files under it would
  // land elsewhere.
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
  for (const Case& c : cases)
    EXPECT_EQ(UpdateTargetPath(base, {c.url, c.folder}), c.want) << c.folder << " " << c.url;
}

// The installed version is 1.5 throughout. A bad signature gives kDamaged before the text is read,
// so the signed garbage is kUnreadable instead. "v2" reads as 0 and is therefore not newer. The
// genuine 9.0 gets as far as asking for its release, which is not served, hence kNothingFetched.
TEST(UpdateCheck, SignedManifestsAreComparedWithTheInstalledVersion) {
  Publisher publisher;
  Publisher stranger;
  LoopbackServer server;
  UpdateSource source{server.Endpoint(), publisher.Key(), ""};
  const std::string plain = "1.5\nn\n<download>\n<end>\n";
  struct Case {
    const char* what;
    std::function<void()> serve;
    UpdateSource source;
    UpdateCheckStatus want;
  } cases[] = {
      {"same", [&] { server.Signed(publisher, kManifestPath, plain); }, source, UpdateCheckStatus::kNotNewer},
      {"older", [&] { server.Signed(publisher, kManifestPath, "0.9\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNotNewer},
      {"not a number", [&] { server.Signed(publisher, kManifestPath, "v2\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNotNewer},
      {"signed garbage", [&] { server.Signed(publisher, kManifestPath, "2.0\nno markers\n"); }, source,
       UpdateCheckStatus::kUnreadable},
      {"newer without its release",
       [&] { server.Signed(publisher, kManifestPath, "9.0\nn\n<download>\n<end>\n"); }, source,
       UpdateCheckStatus::kNothingFetched},
      {"wrong signer",
       [&] {
         // The signature fits this text but was made with another publisher's key, so only the key
         // can give it away.
         server.Put(kManifestPath, "9.0\nn\n<download>\n<end>\n");
         server.Put(std::string(kManifestPath) + ".sig", stranger.Sign("9.0\nn\n<download>\n<end>\n"));
       },
       source, UpdateCheckStatus::kDamaged},
      {"tampered",
       [&] {
         server.Signed(publisher, kManifestPath, plain);
         // Replaces the text alone: the signature still served is the one made for version 1.5.
         server.Put(kManifestPath, "9.5\nn\n<download>\n<end>\n");
       },
       source, UpdateCheckStatus::kDamaged},
      {"unsigned",
       [&] {
         server.Put(kManifestPath, "9.0\nn\n<download>\n<end>\n");
         // The cases share one server, so an empty signature is put over the one an earlier case
         // left there.
         server.Put(std::string(kManifestPath) + ".sig", "");
       },
       source, UpdateCheckStatus::kDamaged},
      {"no endpoint", [] {}, UpdateSource{"", publisher.Key(), ""}, UpdateCheckStatus::kNotConfigured},
      {"no key", [&] { server.Signed(publisher, kManifestPath, plain); },
       UpdateSource{server.Endpoint(), "", ""}, UpdateCheckStatus::kDamaged},
      {"nobody there", [] {}, UpdateSource{"http://127.0.0.1:1", publisher.Key(), ""},
       UpdateCheckStatus::kNothingFetched},
  };
  for (const Case& c : cases) {
    c.serve();
    EXPECT_EQ(CheckManifest(c.source, 1.5).Status, c.want) << c.what;
  }
}

// Only the first line counts, without the blanks around it; a missing file or a blank first line
// falls back to the build's version.
TEST(InstalledVersion, IsVersionTxtOfTheProgramFolder) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  EXPECT_EQ(InstalledVersion(folder), kBuildVersion) << "a folder without the file";
  WriteText(dir.path() / "version.txt", " 1.25 \r\nsecond line\n");
  EXPECT_EQ(InstalledVersion(folder), "1.25");
  WriteText(dir.path() / "version.txt", "\n");
  EXPECT_EQ(InstalledVersion(folder), kBuildVersion);
  EXPECT_EQ(InstalledVersion(testsupport::ProgramDir().string() + "/"), kBuildVersion)
      << "the build writes its own version";
  EXPECT_TRUE(fs::exists(testsupport::ProgramDir() / "version.txt"));
}

// A relative address takes the place of up.txt, one with a leading slash keeps only the manifest's
// host and port, and a full one stands as it is.
TEST(ResolvedFileUrl, ReadsAddressesAgainstTheManifest) {
  const std::string m = "http://127.0.0.1:8/update/vantro/up.txt";
  EXPECT_EQ(ResolvedFileUrl(m, "files/Data/a.dat"), "http://127.0.0.1:8/update/vantro/files/Data/a.dat");
  EXPECT_EQ(ResolvedFileUrl(m, "/other/a.dat"), "http://127.0.0.1:8/other/a.dat");
  EXPECT_EQ(ResolvedFileUrl(m, "https://h/a.dat"), "https://h/a.dat");
}

TEST(ParseRelease, RefusesWhatIsNoRelease) {
  const std::string file =
      R"({"target":"a","sha256":")" + std::string(64, 'a') + R"(","size":1,"mode":"0644"})";
  auto release = [&](const std::string& files, const std::string& date = "2027-01-01T00:00:00Z") {
    return R"({"version":"1.1","date":")" + date + R"(","expires":"2027-04-01T00:00:00Z","files":[)" + files +
           "]}";
  };
  // The unchanged text must parse, or the refusals below would prove nothing about the one thing
  // each of them changes.
  EXPECT_TRUE(ParseRelease(release(file)));
  std::string bad_target = file, bad_hash = file, bad_mode = file;
  bad_target.replace(bad_target.find("\"a\""), 3, "\"../a\"");
  bad_hash.replace(bad_hash.find("aaaa"), 4, "AAAA");
  // A mode beyond plain permissions, here with the set-user-id bit, is refused.
  bad_mode.replace(bad_mode.find("0644"), 4, "4755");
  for (const std::string& text :
       {release(file + "," + file), release(bad_target), release(bad_hash), release(bad_mode),
        release(file, "yesterday"), std::string("[]"), std::string("not json")})
    EXPECT_FALSE(ParseRelease(text)) << text;
}

namespace {

using updatetest::Update;
using State = UpdateDownload::State;

// A program folder that an update must leave as it was.
void ExpectUntouched(const Update& u, const std::string& what) {
  EXPECT_EQ(u.Version(), "1.0") << what;
  EXPECT_TRUE(u.Clean()) << what;
}

}  // namespace

// The wrong files here carry valid signatures of the right publisher, so a signature check alone
// would accept them. What must refuse them is the comparison with the entry that the release holds
// for that place.
TEST(UpdateRelease, EveryFileMustBeItsReleasesFileForItsPlace) {
  // An older release of the same publisher, whose files are genuinely signed.
  testsupport::TempDir old_dir;
  updatetest::FillProgram(old_dir.path(), "1.05");
  struct Case {
    const char* what;
    std::function<void(Update&, const fs::path& older)> serve;
    const char* reason;
  } cases[] = {
      {"from another release",
       [](Update& u, const fs::path& older) {
         for (const char* f : {"files/format.dat", "files/format.dat.sig"})
           u.server.Put(std::string("/update/vantro/") + f, testsupport::FileBytes((older / f).string()));
       },
       "format.dat does not match the release."},
      {"the manifest served as a file",
       [](Update& u, const fs::path&) {
         u.server.Put("/update/vantro/files/format.dat",
                      testsupport::FileBytes((u.release / "up.txt").string()));
         u.server.Put("/update/vantro/files/format.dat.sig",
                      testsupport::FileBytes((u.release / "up.txt.sig").string()));
       },
       "format.dat does not match the release."},
      {"swapped with another of its release",
       [](Update& u, const fs::path&) {
         // Each file moves together with its signature, so both stay genuine and only their places
         // are wrong. Either may be the one reported, so the expected reason names no file.
         for (const char* ext : {"", ".sig"}) {
           u.server.Put(std::string("/update/vantro/files/format.dat") + ext,
                        testsupport::FileBytes((u.release / "files/Data/added.dat").string() + ext));
           u.server.Put(std::string("/update/vantro/files/Data/added.dat") + ext,
                        testsupport::FileBytes((u.release / "files/format.dat").string() + ext));
         }
       },
       "does not match the release."},
  };
  for (const Case& c : cases) {
    Update u;
    // Made with this update's own kit, so the older files are signed with the same key as the
    // current ones.
    const fs::path older = u.kit.Make(old_dir.path(), "1.05");
    c.serve(u, older);
    EXPECT_EQ(u.Stage(), State::kDownloadFailed) << c.what;
    EXPECT_NE(u.reason.find(c.reason), std::string::npos) << c.what << ": " << u.reason;
    ExpectUntouched(u, c.what);
  }
  // The same update served unchanged goes through, which shows that the refusals above come from
  // the swapped files.
  Update u;
  EXPECT_EQ(u.Stage(), State::kDone) << u.reason;
  EXPECT_EQ(InstallStagedUpdate(u.folder, u.kit.Key()).Result, InstallResult::kInstalled);
  EXPECT_EQ(u.Version(), "1.1");
}

TEST(UpdateRelease, ManifestAndReleaseMustMakeOneCurrentUpdate) {
  struct Case {
    const char* what;
    // Changes the served release folder before it is signed again and served.
    std::function<void(const fs::path& release, std::string& newest_seen)> change;
    const char* reason;
  } cases[] = {
      {"a target named twice",
       [](const fs::path& r, std::string&) {
         // "{Folder}" is exactly the eight characters that are dropped, so this pair means the
         // program folder itself and names format.dat a second time.
         std::string m = testsupport::FileBytes((r / "up.txt").string());
         m.replace(m.find("<end>"), 5, "files/format.dat\n{Folder}\n<end>");
         testsupport::WriteBytes(r / "up.txt", m);
       },
       "twice"},
      {"a release older than one seen",
       [](const fs::path&, std::string& seen) { seen = "2999-01-01T00:00:00Z"; },
       "older than one already seen"},
      {"an expired release",
       [](const fs::path& r, std::string&) {
         std::string j = testsupport::FileBytes((r / "release.json").string());
         // 12 is the length of the searched text up to and including the quote that opens the
         // value; the 20 characters replaced are one whole time, so the JSON stays well formed.
         const size_t at = j.find("\"expires\": \"") + 12;
         j.replace(at, 20, "2000-01-01T00:00:00Z");
         testsupport::WriteBytes(r / "release.json", j);
       },
       "expired"},
      {"versions that differ",
       [](const fs::path& r, std::string&) {
         std::string m = testsupport::FileBytes((r / "up.txt").string());
         // The first three characters are the version, 1.1 before this; release.json still says
         // 1.1.
         m.replace(0, 3, "1.2");
         testsupport::WriteBytes(r / "up.txt", m);
       },
       "not the manifest's version"},
  };
  for (const Case& c : cases) {
    Update u;
    std::string seen;
    c.change(u.release, seen);
    // Both files are signed again after the change and before they are served. Otherwise an edited
    // one would fail on its signature, and the rule under test would never be reached.
    for (const char* f : {"up.txt", "release.json"}) u.kit.Resign(u.release / f);
    int fetched = 0;
    testsupport::ReleaseKit::Serve(u.server, u.release);
    // Counts requests for one of the update's files, to show that the check refuses on the
    // manifest and release alone.
    u.server.Handle("/update/vantro/files/format.dat", [&](const httplib::Request&, httplib::Response& res) {
      ++fetched;
      res.status = 404;
    });
    UpdateSource source = u.Source();
    source.NewestSeen = seen;
    // With 1.0 installed the served version is newer, so the check goes on to the release instead
    // of stopping at kNotNewer.
    UpdateCheckResult r = CheckManifest(source, 1.0);
    EXPECT_EQ(r.Status, UpdateCheckStatus::kDamaged) << c.what;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.what << ": " << r.Reason;
    EXPECT_EQ(fetched, 0) << c.what << ": refused before anything is fetched";
    ExpectUntouched(u, c.what);
  }

  // What was seen is kept: a release older than it is refused from then on.
  Update u;
  settings::SettingsStore store(u.folder);
  UpdateCheckResult r = CheckManifest(UpdateSource::FromSettings(store), 1.0);
  ASSERT_EQ(r.Status, UpdateCheckStatus::kNewer) << r.Reason;
  ReleaseInfo later = r.Release;
  // Only the date differs from the served release, as if a much later one had been seen.
  later.Date = "2999-01-01T00:00:00Z";
  RememberRelease(store, later);
  RememberRelease(store, r.Release);  // an older one does not lower it
  EXPECT_EQ(UpdateSource::FromSettings(store).NewestSeen, later.Date);
  // Nothing on the server has changed since the check that gave kNewer; the remembered date alone
  // turns the same release into a refused one.
  EXPECT_EQ(CheckManifest(UpdateSource::FromSettings(store), 1.0).Status, UpdateCheckStatus::kDamaged);
}
