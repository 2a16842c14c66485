#pragma once
// A fake outside service on 127.0.0.1 and a free port, for tests.
//
//   FakeServer fake;
//   fake.svr.Post("/api", [](const httplib::Request& rq, httplib::Response& rs) { rs.set_content("{}", "application/json"); });
//   fake.start();
//   std::string base = fake.url();  // "http://127.0.0.1:<port>"
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace pos::test {

class FakeServer {
 public:
  FakeServer() = default;
  ~FakeServer() { stop(); }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // Binds a free loopback port and serves on a background thread.
  void start() {
    // One request per connection, answered with "Connection: close": a
    // connection kept open waits for a next request up to five seconds, and
    // stopping the server waited that long at the end of each test that had
    // called it.
    svr.set_keep_alive_max_count(1);
    port_ = svr.bind_to_any_port("127.0.0.1");
    th_ = std::thread([this] { svr.listen_after_bind(); });
    while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    svr.stop();
    if (th_.joinable()) th_.join();
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  httplib::Server svr;

 private:
  int port_ = 0;
  std::thread th_;
};

}  // namespace pos::test
