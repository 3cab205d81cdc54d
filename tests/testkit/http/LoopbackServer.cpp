/*
 * Runs an httplib server on a thread of its own, bound to a loopback port the system picks.
 * Handlers run on the library's threads, so the hit counts and the stop flag share one mutex, and
 * a condition variable wakes held handlers at teardown.
 */
#include "testkit/http/LoopbackServer.h"

namespace wy::test {

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // Held handlers must be woken before this, as the join below waits until the running handlers
    // have returned.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackServer::Get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, [this, pattern, handler = std::move(handler)](const httplib::Request& req,
                                                                       httplib::Response& res) {
        {
            std::lock_guard lock(mutex_);
            ++hits_[pattern];
        }
        // Called with the mutex released, because a handler may enter Hold, which locks it again.
        handler(req, res);
    });
}

bool LoopbackServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the accept loop runs would be missed and leave the join waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_.is_running();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackServer::Hits(const std::string& pattern) {
    std::lock_guard lock(mutex_);
    return hits_[pattern];
}

void LoopbackServer::Hold(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, limit, [this] { return stopping_; });
}

}  // namespace wy::test
