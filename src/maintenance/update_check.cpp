/*
 * Asks the configured server whether a newer version exists. FromSettings supplies address and
 * key, ManifestUrl builds the manifest's address, and CheckManifest parses the fetched text only
 * once its signature holds, so unsigned text never reaches the parser.
 */
#include "maintenance/update_check.h"

#include "maintenance/update_http.h"
#include "maintenance/update_signature.h"
#include "settings/settings_store.h"

namespace maintenance {
namespace {
constexpr int64_t kManifestLimit = 1 << 20;
constexpr int64_t kSignatureLimit = 1024;
}  // namespace

UpdateSource UpdateSource::FromSettings(const settings::SettingsStore& store) {
  return {store.Link(settings::links::kUpdateHost), store.Link(settings::links::kPublisherKey)};
}

std::string UpdateSource::ManifestUrl() const {
  std::string base = Endpoint;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.find("://") == std::string::npos) base = "https://" + base;
  return base + "/update/vantro/up.txt";
}

UpdateCheckResult CheckManifest(const UpdateSource& source, double installed) {
  UpdateCheckResult result;
  std::optional<std::string> key = ParsePublisherKey(source.PublisherKey);
  // Without a usable key no request is sent, since no answer could pass the signature check.
  if (source.Endpoint.empty() || !key) return result;
  std::string url = source.ManifestUrl();
  std::optional<std::string> text = UpdateHttp::Fetch(url, kManifestLimit);
  if (!text || text->empty()) return result;
  std::optional<std::string> signature = UpdateHttp::Fetch(url + ".sig", kSignatureLimit);
  if (!signature || !VerifyDetached(*text, *signature, *key)) return result;

  std::optional<UpdateManifest> manifest = ParseManifest(*text);
  if (!manifest) {
    result.Status = UpdateCheckStatus::kUnreadable;
    return result;
  }
  result.Manifest = std::move(*manifest);
  // An equal version is not newer. Versions compare as decimal numbers, so 1.10 equals 1.1.
  result.Status =
      result.Manifest.Version > installed ? UpdateCheckStatus::kNewer : UpdateCheckStatus::kNotNewer;
  return result;
}

}  // namespace maintenance
