/*
 * Reads release.json into a ReleaseInfo and decides whether it may be used together with a
 * manifest. ParseRelease checks the form of the text, ReleaseMismatch compares the parsed release
 * with the manifest, and ReleaseOutdated holds its dates against the newest one seen and the
 * present time. The last two return a reason as text, where empty means accepted. No state is kept
 * between calls.
 */
#include "maintenance/update_release.h"

#include <sodium.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <set>

#include "maintenance/installed_version.h"

namespace maintenance {
namespace fs = std::filesystem;
namespace {

// Upper-case digits are refused, so a hash that passes has the spelling Sha256Hex gives and the
// two can be compared as plain text.
bool IsHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!std::isdigit((unsigned char)c) && (c < 'a' || c > 'f')) return false;
  return true;
}

// A plain relative path: no root, no "." or ".." part, no empty part.
bool IsPlainRelative(const std::string& target) {
  if (target.empty() || target.front() == '/' || target.back() == '/' ||
      target.find('\\') != std::string::npos)
    return false;
  for (const fs::path& part : fs::path(target))
    if (part == "." || part == ".." || part.empty()) return false;
  return true;
}

// A missing key or a value that is no string gives an empty text, which the checks in ParseRelease
// then refuse.
std::string Text(const QJsonObject& o, const char* key) { return o.value(key).toString().toStdString(); }

}  // namespace

// The pointer leads into Files and holds until that vector changes; null means no exact match.
const ReleaseFile* ReleaseInfo::Find(const std::string& target) const {
  for (const ReleaseFile& f : Files)
    if (f.Target == target) return &f;
  return nullptr;
}

// Fixed width and zero padding make text order the same as time order, which ReleaseOutdated
// relies on.
bool IsReleaseTime(const std::string& t) {
  static const char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (kForm[i] == 'd' ? !std::isdigit((unsigned char)t[i]) : t[i] != kForm[i]) return false;
  return true;
}

std::string ReleaseTime(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

std::string ReleaseTimeNow() { return ReleaseTime(std::time(nullptr)); }

std::optional<ReleaseInfo> ParseRelease(const std::string& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  ReleaseInfo r;
  r.Version = Text(o, "version");
  r.Date = Text(o, "date");
  r.Expires = Text(o, "expires");
  if (r.Version.empty() || !IsReleaseTime(r.Date) || !IsReleaseTime(r.Expires) || !o.value("files").isArray())
    return std::nullopt;
  std::set<std::string> seen;
  for (const QJsonValue& v : o.value("files").toArray()) {
    const QJsonObject f = v.toObject();
    ReleaseFile file;
    file.Target = Text(f, "target");
    file.Sha256 = Text(f, "sha256");
    // A size that is missing or no number becomes -1 and falls to the size < 0 test below.
    const double size = f.value("size").toDouble(-1);
    const std::string mode = Text(f, "mode");
    // 9.0e15 lies under 2^53, up to which a double holds whole numbers exactly, so the cast to
    // int64_t cannot overflow. The insert fails for a target already listed.
    if (!IsPlainRelative(file.Target) || !IsHex64(file.Sha256) || size < 0 || size > 9.0e15 ||
        (mode != "0755" && mode != "0644") || !seen.insert(file.Target).second)
      return std::nullopt;
    file.Size = int64_t(size);
    file.Executable = mode == "0755";
    r.Files.push_back(std::move(file));
  }
  return r;
}

// Works on the text of the paths without touching the disk: "/opt/app" and "/opt/app/lib/a.so"
// give "lib/a.so".
std::string RelativeTarget(const std::string& program_folder, const std::string& target) {
  return fs::path(target).lexically_relative(fs::path(program_folder)).generic_string();
}

std::string ReleaseMismatch(const UpdateManifest& m, const ReleaseInfo& r, const std::string& folder) {
  if (ReadVersionNumber(r.Version) != m.Version) return "the release is not the manifest's version";
  std::set<std::string> listed;
  for (const UpdateFile& f : m.Files) {
    std::optional<std::string> target = UpdateTargetPath(folder, f);
    if (!target) return "a file of the manifest would leave the program folder";
    const std::string relative = RelativeTarget(folder, *target);
    if (!listed.insert(relative).second) return "the manifest names " + relative + " twice";
    if (!r.Find(relative)) return "the release does not list " + relative;
  }
  // Each manifest target was found in the release and ParseRelease lets no target repeat, so equal
  // counts mean equal sets; 3 listed against 4 files leaves one the manifest lacks.
  if (listed.size() != r.Files.size()) return "the release lists files the manifest does not";
  if (!listed.count(kVersionFile)) return "the release does not carry its version.txt";
  return {};
}

std::string ReleaseOutdated(const ReleaseInfo& r, const std::string& newest_seen, const std::string& now) {
  // An empty or malformed newest_seen skips this test; an equal date passes, so the same release
  // can be checked again.
  if (IsReleaseTime(newest_seen) && r.Date < newest_seen) return "the release is older than one already seen";
  if (r.Expires < now) return "the release has expired";
  return {};
}

std::string Sha256Hex(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace maintenance
