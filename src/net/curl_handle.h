#pragma once
// The libcurl handle every HTTP(S) request of the program starts from.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace net {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

// A handle for `url` sending `agent`: http and https only, real certificate
// and host checks, no redirects (callers decide which to follow), a 6 s
// connect time-out, no signals. Null when libcurl cannot start. Any thread.
CurlPtr OpenCurl(const std::string& url, const char* agent);

// Certificates of https peers are checked against the authorities in this
// PEM file instead of the system's store; empty (the default) means the
// system's store. Checks stay on either way. Tests point it at a self-signed
// certificate of their own. Any thread.
void SetCertificateAuthorities(const std::string& pem_file);

// The status code of the last answer, 0 when none came.
long ResponseCode(CURL* c);

}  // namespace net
