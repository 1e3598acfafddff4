/*
 * Builds libcurl easy handles that share one set of protocol, certificate and time-out settings,
 * and reads back a transfer's status. The authorities file name is process-wide state behind a
 * mutex, read once per handle, so a change affects only handles opened afterwards.
 */
#include "net/curl_handle.h"

#include <mutex>

namespace net {
namespace {

// Guards the authorities file name.
std::mutex authorities_mutex;
std::string authorities;

}  // namespace

void SetCertificateAuthorities(const std::string& pem_file) {
  std::lock_guard lock(authorities_mutex);
  authorities = pem_file;
}

CurlPtr OpenCurl(const std::string& url, const char* agent) {
  // A function-local static is initialised once even when threads race here, and its result is
  // kept: after a failure, later calls return null too.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return nullptr;
  CurlPtr c(curl_easy_init());
  if (!c) return nullptr;
  curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.get(), CURLOPT_USERAGENT, agent);
  curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  {
    std::lock_guard lock(authorities_mutex);
    // libcurl copies the text, so the handle outlives a later change.
    if (!authorities.empty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, authorities.c_str());
  }
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 6L);
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  return c;
}

long ResponseCode(CURL* c) {
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace net
