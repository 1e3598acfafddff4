#pragma once
#include <string>

#include "maintenance/update_manifest.h"

namespace settings {
class SettingsStore;
}

namespace maintenance {

// The version this build installs, as the about dialog shows it.
inline constexpr const char* kProgramVersion = "1.0";

// Where the update check asks, from the [Links] settings.
struct UpdateSource {
  std::string Endpoint;      // "host[:port]" or "http(s)://host[:port]"; empty: not configured
  std::string PublisherKey;  // 64 hex digits; empty or malformed: nothing can be trusted
  static UpdateSource FromSettings(const settings::SettingsStore& store);
  // Endpoint + "/update/vantro/up.txt"; an endpoint without a scheme is https.
  std::string ManifestUrl() const;
};

enum class UpdateCheckStatus {
  kNothingFetched,  // not configured, network failure or a manifest whose signature fails
  kUnreadable,      // fetched and signed, but not a manifest
  kNotNewer,
  kNewer,
};

struct UpdateCheckResult {
  UpdateCheckStatus Status = UpdateCheckStatus::kNothingFetched;
  UpdateManifest Manifest;
};

// Fetches up.txt and its detached signature (the address + ".sig"), checks
// the signature against the publisher's key and compares the version with
// `installed`. Blocking; any thread.
UpdateCheckResult CheckManifest(const UpdateSource& source, double installed);

}  // namespace maintenance
