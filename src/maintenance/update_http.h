#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace maintenance {

// Plain blocking HTTP(S) requests for the update check, over libcurl with the
// system's certificate checks, no redirects and short time-outs. Any thread;
// each call stands alone.
class UpdateHttp {
 public:
  // The Content-Length a HEAD request announces; nullopt on any failure or
  // when the answer is not 200 or has no length.
  static std::optional<int64_t> ContentLength(const std::string& url);

  // The whole body of a 200 answer, refused when longer than `limit` bytes.
  static std::optional<std::string> Fetch(const std::string& url, int64_t limit);

  // Writes the body of a 200 answer to `path`, calling `progress` with the
  // bytes written so far; stops when `cancel` turns true. True when exactly
  // `expected` bytes were written and the transfer was not cancelled.
  static bool Download(const std::string& url, const std::string& path, int64_t expected,
                       const std::function<void(int64_t)>& progress, const std::atomic<bool>& cancel);

  // The agent name every request sends.
  static constexpr const char* kAgent = "quintara";
};

}  // namespace maintenance
