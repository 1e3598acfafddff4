/*
 * Measures a link's length, streams a link into a file and reads a small body into memory, through
 * blocking libcurl requests. Each request gets its handle from OpenWithCookies, and its callbacks
 * reach their state through raw pointers that must stay valid until the request ends. The probe
 * and the file transfer follow redirects themselves with a new handle for each hop, while the text
 * fetch leaves that to libcurl. Callbacks end a request by returning a value libcurl takes as an
 * error, so the code after it must tell a deliberate end from a lost connection.
 */
#include "download/http.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "net/curl_handle.h"
#include "settings/user_folders.h"

namespace download {
namespace {

constexpr const char* kProbeAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; InfoPath.2; .NET CLR 2.0.50727)";

// Owns the request headers. libcurl keeps only the pointer to the list, so this object must live
// until the request has run.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// A 301, for instance, counts as a final answer in ProbeRemoteSize and as a failure in
// TransferToFile.
bool IsRedirect(long code) { return code == 302; }

// libcurl resolves a relative Location into a full address. The text belongs to the handle, so it
// is copied before the handle goes away at the end of the hop.
std::string RedirectTarget(CURL* c) {
  char* location = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return {};
  return location;
}

// A handle for `url` that sends the program folder's cookies matching the
// address; libcurl reads the file when the request runs and skips lines it
// cannot parse.
net::CurlPtr OpenWithCookies(const std::string& url, const char* agent) {
  net::CurlPtr c = net::OpenCurl(url, agent);
  if (!c) return c;
  const std::string file = CookieFilePath();
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) curl_easy_setopt(c.get(), CURLOPT_COOKIEFILE, file.c_str());
  return c;
}

// The probe needs the headers only: the body is refused at its first byte.
size_t RefuseBody(char*, size_t, size_t, void*) { return 0; }

// State of one hop of a transfer, shared by WriteFile and CheckStop. `last_bytes` starts at
// construction, so time spent connecting counts as silence too. Fail keeps the first reason and
// returns 0, which a write callback uses to abort.
struct FileSink {
  CURL* curl;
  std::FILE* file;
  const TransferRequest* request;
  int64_t written = 0;
  bool failed = false;
  std::string why;  // of the failure, for the user
  std::chrono::steady_clock::time_point last_bytes = std::chrono::steady_clock::now();
  size_t Fail(std::string reason) {
    failed = true;
    if (why.empty()) why = std::move(reason);
    return 0;
  }
};

bool Stopped(const TransferRequest& r) { return r.Stop && r.Stop->load(); }

size_t WriteFile(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const size_t bytes = size * n;
  sink->last_bytes = std::chrono::steady_clock::now();
  const long code = net::ResponseCode(sink->curl);
  if (IsRedirect(code)) return bytes;  // the redirect's own page is not the file
  const int64_t expected = sink->request->Expected;
  // The status is tested before anything is written, so the text of an error page never lands in
  // the file.
  if (code != 200 && code != 206) return sink->Fail("The server answered HTTP " + std::to_string(code) + ".");
  if (Stopped(*sink->request)) return sink->Fail("The download was stopped.");
  // With 1000 expected and 900 written, a piece of 200 is refused whole and nothing of it is
  // written.
  if (expected > 0 && sink->written + int64_t(bytes) > expected)
    return sink->Fail("The server sent more than the announced size.");
  if (std::fwrite(data, 1, bytes, sink->file) != bytes) return sink->Fail("The file could not be written.");
  sink->written += int64_t(bytes);
  if (sink->request->Progress) sink->request->Progress(sink->written);
  return bytes;
}

// libcurl calls this at least once a second, bytes or not: a stop, or a
// server silent for too long, ends the transfer.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* sink = static_cast<const FileSink*>(user);
  auto* writable = static_cast<FileSink*>(user);
  const auto silent = std::chrono::steady_clock::now() - sink->last_bytes;
  // Fail returns 0, which would mean "carry on" in this callback; the comma expression returns 1
  // instead to abort.
  if (Stopped(*sink->request)) return writable->Fail("The download was stopped."), 1;
  if (silent > std::chrono::seconds(sink->request->StallSeconds))
    return writable->Fail("The server stopped sending."), 1;
  return 0;
}

struct TextSink {
  const FetchOptions* options;
  std::string body;
  bool failed = false;
};

size_t CollectText(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<TextSink*>(user);
  const size_t bytes = size * n;
  const FetchOptions& o = *sink->options;
  // The limit is tested before appending, so the body never grows past kFetchLimit.
  if ((o.Stop && o.Stop->load()) || sink->body.size() + bytes > kFetchLimit) {
    sink->failed = true;
    return 0;
  }
  sink->body.append(data, bytes);
  // A piece of 2500 bytes is passed on as 1024, 1024 and 452. The views point into libcurl's
  // buffer and are valid only during the call. Chunks go out as they arrive, so a listener may
  // have seen part of a fetch that later fails.
  if (o.Chunk)
    for (size_t at = 0; at < bytes; at += kFetchChunk)
      o.Chunk(std::string_view(data + at, std::min(kFetchChunk, bytes - at)));
  return bytes;
}

int StopFlagRaised(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// libcurl looks at `stop` at least once a second, bytes or not; a raised
// flag ends the exchange. Null: nothing to watch.
void WatchStopFlag(CURL* c, const std::atomic<bool>* stop) {
  if (!stop) return;
  // Without this, libcurl leaves its progress meter off and never calls the function set below.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, StopFlagRaised);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, stop);
}

}  // namespace

std::string CookieFilePath() { return settings::Folders().CookieFile(); }

HttpTarget SplitHttpUrl(const std::string& address) {
  std::string rest = address;
  if (rest.rfind("http://", 0) == 0 || rest.rfind("HTTP://", 0) == 0) rest.erase(0, 7);
  if (rest.rfind("https://", 0) == 0 || rest.rfind("HTTPS://", 0) == 0) rest.erase(0, 8);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return {};
  return {rest.substr(0, slash), rest.substr(slash)};
}

int64_t ProbeRemoteSize(const std::string& address, const std::optional<std::string>& form,
                        const std::atomic<bool>* stop) {
  std::string url = address;
  // The first request plus kMaxRedirects hops make at most 11 requests; one more redirect ends in
  // -1.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (stop && *stop) return -1;
    net::CurlPtr c = OpenWithCookies(url, kProbeAgent);
    if (!c) return -1;
    WatchStopFlag(c.get(), stop);
    HeaderList headers;
    if (form) {
      headers.Add("Content-Type: application/x-www-form-urlencoded");
      // libcurl does not copy the form, so it must outlive the request. Each hop sends the form
      // again.
      curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, form->c_str());
      curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(form->size()));
    } else {
      headers.Add("Accept: */*");
      headers.Add("Connection: Keep-Alive");
      headers.Add("Range: bytes=0-");
      headers.Add("Referer: " + url);
    }
    // Set after the last Add, because the first one changes the head of the list.
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, RefuseBody);
    // Nothing heard for 6 s ends the exchange.
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 6L);
    CURLcode rc = curl_easy_perform(c.get());
    // A code of 0 means no HTTP answer arrived. A raised stop flag or a timeout ends with other
    // curl errors than the two accepted below, so both give -1.
    const long code = net::ResponseCode(c.get());
    // The refused body ends a good exchange with a write error.
    if ((rc != CURLE_OK && rc != CURLE_WRITE_ERROR) || code == 0) return -1;
    if (IsRedirect(code)) {
      url = RedirectTarget(c.get());
      if (url.empty()) return -1;
      continue;
    }
    if (code >= 400) return -1;
    // libcurl reports -1 for an unknown length; it becomes 0 below, because negative results mean
    // failure to the caller.
    curl_off_t length = -1;
    if (curl_easy_getinfo(c.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length < 0 ? 0 : int64_t(length);
  }
  return -1;
}

bool TransferToFile(const TransferRequest& r) {
  auto fail = [&r](const std::string& why) {
    if (r.Failure) *r.Failure = why;
    return false;
  };
  // libcurl hands the body over in 16 KB pieces; a large file buffer turns
  // them into few large writes. Declared first, so it outlives the file.
  std::vector<char> buffer(size_t(1) << 20);
  // Opening empties an existing file before the server is asked. After a failure the file stays
  // with whatever was written; removing it is left to the caller.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(r.Path.c_str(), "wb"), std::fclose);
  if (!file || std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size()) != 0)
    return fail("The file could not be written.");
  std::string url = r.Link;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    net::CurlPtr c = OpenWithCookies(url, kTransferAgent);
    if (!c) return fail("The download could not start.");
    // A fresh sink for each hop restarts the byte count and the silence clock. The file can be
    // shared by the hops because redirect bodies are not written.
    FileSink sink{c.get(), file.get(), &r, 0, false, {}};
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, WriteFile);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
    // Large reads keep the per-chunk work (write, progress) small beside the bytes.
    curl_easy_setopt(c.get(), CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &sink);
    CURLcode rc = curl_easy_perform(c.get());
    // The order picks the message: a stop comes first, even one raised after the last byte, then
    // the callback's own reason, and then the general curl error that an abort also causes.
    if (Stopped(r)) return fail("The download was stopped.");
    if (sink.failed) return fail(sink.why);
    if (rc != CURLE_OK)
      return fail(net::ResponseCode(c.get()) == 0 ? "The server did not answer."
                                                  : "The connection was lost.");
    const long code = net::ResponseCode(c.get());
    if (IsRedirect(code)) {
      url = RedirectTarget(c.get());
      if (url.empty()) return fail("The server sent the download nowhere.");
      continue;
    }
    // Pushes out up to 1 MB still in the buffer, so a full disk is noticed here; the result of
    // closing the file is not looked at.
    if (std::fflush(file.get()) != 0) return fail("The file could not be written.");
    // WriteFile tests the status too, but it does not run for an answer without a body, such as an
    // empty 404.
    if (code != 200 && code != 206) return fail("The server answered HTTP " + std::to_string(code) + ".");
    // A length-less answer is whole when libcurl saw its end (a chunked
    // body's last chunk, or the close it announced).
    if (r.Expected > 0 ? sink.written != r.Expected : sink.written == 0)
      return fail("The server sent less than the announced size.");
    return true;
  }
  return fail("The server sent the download round in circles.");
}

std::string FetchUrlText(const std::string& address, const FetchOptions& options) {
  net::CurlPtr c = OpenWithCookies(address, kTransferAgent);
  if (!c) return {};
  TextSink sink{&options, {}};
  curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, long(kMaxRedirects));
  // Keeps a redirect from leading to another scheme, such as a local file address.
  curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, CollectText);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
  WatchStopFlag(c.get(), options.Stop);
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 6L);
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, kFetchSeconds);
  const CURLcode rc = curl_easy_perform(c.get());
  const long code = net::ResponseCode(c.get());
  if (rc != CURLE_OK || sink.failed || code == 0 || code >= 400) return {};
  // The stream is written only after a successful fetch. Writing starts at position 0 and does not
  // shorten longer existing content.
  if (options.Sink) {
    options.Sink->seekp(0);
    options.Sink->write(sink.body.data(), std::streamsize(sink.body.size()));
    if (!*options.Sink) return {};
  }
  // The body is a member of a local object, so without the explicit move it would be copied.
  return std::move(sink.body);
}

}  // namespace download
