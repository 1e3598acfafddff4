#pragma once
#include <string>

#include "maintenance/installed_version.h"
#include "maintenance/update_manifest.h"
#include "maintenance/update_release.h"

namespace settings {
class SettingsStore;
}

namespace maintenance {

// An installed copy (UserFolders::Installed) is updated by the package
// manager that installed it, never by the program itself.
inline constexpr const char* kPackageManagedText =
    "This copy is installed by the system's package manager; update it there.";

// Where the update check asks, from the [Links] settings.
struct UpdateSource {
  std::string Endpoint;      // "host[:port]" or "http(s)://host[:port]"; empty: not configured
  std::string PublisherKey;  // 64 hex digits; empty or malformed: nothing can be trusted
  std::string NewestSeen;    // the date of the newest release seen so far; older ones are refused
  static UpdateSource FromSettings(const settings::SettingsStore& store);
  // Endpoint + "/update/vantro/up.txt"; an endpoint without a scheme is https.
  std::string ManifestUrl() const;
  // release.json beside the manifest.
  std::string ReleaseUrl() const;
};

// The newest release date seen, kept in Se001.ini.
void RememberRelease(const settings::SettingsStore& store, const ReleaseInfo& release);

// A file address of the manifest read against the manifest's own address:
// "files/quintara" is fetched from beside up.txt.
std::string ResolvedFileUrl(const std::string& manifest_url, const std::string& address);

enum class UpdateCheckStatus {
  kNotConfigured,   // no update host
  kNothingFetched,  // network failure
  kDamaged,         // a signature fails, or the signed files do not make one current update
  kUnreadable,      // fetched and signed, but not a manifest
  kNotNewer,
  kNewer,
};

struct UpdateCheckResult {
  UpdateCheckStatus Status = UpdateCheckStatus::kNothingFetched;
  UpdateManifest Manifest;  // file addresses resolved
  ReleaseInfo Release;
  std::string ReleaseText, ReleaseSignature;  // as fetched, for the upgrader to check again
  std::string Reason;                         // why kDamaged
};

// Fetches up.txt and release.json with their detached signatures (the
// address + ".sig"), checks both against the publisher's key, that they
// describe one update that is neither older than the newest seen nor
// expired, and compares the version with `installed`. Blocking; any thread.
UpdateCheckResult CheckManifest(const UpdateSource& source, double installed);

}  // namespace maintenance
