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

// The status code of the last answer, 0 when none came.
long ResponseCode(CURL* c);

}  // namespace net
