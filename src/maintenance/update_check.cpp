/*
 * Finds out whether a newer release is published. CheckManifest() fetches the signed manifest,
 * compares its version with the installed one, and only for a newer one fetches the signed release
 * description and checks the two against each other. Text is parsed only after its signature has
 * been verified. RememberRelease() stores the date that later checks receive as NewestSeen.
 */
#include "maintenance/update_check.h"

#include "maintenance/update_http.h"
#include "maintenance/update_signature.h"
#include "settings/settings_store.h"

namespace maintenance {
namespace {
constexpr int64_t kManifestLimit = 1 << 20;
constexpr int64_t kSignatureLimit = 1024;
constexpr const char* kSeenKey = "UpdateRelease";

// Fetched without Good means that the text arrived but its signature is absent or does not match.
struct Signed {
  bool Fetched = false, Good = false;
  std::string Text, Signature;
};

Signed FetchSigned(const std::string& url, const std::string& key) {
  Signed s;
  std::optional<std::string> text = UpdateHttp::Fetch(url, kManifestLimit);
  // An empty body counts as not fetched.
  if (!text || text->empty()) return s;
  s.Fetched = true;
  s.Text = std::move(*text);
  std::optional<std::string> signature = UpdateHttp::Fetch(url + ".sig", kSignatureLimit);
  s.Good = signature && VerifyDetached(s.Text, *signature, key);
  if (signature) s.Signature = std::move(*signature);
  return s;
}

}  // namespace

UpdateSource UpdateSource::FromSettings(const settings::SettingsStore& store) {
  return {store.Link(settings::links::kUpdateHost), store.Link(settings::links::kPublisherKey),
          store.ini().ReadText("Setup", kSeenKey, "")};
}

// The stored date only moves forward: an earlier release leaves it alone, while a stored value
// that is no release time is replaced.
void RememberRelease(const settings::SettingsStore& store, const ReleaseInfo& release) {
  const std::string seen = store.ini().ReadText("Setup", kSeenKey, "");
  if (!IsReleaseTime(seen) || release.Date > seen) store.ini().WriteText("Setup", kSeenKey, release.Date);
}

std::string UpdateSource::ManifestUrl() const {
  std::string base = Endpoint;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An endpoint without a scheme gets https; one that names a scheme keeps it.
  if (base.find("://") == std::string::npos) base = "https://" + base;
  return base + "/update/vantro/up.txt";
}

std::string UpdateSource::ReleaseUrl() const { return ResolvedFileUrl(ManifestUrl(), "release.json"); }

// A full URL is returned unchanged. Against "host/dir/up.txt", "/a.zip" gives "host/a.zip" and
// "a.zip" gives "host/dir/a.zip".
std::string ResolvedFileUrl(const std::string& manifest_url, const std::string& address) {
  if (address.find("://") != std::string::npos) return address;
  const size_t scheme = manifest_url.find("://");
  if (address.rfind("/", 0) == 0) {
    // Starts the search past "://", whose slashes would otherwise be taken for the start of the
    // path.
    const size_t path = manifest_url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return manifest_url.substr(0, path) + address;
  }
  return manifest_url.substr(0, manifest_url.rfind('/') + 1) + address;
}

UpdateCheckResult CheckManifest(const UpdateSource& source, double installed) {
  UpdateCheckResult result;
  if (source.Endpoint.empty()) {
    result.Status = UpdateCheckStatus::kNotConfigured;
    return result;
  }
  auto damaged = [&](std::string why) {
    result.Status = UpdateCheckStatus::kDamaged;
    result.Reason = std::move(why);
    return result;
  };
  std::optional<std::string> key = ParsePublisherKey(source.PublisherKey);
  const std::string url = source.ManifestUrl();
  // Fetched even without a key, so that a failed download is told apart from a missing key. Good
  // is not looked at in that case.
  Signed manifest = FetchSigned(url, key ? *key : std::string());
  if (!manifest.Fetched) return result;
  if (!key) return damaged("no publisher key is configured");
  if (!manifest.Good) return damaged("the manifest's signature is not the publisher's");

  std::optional<UpdateManifest> parsed = ParseManifest(manifest.Text);
  if (!parsed) {
    result.Status = UpdateCheckStatus::kUnreadable;
    return result;
  }
  result.Manifest = std::move(*parsed);
  // Returns before the release is requested; the result still carries the manifest.
  if (result.Manifest.Version <= installed) {
    result.Status = UpdateCheckStatus::kNotNewer;
    return result;
  }
  Signed release = FetchSigned(source.ReleaseUrl(), *key);
  if (!release.Fetched) return result;
  if (!release.Good) return damaged("the release's signature is not the publisher's");
  std::optional<ReleaseInfo> info = ParseRelease(release.Text);
  if (!info) return damaged("release.json is not a release description");
  // File addresses are made absolute before the manifest is compared with the release.
  for (UpdateFile& f : result.Manifest.Files) f.Url = ResolvedFileUrl(url, f.Url);
  // Any folder will do to compare the targets: they are relative.
  if (std::string why = ReleaseMismatch(result.Manifest, *info, "/p/"); !why.empty()) return damaged(why);
  // A valid signature does not show that a release is recent, so its date is also held against the
  // newest one seen and the current time.
  if (std::string why = ReleaseOutdated(*info, source.NewestSeen, ReleaseTimeNow()); !why.empty())
    return damaged(why);
  // The release fields are filled only here, after the last check, so no other status comes with
  // release data.
  result.Release = std::move(*info);
  result.ReleaseText = std::move(release.Text);
  result.ReleaseSignature = std::move(release.Signature);
  result.Status = UpdateCheckStatus::kNewer;
  return result;
}

}  // namespace maintenance
