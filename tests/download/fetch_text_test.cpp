/*
 * Drives FetchUrlText against a loopback server and checks its one way of reporting failure, an
 * empty text. A successful fetch hands the body out three ways at once: as the return value, in
 * chunks to a callback and into a stream. The failing cases cover bad answers, bad addresses, a
 * body over the limit, a raised stop flag and a server that falls silent. Handlers that hold a
 * connection open wait on a flag in the fixture, which has to be raised before the server is taken
 * down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "download/http.h"
#include "support/loopback_server.h"

using namespace download;

class FetchUrlTextTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so a handler still looping in Stalling sees the flag
  // and returns before the server goes.
  void TearDown() override { release = true; }

  // Sends a first part, then holds the line until released.
  void Stalling(const std::string& path) {
    server.Handle(path, [this](const httplib::Request&, httplib::Response& res) {
      // The answer promises 1 MiB but delivers 7 bytes, so the client has reason to keep waiting.
      // Returning false ends the answer short of its length.
      res.set_content_provider(size_t(1) << 20, "text/plain",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("partial", 7);
                                 while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 return false;
                               });
    });
  }

  std::atomic<bool> release{false};  // outlives the server that waits on it
  testsupport::LoopbackServer server;
};

TEST_F(FetchUrlTextTest, WholeBodyInChunksAndIntoTheSinkFollowingRedirects) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "line " + std::to_string(i) + "\n";
  std::string agent;
  server.Handle("/page", [&](const httplib::Request& req, httplib::Response& res) {
    agent = req.get_header_value("User-Agent");
    res.set_content(body, "text/html");
  });
  // The chain is /found by 302, /moved by 301, then /page, so both kinds of redirect are followed
  // here, unlike in ProbeRemoteSize, which follows only a 302.
  server.Handle("/found",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/moved", 302); });
  server.Handle("/moved",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page", 301); });

  std::vector<std::string> chunks;
  // A stream built this way starts writing at position 0. The body has 10 * 7 + 90 * 8 + 200 * 9 =
  // 2590 bytes and so covers the stale text completely.
  std::ostringstream sink("stale text that the body overwrites and more and more and more");
  FetchOptions o;
  o.Sink = &sink;
  o.Chunk = [&](std::string_view c) { chunks.emplace_back(c); };
  EXPECT_EQ(FetchUrlText(server.Url("/found"), o), body);
  EXPECT_EQ(agent, "RookIE/1.0");
  std::string joined;
  for (const std::string& c : chunks) {
    EXPECT_LE(c.size(), kFetchChunk);
    joined += c;
  }
  EXPECT_EQ(joined, body);
  EXPECT_EQ(sink.str().substr(0, body.size()), body);
}

TEST_F(FetchUrlTextTest, FailuresGiveEmptyText) {
  // An empty page and a failed fetch give the same result, so a caller cannot tell them apart.
  server.Put("/empty", "");
  server.Handle("/error", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("an error page", "text/html");
  });
  server.Handle("/loop",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
  server.Handle("/huge", [](const httplib::Request&, httplib::Response& res) {
    // One byte over the limit is the smallest length that has to be refused.
    res.set_content_provider(kFetchLimit + 1, "image/png", [](size_t, size_t, httplib::DataSink& sink) {
      static const std::string block(65536, 'x');
      return sink.write(block.data(), block.size());
    });
  });
  EXPECT_EQ(FetchUrlText(server.Url("/missing")), "") << "a 404 page is not the text";
  EXPECT_EQ(FetchUrlText(server.Url("/error")), "");
  EXPECT_EQ(FetchUrlText(server.Url("/loop")), "");
  EXPECT_EQ(FetchUrlText(server.Url("/huge")), "") << "a page is never read without bound";
  EXPECT_EQ(FetchUrlText(server.Url("/empty")), "");
  EXPECT_EQ(FetchUrlText("ftp://127.0.0.1/x"), "");
  EXPECT_EQ(FetchUrlText("not an address"), "");
  // A server that has just gone leaves a port with nobody listening. The search runs from the
  // right because the endpoint also has a colon after its scheme.
  int port = 0;
  {
    testsupport::LoopbackServer gone;
    port = std::stoi(gone.Endpoint().substr(gone.Endpoint().rfind(':') + 1));
  }
  EXPECT_EQ(FetchUrlText("http://127.0.0.1:" + std::to_string(port) + "/x"), "");
}

TEST_F(FetchUrlTextTest, AStopOrASilentServerEndsTheFetch) {
  Stalling("/stall");
  std::atomic<bool> stop{false};
  FetchOptions o;
  o.Stop = &stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  auto begin = std::chrono::steady_clock::now();
  // The 7 bytes that did arrive are dropped: a stopped fetch gives no partial text.
  EXPECT_EQ(FetchUrlText(server.Url("/stall"), o), "");
  stopper.join();
  // Three seconds is less than the six of silence that end a fetch by themselves, so passing shows
  // that the flag did it.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));

  // Nobody stops it: six silent seconds end it.
  begin = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrlText(server.Url("/stall")), "");
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(kFetchSeconds));
}
