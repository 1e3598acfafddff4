/*
 * Exercises the two HTTP operations a download is built on, asking for a file's length and
 * transferring the file, along with the address splitting they are given links for. The servers
 * run on the loopback address inside the test process, and their handlers copy out what they were
 * sent so the test can look at it after the call. ProbeRemoteSize answers a length or -1, while
 * TransferToFile answers whether the file arrived. The https and cookie tests put both calls
 * through the same cases, because the two must agree on whom they trust and what they send.
 */
#include "download/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "net/curl_handle.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"

using namespace download;
namespace fs = std::filesystem;

TEST(SplitHttpUrl, TakesTheSchemeOffAndSplitsAtTheFirstSlash) {
  // The scheme is taken off in either case, and slashes after the first stay in the path, as in
  // "/x?y=/z". An address with no slash after its host gives two empty parts, not a host with the
  // path "/".
  struct Case {
    const char* address;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://a.example/v/1.mp4", "a.example", "/v/1.mp4"},
      {"HTTPS://a.example:8080/x?y=/z", "a.example:8080", "/x?y=/z"},
      {"a.example/", "a.example", "/"},
      {"http://a.example", "", ""},
  };
  for (const Case& c : cases) {
    HttpTarget t = SplitHttpUrl(c.address);
    EXPECT_EQ(t.Host, c.host) << c.address;
    EXPECT_EQ(t.Path, c.path) << c.address;
  }
}

class ProbeRemoteSizeTest : public ::testing::Test {
 protected:
  testsupport::LoopbackServer server;
};

TEST_F(ProbeRemoteSizeTest, AnswersTheLengthFollowingOnly302) {
  server.Put("/file.mp4", std::string(12345, 'x'));
  // The first hop names an absolute address and the second a bare path, so both forms of Location
  // have to be resolved.
  server.Handle("/hop1", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/hop2"), 302);
  });
  server.Handle("/hop2",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.mp4", 302); });
  server.Handle("/moved",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.mp4", 301); });
  server.Handle("/loop",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });

  EXPECT_EQ(ProbeRemoteSize(server.Url("/file.mp4")), 12345);
  EXPECT_EQ(ProbeRemoteSize(server.Url("/hop1")), 12345);
  // A 301 is the answer itself: its empty page.
  EXPECT_EQ(ProbeRemoteSize(server.Url("/moved")), 0);
  // A page that redirects to itself must end in -1, which means the number of hops has to be
  // bounded.
  EXPECT_EQ(ProbeRemoteSize(server.Url("/loop")), -1);
  EXPECT_EQ(ProbeRemoteSize(server.Url("/missing")), -1);
}

TEST_F(ProbeRemoteSizeTest, SendsItsHeadersOrTheForm) {
  // The handlers copy what they need because the request object does not outlive the handler's
  // call.
  httplib::Headers seen;
  std::string body, type;
  server.Handle("/head", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.headers;
    res.set_content("abc", "text/plain");
  });
  server.Handle("/form", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    type = req.get_header_value("Content-Type");
    res.set_content("abcdef", "text/plain");
  });
  ASSERT_EQ(ProbeRemoteSize(server.Url("/head")), 3);
  // Answers "(none)" for a header that was not sent, so a failed comparison shows that it was
  // missing and not empty. httplib::Headers ignores case when it looks up a name.
  auto header = [&](const char* name) {
    auto it = seen.find(name);
    return it == seen.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(header("Range"), "bytes=0-");
  EXPECT_EQ(header("Referer"), server.Url("/head"));
  EXPECT_EQ(header("Accept"), "*/*");
  EXPECT_NE(header("User-Agent").find("Mozilla/4.0"), std::string::npos);

  // With a form text given, the request carries it as its body unchanged: "%20" arrives still
  // encoded and is not encoded a second time.
  EXPECT_EQ(ProbeRemoteSize(server.Url("/form"), std::string("url=a%20b")), 6);
  EXPECT_EQ(body, "url=a%20b");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
}

// Nobody listening and a scheme other than http both give -1, the same answer as a 404.
TEST(ProbeRemoteSize, FailsWithoutAServer) {
  int port = 0;
  {
    testsupport::LoopbackServer gone;
    port = std::stoi(gone.Endpoint().substr(gone.Endpoint().rfind(':') + 1));
  }
  EXPECT_EQ(ProbeRemoteSize("http://127.0.0.1:" + std::to_string(port) + "/x"), -1);
  EXPECT_EQ(ProbeRemoteSize("ftp://127.0.0.1/x"), -1);
}

// A window that closes while a probe waits on a silent server must not wait
// out the probe's time limit.
TEST(ProbeRemoteSize, TheStopFlagEndsAProbeOfASilentServer) {
  // These flags are declared before the server so that they outlive it, since its handler reads
  // and writes them from another thread.
  std::atomic<bool> release{false}, asked{false};
  testsupport::LoopbackServer server;
  server.Handle("/silent", [&](const httplib::Request&, httplib::Response& res) {
    asked = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.set_content("late", "video/mp4");
  });
  std::atomic<bool> stop{false};
  // Waiting for the request to arrive first makes sure the flag goes up during the probe. Raised
  // earlier, it would test the other case, the one checked at the end.
  std::thread stopper([&] {
    while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ProbeRemoteSize(server.Url("/silent"), std::nullopt, &stop), -1);
  // Well short of the 6 s the probe waits for a silent server.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
  stopper.join();
  // Lets the handler leave its loop. Without this its thread would still be spinning when the
  // server is destroyed at the end of the test.
  release = true;
  // A flag set before the probe starts asks nothing.
  asked = false;
  EXPECT_EQ(ProbeRemoteSize(server.Url("/silent"), std::nullopt, &stop), -1);
  EXPECT_FALSE(asked);
}

TEST(ProbeRemoteSize, LengthsBeyondTwoGigabytesStayWhole) {
  testsupport::LoopbackServer server;
  // 5 GiB is 5368709120. Kept in 32 bits it would shrink to 1073741824, and the cast on the first
  // factor makes the whole product 64 bits wide.
  const size_t huge = size_t(5) * 1024 * 1024 * 1024;
  server.Handle("/huge", [&](const httplib::Request&, httplib::Response& res) {
    // A provider declares the full length while producing 64 KiB at a time, so the body need not
    // exist in memory.
    res.set_content_provider(huge, "video/mp4", [](size_t, size_t, httplib::DataSink& sink) {
      static const std::string block(65536, 'x');
      return sink.write(block.data(), block.size());
    });
  });
  EXPECT_EQ(ProbeRemoteSize(server.Url("/huge")), int64_t(huge));
}

namespace {

// A certificate for 127.0.0.1 made for this run, and an https server with it.
class HttpsServer {
 public:
  // Members are initialised in the order they are declared, so cert_ and key_ must stay ahead of
  // server_: MakeCertificate writes to those two paths and the server then loads them.
  explicit HttpsServer(const testsupport::TempDir& dir)
      : cert_(dir.file("cert.pem")), key_(dir.file("key.pem")), server_(MakeCertificate(cert_, key_)) {
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'h'), "video/mp4");
    });
    // The system picks a free port, and it is known before the thread starts, so Url is right as
    // soon as the constructor returns. Waiting for is_running keeps a quick destructor from
    // calling stop before the server listens.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop makes listen_after_bind return. Joining first would wait for ever.
  ~HttpsServer() {
    server_.stop();
    thread_.join();
  }
  const std::string& Certificate() const { return cert_; }
  // The host is the caller's choice, so the same server can be reached under a name its
  // certificate does not carry.
  std::string Url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port_) + "/file";
  }

 private:
  static httplib::SSLServer MakeCertificate(const std::string& cert, const std::string& key) {
    int status = 0;
    testsupport::RunCommand(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert + "' 2>&1",
        &status);
    // ASSERT_EQ cannot be used here, as it returns without a value and this function has to return
    // a server.
    EXPECT_EQ(status, 0) << "openssl could not make the test's certificate";
    return httplib::SSLServer(cert.c_str(), key.c_str());
  }

  std::string cert_, key_;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

TEST(Https, OnlyATrustedCertificateForTheHostIsAccepted) {
  testsupport::TempDir dir;
  HttpsServer server(dir);
  struct Case {
    const char* what;
    bool trusted;
    const char* host;
    bool ok;
  } cases[] = {
      {"trusted certificate", true, "127.0.0.1", true},
      {"unknown authority", false, "127.0.0.1", false},
      {"certificate for another name", true, "localhost", false},
  };
  for (const Case& c : cases) {
    // The setting applies to the whole process, not to one request, so it has to be made before
    // the probe and the transfer of each case.
    net::SetCertificateAuthorities(c.trusted ? server.Certificate() : "");
    EXPECT_EQ(ProbeRemoteSize(server.Url(c.host)), c.ok ? 5000 : -1) << c.what;
    TransferRequest r;
    r.Link = server.Url(c.host);
    r.Path = dir.file("out.bin");
    r.Expected = 5000;
    // The transfer is tried even where the probe has failed, to show that it checks the
    // certificate itself and does not lean on an earlier probe.
    EXPECT_EQ(TransferToFile(r), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(fs::file_size(r.Path), 5000u) << c.what;
    }
  }
  // Takes the test's own certificate path out of the shared setting again, since later tests run
  // in the same process.
  net::SetCertificateAuthorities("");
}

TEST(TransferToFile, AServerThatStallsMidBodyFailsInBoundedTime) {
  testsupport::LoopbackServer server;
  std::atomic<bool> release{false};
  server.Handle("/stall", [&](const httplib::Request&, httplib::Response& res) {
    // The answer declares 1 MiB and stops after 4096 bytes, so the connection stays open with most
    // of the body outstanding.
    res.set_content_provider(size_t(1) << 20, "video/mp4",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               static const std::string part(4096, 's');
                               if (offset == 0) return sink.write(part.data(), part.size());
                               while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               return false;
                             });
  });
  testsupport::TempDir dir;
  TransferRequest r;
  r.Link = server.Url("/stall");
  r.Path = dir.file("stalled.bin");
  r.Expected = int64_t(1) << 20;
  // One second without data is enough to give up here. The 15 seconds allowed below leave room for
  // a slow machine and still rule out an endless wait.
  r.StallSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TransferToFile(r));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  release = true;
}

TEST(Cookies, TheCookieFileSendsWhatMatchesTheAddress) {
  testsupport::LoopbackServer server;
  std::string seen;
  server.Handle("/media", [&](const httplib::Request& req, httplib::Response& res) {
    // The marker tells a request without the header from one whose header is empty.
    seen = req.has_header("Cookie") ? req.get_header_value("Cookie") : "(none)";
    res.set_content("12345", "video/mp4");
  });
  // A cookie has to match both host and path: the one for /private is held back from /media
  // although its host is right. A file that cannot be read as cookies must not make the request
  // fail either.
  struct Case {
    const char* what;
    const char* file;  // nullptr: no cookie file
    const char* cookie;
  } cases[] = {
      {"no cookie file", nullptr, "(none)"},
      {"a cookie for the host", "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\n",
       "sid=abc123"},
      {"cookies for other hosts and paths",
       "other.example\tFALSE\t/\tFALSE\t0\ta\tb\n127.0.0.1\tFALSE\t/private\tFALSE\t0\tc\td\n", "(none)"},
      {"a malformed file", "\x01\x02 not\ta cookie file\n\n\t\t\t\n", "(none)"},
  };
  for (const Case& c : cases) {
    // Each case gets a program folder of its own, so the cookie file of the case before it cannot
    // leak in.
    testsupport::ProgramFolderScope program(testsupport::ProgramFolderScope::kNone);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the probe looks for it.
    if (c.file) std::ofstream(CookieFilePath()) << c.file;
    seen.clear();
    EXPECT_EQ(ProbeRemoteSize(server.Url("/media")), 5) << c.what;
    EXPECT_EQ(seen, c.cookie) << c.what << " (probe)";
    // Cleared between the two calls, or the transfer could pass on the cookie the probe sent.
    seen.clear();
    TransferRequest r;
    r.Link = server.Url("/media");
    r.Path = program.file("out.bin");
    r.Expected = 5;
    EXPECT_TRUE(TransferToFile(r)) << c.what;
    EXPECT_EQ(seen, c.cookie) << c.what << " (transfer)";
  }
}
