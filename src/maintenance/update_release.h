#pragma once
// release.json, the second signed file beside the manifest: it binds every
// file of an update to its release, its place, its contents and its mode,
// and dates the release so an old one cannot be served again.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/update_manifest.h"

namespace maintenance {

struct ReleaseFile {
  std::string Target;  // relative to the program folder, "/" separated
  std::string Sha256;  // 64 lower-case hex digits
  int64_t Size = 0;
  bool Executable = false;  // the mode a new file gets: 0755, else 0644
};

struct ReleaseInfo {
  std::string Version;
  std::string Date;     // "YYYY-MM-DDTHH:MM:SSZ", UTC
  std::string Expires;  // the same form
  std::vector<ReleaseFile> Files;
  const ReleaseFile* Find(const std::string& target) const;
};

// Parses release.json; nullopt when it is not one (a field missing or of
// the wrong kind, a malformed date, hash or target, a target twice).
std::optional<ReleaseInfo> ParseRelease(const std::string& json);

// Whether `text` is a time as release.json writes it.
bool IsReleaseTime(const std::string& text);
// A time, and now, in that form.
std::string ReleaseTime(std::time_t t);
std::string ReleaseTimeNow();

// Why the signed manifest and release do not make one update for
// `program_folder` (empty when they do): versions differ, a manifest target
// is named twice or leaves the folder, a file of one is missing from the
// other, or version.txt is not among them.
std::string ReleaseMismatch(const UpdateManifest& manifest, const ReleaseInfo& release,
                            const std::string& program_folder);

// A release older than `newest_seen` (a release time, or empty) or past its
// expiry at `now` is refused; the reason, or empty.
std::string ReleaseOutdated(const ReleaseInfo& release, const std::string& newest_seen,
                            const std::string& now);

// SHA-256 of `data` as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& data);

// The target relative to the program folder, as release.json names it.
std::string RelativeTarget(const std::string& program_folder, const std::string& target);

}  // namespace maintenance
