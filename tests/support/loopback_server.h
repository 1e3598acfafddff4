/*
 * Gives tests a local HTTP server and a signing key pair. Tests register bodies with Put or Signed
 * and code with Handle, then fetch them through Url. Requests are answered on other threads while
 * a test may still add paths, so both tables are used under the mutex.
 */
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// sodium_bin2hex writes two digits for each byte and a closing NUL, hence n * 2 + 1. The NUL is
// then dropped, so 32 bytes give 64 characters.
inline std::string Hex(const unsigned char* p, size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), p, n);
  out.pop_back();
  return out;
}

// A publisher of the test's own: a key pair and a signer.
struct Publisher {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  Publisher() {
    // Must come before the key pair is made. It returns 1 when the library is already initialised,
    // so a second Publisher passes too.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
  }
  std::string Key() const { return Hex(pk, sizeof pk); }
  std::string Sign(const std::string& data) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
    return Hex(sig, sizeof sig);
  }
};

// A server on 127.0.0.1 with a table of paths; a body that is "cut:N:TEXT" is
// announced as N bytes and the connection drops after TEXT.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      auto h = handlers_.find(req.path);
      if (h == handlers_.end()) {
        res.status = 404;
        return;
      }
      auto handler = h->second;
      // The handler was copied so that the lock can go first. A handler that stalls would
      // otherwise hold up other requests, and one that calls Put would deadlock.
      lock.unlock();
      handler(req, res);
    });
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      if (auto h = handlers_.find(req.path); h != handlers_.end()) {
        auto handler = h->second;
        lock.unlock();
        handler(req, res);
        return;
      }
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      const std::string body = it->second;
      if (body.rfind("cut:", 0) == 0) {
        // The search starts after "cut:". For "cut:100:abc" the announced length is 100 and the
        // text sent is "abc".
        size_t colon = body.find(':', 4);
        size_t announced = std::stoul(body.substr(4, colon - 4));
        std::string sent = body.substr(colon + 1);
        res.set_content_provider(announced, "application/octet-stream",
                                 [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) sink.write(sent.data(), sent.size());
                                   return false;
                                 });
        return;
      }
      res.set_content(body, "application/octet-stream");
    });
    // Binding before the thread starts settles port_ while no other thread can read it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Stopping makes the listening call return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  void Put(const std::string& path, const std::string& body) {
    std::lock_guard lock(mutex_);
    files_[path] = body;
  }
  // A path answered by code of the test's own (redirects, stalls, forms).
  void Handle(const std::string& path,
              std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }
  void Signed(const Publisher& p, const std::string& path, const std::string& body) {
    Put(path, body);
    Put(path + ".sig", p.Sign(body));
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::function<void(const httplib::Request&, httplib::Response&)>> handlers_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testsupport
