#pragma once
// A service event that several handlers can subscribe to and leave again. Handlers are called
// on the thread that raises the event (a service worker), from a snapshot, so subscribing or
// leaving from any thread, also during a raise, is safe.

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace wy::sdk {

template <typename... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    Id Connect(Handler handler) {
        if (!handler) return 0;
        std::lock_guard lock(mutex_);
        const Id id = ++lastId_;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void Disconnect(Id id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void DisconnectAll() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void Raise(const Args&... args) const {
        std::vector<std::pair<Id, Handler>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (auto& [id, handler] : snapshot) {
            if (Connected(id)) handler(args...);
        }
    }

  private:
    bool Connected(Id id) const {
        std::lock_guard lock(mutex_);
        return std::any_of(handlers_.begin(), handlers_.end(),
                           [id](const auto& h) { return h.first == id; });
    }

    mutable std::mutex mutex_;
    std::vector<std::pair<Id, Handler>> handlers_;
    Id lastId_ = 0;
};

}  // namespace wy::sdk
