#pragma once
// The HTTP requests of the download: checking a link's size and fetching it
// into a file. Plain libcurl, any thread, each call stands alone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace download {

struct HttpTarget {
  std::string Host;  // may end in ":port"
  std::string Path;  // from its first "/"
};

// "http://a.b/c/d" gives host "a.b", path "/c/d"; the scheme is optional
// and an address without "/" gives an empty host and path.
HttpTarget SplitHttpUrl(const std::string& address);

// Redirects that a request follows; beyond this the link counts as broken.
constexpr int kMaxRedirects = 10;

// The content length of `address` in bytes: 0 when the answer announces
// none, -1 when the final status is 400 or above or the exchange fails.
// Only 302 answers are followed; any other status below 400 is the answer.
// A form body turns the request into a POST of that form. `stop`, when set
// from another thread, ends the exchange at once with -1.
int64_t ProbeRemoteSize(const std::string& address, const std::optional<std::string>& form = std::nullopt,
                        const std::atomic<bool>* stop = nullptr);

// The cookie file (UserFolders::CookieFile), Netscape (curl) format: probes,
// transfers and yt-dlp send the cookies it holds for an address. A missing
// or malformed file means no cookies.
std::string CookieFilePath();

struct TransferRequest {
  std::string Link;
  std::string Path;      // the file written, replaced when it exists
  int64_t Expected = 0;  // 0: the server announced no length
  // Called on the transferring thread with the bytes written so far.
  std::function<void(int64_t)> Progress;
  const std::atomic<bool>* Stop = nullptr;  // tested as the bytes come, and while waiting for them
  int StallSeconds = 30;                    // a server silent this long has dropped the download
  std::string* Failure = nullptr;           // when set, why the transfer failed, for the user
};

// Fetches the link into the file, following 302 answers only. True when a
// 200 or 206 answer gave exactly `Expected` bytes (with `Expected` 0, a
// body that ended properly and was not empty), all written, and no stop
// was asked for; more bytes than expected end the transfer at once.
bool TransferToFile(const TransferRequest& request);

// The agent the transfer sends.
constexpr const char* kTransferAgent = "RookIE/1.0";

struct FetchOptions {
  std::ostream* Sink = nullptr;  // also receives the body's bytes, from its start
  // Each received piece of the body (at most kFetchChunk bytes), in order.
  std::function<void(std::string_view)> Chunk;
  const std::atomic<bool>* Stop = nullptr;  // ends the fetch as failed
};
inline constexpr size_t kFetchChunk = 1024;
// Longest a fetch may take, and the most it keeps in memory: a small page or
// picture, never a stream.
inline constexpr long kFetchSeconds = 20;
inline constexpr size_t kFetchLimit = size_t(32) << 20;

// The body of `address` as text (redirects followed, certificates checked),
// sent with kTransferAgent and the cookie file's cookies. Empty when it cannot be fetched: no answer, a
// status of 400 or above, 6 s without a byte, kFetchSeconds in all, a body
// over kFetchLimit or a stop. Any thread; blocks until done.
std::string FetchUrlText(const std::string& address, const FetchOptions& options = {});

}  // namespace download
