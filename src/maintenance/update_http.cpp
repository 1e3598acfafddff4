/*
 * Runs single blocking curl requests and gives a result only for a completed transfer with status
 * 200. Open makes a handle with the common stall limits, each request adds its own options, and
 * the write callbacks enforce size limits while data arrives: taking fewer bytes than offered
 * makes curl abort.
 */
#include "maintenance/update_http.h"

#include <cstdio>
#include <memory>

#include "net/curl_handle.h"

namespace maintenance {
namespace {

using net::CurlPtr;

CurlPtr Open(const std::string& url) {
  CurlPtr c = net::OpenCurl(url, UpdateHttp::kAgent);
  if (!c) return nullptr;
  // A stalled server: less than 1 byte/s for 15 s ends the transfer.
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 15L);
  return c;
}

long Status(CURL* c) { return net::ResponseCode(c); }

struct MemorySink {
  std::string* body;
  int64_t limit;
};

size_t WriteMemory(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<MemorySink*>(user);
  size_t bytes = size * n;
  // Tested before appending, so the body never outgrows the limit: with a limit of 1024 and 1000
  // bytes held, 24 more fit and 25 end the transfer.
  if (static_cast<int64_t>(sink->body->size() + bytes) > sink->limit) return 0;
  sink->body->append(data, bytes);
  return bytes;
}

// State of one Download call. The pointers are borrowed and must stay valid until
// curl_easy_perform returns.
struct FileSink {
  std::FILE* file;
  int64_t written = 0;
  int64_t expected;
  const std::function<void(int64_t)>* progress;
  const std::atomic<bool>* cancel;
};

size_t WriteFile(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  size_t bytes = size * n;
  // Cancelling is noticed only when a piece arrives; on a silent connection the low-speed limit
  // ends the transfer instead.
  if (sink->cancel->load() || sink->written + static_cast<int64_t>(bytes) > sink->expected) return 0;
  if (std::fwrite(data, 1, bytes, sink->file) != bytes) return 0;
  sink->written += static_cast<int64_t>(bytes);
  if (*sink->progress) (*sink->progress)(sink->written);
  return bytes;
}

}  // namespace

std::optional<int64_t> UpdateHttp::ContentLength(const std::string& url) {
  CurlPtr c = Open(url);
  if (!c) return std::nullopt;
  curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, 30L);
  if (curl_easy_perform(c.get()) != CURLE_OK || Status(c.get()) != 200) return std::nullopt;
  // curl reports -1 when the server named no length, which has to stay distinct from a true length
  // of 0.
  curl_off_t length = -1;
  if (curl_easy_getinfo(c.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
    return std::nullopt;
  return static_cast<int64_t>(length);
}

std::optional<std::string> UpdateHttp::Fetch(const std::string& url, int64_t limit) {
  CurlPtr c = Open(url);
  if (!c) return std::nullopt;
  std::string body;
  MemorySink sink{&body, limit};
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, WriteMemory);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, 60L);
  if (curl_easy_perform(c.get()) != CURLE_OK || Status(c.get()) != 200) return std::nullopt;
  return body;
}

bool UpdateHttp::Download(const std::string& url, const std::string& path, int64_t expected,
                          const std::function<void(int64_t)>& progress, const std::atomic<bool>& cancel) {
  CurlPtr c = Open(url);
  if (!c) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  FileSink sink{file.get(), 0, expected, &progress, &cancel};
  // Unlike the other requests, this one adds no total time-out, so a large file may take long as
  // long as bytes keep coming.
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, WriteFile);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
  CURLcode rc = curl_easy_perform(c.get());
  // fwrite may leave data in the stdio buffer, so a full disk may show only at this flush.
  bool flushed = std::fflush(file.get()) == 0;
  return rc == CURLE_OK && flushed && Status(c.get()) == 200 && sink.written == expected && !cancel.load();
}

}  // namespace maintenance
