#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "download/http.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"

using namespace download;

TEST(SplitHttpUrl, TakesTheSchemeOffAndSplitsAtTheFirstSlash) {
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
  server.Handle("/hop1", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/hop2"), 302);
  });
  server.Handle("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.mp4", 302); });
  server.Handle("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.mp4", 301); });
  server.Handle("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });

  EXPECT_EQ(ProbeRemoteSize(server.Url("/file.mp4")), 12345);
  EXPECT_EQ(ProbeRemoteSize(server.Url("/hop1")), 12345);
  // A 301 is the answer itself: its empty page.
  EXPECT_EQ(ProbeRemoteSize(server.Url("/moved")), 0);
  EXPECT_EQ(ProbeRemoteSize(server.Url("/loop")), -1);
  EXPECT_EQ(ProbeRemoteSize(server.Url("/missing")), -1);
}

TEST_F(ProbeRemoteSizeTest, SendsItsHeadersOrTheForm) {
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
  auto header = [&](const char* name) {
    auto it = seen.find(name);
    return it == seen.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(header("Range"), "bytes=0-");
  EXPECT_EQ(header("Referer"), server.Url("/head"));
  EXPECT_EQ(header("Accept"), "*/*");
  EXPECT_NE(header("User-Agent").find("Mozilla/4.0"), std::string::npos);

  EXPECT_EQ(ProbeRemoteSize(server.Url("/form"), std::string("url=a%20b")), 6);
  EXPECT_EQ(body, "url=a%20b");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
}

TEST(ProbeRemoteSize, FailsWithoutAServer) {
  int port = 0;
  {
    testsupport::LoopbackServer gone;
    port = std::stoi(gone.Endpoint().substr(gone.Endpoint().rfind(':') + 1));
  }
  EXPECT_EQ(ProbeRemoteSize("http://127.0.0.1:" + std::to_string(port) + "/x"), -1);
  EXPECT_EQ(ProbeRemoteSize("ftp://127.0.0.1/x"), -1);
}

TEST(ProbeRemoteSize, LengthsBeyondTwoGigabytesStayWhole) {
  testsupport::LoopbackServer server;
  const size_t huge = size_t(5) * 1024 * 1024 * 1024;
  server.Handle("/huge", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(huge, "video/mp4", [](size_t, size_t, httplib::DataSink& sink) {
      static const std::string block(65536, 'x');
      return sink.write(block.data(), block.size());
    });
  });
  EXPECT_EQ(ProbeRemoteSize(server.Url("/huge")), int64_t(huge));
}
