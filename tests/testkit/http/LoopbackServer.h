#pragma once
// A local HTTP service for tests, on a free loopback port. Routes are added first, then Start();
// the destructor stops the service and releases every handler held in Hold.
//
//   test::LoopbackServer server;
//   server.Get("/good", [](const auto&, auto& res) { res.set_content("{}", "application/json"); });
//   ASSERT_TRUE(server.Start());
//   Fetch(server.Url("/good"));

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace wy::test {

class LoopbackServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    // Serves `pattern` (a path or a regular expression) and counts its requests.
    void Get(const std::string& pattern, Handler handler);
    // Binds and starts serving; false when the service is not up within 20 s.
    bool Start();
    std::string Url(const std::string& path) const;
    int Hits(const std::string& pattern);
    // Called from a handler: waits up to `limit`, or until the service stops.
    void Hold(std::chrono::seconds limit);

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::map<std::string, int> hits_;
};

}  // namespace wy::test
