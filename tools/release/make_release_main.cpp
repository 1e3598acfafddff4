// make_release KEY.pem PROGRAM_DIR VERSION OUT_DIR [--notes TEXT] [--link URL] [--days N]
//
// Signs the files of a program folder into a release that the update check
// accepts. OUT_DIR receives, for the update host's "/update/vantro/":
//   up.txt, up.txt.sig             the manifest and its signature
//   release.json, release.json.sig version, date, expiry and every file's
//                                  target, SHA-256, size and mode
//   files/TARGET, files/TARGET.sig each file and its signature
// Signatures are raw 64-byte Ed25519 signatures of the whole file, so
//   openssl pkeyutl -verify -pubin -inkey PUB.pem -rawin -in F -sigfile F.sig
// checks them. KEY.pem is the private key as `openssl genpkey -algorithm
// ed25519` writes it. The public key goes to stdout as the PublisherKey line
// of Se001.ini's [Links] section.
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/installed_version.h"
#include "maintenance/update_manifest.h"
#include "maintenance/update_release.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "make_release: %s\n", why.c_str());
  std::exit(1);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) Die("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  if (!out) Die("cannot write " + p.string());
}

// The 32-byte seed of a PKCS#8 Ed25519 private key in PEM.
std::string SeedFromPem(const std::string& pem) {
  const std::string begin = "-----BEGIN PRIVATE KEY-----", end = "-----END PRIVATE KEY-----";
  const size_t b = pem.find(begin), e = pem.find(end);
  if (b == std::string::npos || e == std::string::npos || e < b) Die("the key is not a PEM private key");
  const std::string base64 = pem.substr(b + begin.size(), e - b - begin.size());
  unsigned char der[128];
  size_t length = 0;
  if (sodium_base642bin(der, sizeof der, base64.data(), base64.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    Die("the key's PEM text is not base64");
  // SEQUENCE { INTEGER 0, SEQUENCE { OID 1.3.101.112 }, OCTET STRING { OCTET STRING (32) } }
  static const unsigned char kPrefix[] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                          0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
  if (length != sizeof kPrefix + 32 || !std::equal(kPrefix, kPrefix + sizeof kPrefix, der))
    Die("the key is not an Ed25519 private key");
  return std::string(reinterpret_cast<char*>(der) + sizeof kPrefix, 32);
}

struct Signer {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  std::string Sign(const std::string& data) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
    return std::string(reinterpret_cast<char*>(sig), sizeof sig);
  }
  void WriteSigned(const fs::path& p, const std::string& data) const {
    WriteFile(p, data);
    WriteFile(p.string() + ".sig", Sign(data));
  }
};

// Files of a used program folder that belong to its user, not to a release.
bool UserFile(const std::string& relative) {
  static const std::set<std::string> files = {"Se001.ini",           "User.ini",
                                              "cookies.txt",         "TaskList.json",
                                              "VideoTemp.dat",       "Update.dat",
                                              "Update.journal",      "Update.failed",
                                              "Update.release.json", "Update.release.json.sig",
                                              "Update.lock",         maintenance::kVersionFile};
  static const std::set<std::string> folders = {"UpdateStaging", "MergeVideo", "Download_Video",
                                                "OutputVideo", "Subtitle"};
  const std::string first = relative.substr(0, relative.find('/'));
  return files.count(relative) || (relative.find('/') != std::string::npos && folders.count(first));
}

// Names the manifest can carry as the last part of an address.
bool PlainName(const std::string& relative) {
  return !relative.empty() && std::all_of(relative.begin(), relative.end(), [](char c) {
    return std::isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-' || c == '+' || c == '/';
  });
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: make_release KEY.pem PROGRAM_DIR VERSION OUT_DIR [--notes TEXT] [--link URL] "
                 "[--days N]\n");
    return 2;
  }
  const fs::path key_file = argv[1], program = argv[2], out = argv[4];
  const std::string version = argv[3];
  std::string notes = "Quintara " + version + "\n", link;
  int days = 90;
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--notes")
      notes = std::string(argv[i + 1]) + "\n";
    else if (option == "--link")
      link = argv[i + 1];
    else if (option == "--days")
      days = std::atoi(argv[i + 1]);
    else
      Die("unknown option " + option);
  }
  if (sodium_init() < 0) Die("libsodium cannot start");
  if (maintenance::ReadVersionNumber(version) <= 0 ||
      version.find_first_of(" \t\r\n\"\\") != std::string::npos)
    Die("the version must be a decimal number such as 1.1");
  if (days <= 0) Die("--days must be above 0");
  if (notes.find("<download>") != std::string::npos || notes.find("<link>") != std::string::npos)
    Die("the notes may not hold the manifest's markers");
  if (!fs::is_directory(program)) Die(program.string() + " is not a folder");

  Signer signer;
  const std::string seed = SeedFromPem(ReadFile(key_file));
  crypto_sign_seed_keypair(signer.pk, signer.sk, reinterpret_cast<const unsigned char*>(seed.data()));

  // Every file of the folder but the user's, and version.txt for this version.
  std::vector<std::pair<std::string, std::string>> files;  // relative target, contents
  std::vector<bool> executable;
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(program)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const std::string relative = fs::relative(e.path(), program).generic_string();
    if (!UserFile(relative)) names.push_back(relative);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& relative : names) {
    if (!PlainName(relative)) Die("the name " + relative + " cannot travel in the manifest");
    struct stat st {};
    if (::stat((program / relative).c_str(), &st) != 0) Die("cannot read " + relative);
    files.push_back({relative, ReadFile(program / relative)});
    executable.push_back((st.st_mode & 0111) != 0);
  }
  files.push_back({maintenance::kVersionFile, version + "\n"});
  executable.push_back(false);

  const std::time_t now = std::time(nullptr);
  std::string manifest =
      version + "\n" + notes + (link.empty() ? "" : "<link>" + link + "\n") + "<download>\n";
  std::string release =
      "{\n  \"version\": " + JsonText(version) + ",\n  \"date\": " + JsonText(maintenance::ReleaseTime(now)) +
      ",\n  \"expires\": " + JsonText(maintenance::ReleaseTime(now + std::time_t(days) * 86400)) +
      ",\n  \"files\": [\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [relative, data] = files[i];
    const size_t slash = relative.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    manifest += "files/" + relative + "\n{Folder}" + folder + "\n";
    release += std::string("    {\"target\": ") + JsonText(relative) + ", \"sha256\": \"" +
               maintenance::Sha256Hex(data) + "\", \"size\": " + std::to_string(data.size()) +
               ", \"mode\": \"" + (executable[i] ? "0755" : "0644") + "\"}" +
               (i + 1 < files.size() ? "," : "") + "\n";
    signer.WriteSigned(out / "files" / relative, data);
  }
  manifest += "<end>\n";
  release += "  ]\n}\n";

  // What the program will read back, read back here first.
  std::optional<maintenance::UpdateManifest> parsed = maintenance::ParseManifest(manifest);
  std::optional<maintenance::ReleaseInfo> info = maintenance::ParseRelease(release);
  if (!parsed || !info) Die("the release does not read back");
  if (std::string why = maintenance::ReleaseMismatch(*parsed, *info, "/p/"); !why.empty()) Die(why);
  signer.WriteSigned(out / "up.txt", manifest);
  signer.WriteSigned(out / "release.json", release);

  char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, signer.pk, sizeof signer.pk);
  std::printf("PublisherKey=%s\n", hex);
  std::fprintf(stderr, "make_release: %zu files of version %s in %s\n", files.size(), version.c_str(),
               out.c_str());
  return 0;
}
