#pragma once
// Static multicast event. Add and remove are safe from any thread and during a dispatch:
// a dispatch runs over the handler list as it was when the dispatch began, and a handler
// removed meanwhile is skipped from then on. Handlers bound to a member function can be
// removed with the same (object, member) pair, the way `-=` works on a delegate.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace wy {

using EventToken = uint64_t;

template <typename... Args>
class Event {
  public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a free handler; the token removes it again.
    EventToken Add(Fn fn) { return AddEntry(std::move(fn), nullptr, {}); }

    // Adds obj->method; Remove(obj, method) takes it off again.
    template <typename T, typename M>
    EventToken Add(T* obj, M method) {
        return AddEntry([obj, method](Args... a) { (obj->*method)(a...); }, obj, KeyOf(method));
    }

    void Remove(EventToken token) {
        RemoveIf([&](const Entry& e) { return e.token == token; });
    }

    // Removes the last subscription of obj->method, as a delegate's `-=` does.
    template <typename T, typename M>
    void Remove(T* obj, M method) {
        auto key = KeyOf(method);
        RemoveIf([&](const Entry& e) { return e.obj == obj && e.key == key; }, true);
    }

    // Removes every handler bound to obj.
    void RemoveAll(const void* obj) {
        RemoveIf([&](const Entry& e) { return e.obj == obj; });
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : *list_) e->removed.store(true);
        list_ = std::make_shared<List>();
    }

    bool HasHandlers() const {
        std::lock_guard lock(mutex_);
        return !list_->empty();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return list_->size();
    }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        for (auto& e : *snapshot) {
            if (!e->removed.load()) e->fn(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

  private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        Fn fn;
        const void* obj;
        Key key;
        EventToken token;
        std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    template <typename M>
    static Key KeyOf(M method) {
        Key k{};
        static_assert(sizeof(M) <= sizeof(Key));
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    EventToken AddEntry(Fn fn, const void* obj, Key key) {
        auto e = std::make_shared<Entry>();
        e->fn = std::move(fn);
        e->obj = obj;
        e->key = key;
        std::lock_guard lock(mutex_);
        e->token = ++nextToken_;
        auto next = std::make_shared<List>(*list_);
        next->push_back(e);
        list_ = std::move(next);
        return e->token;
    }

    template <typename Pred>
    void RemoveIf(Pred pred, bool lastOnly = false) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*list_);
        for (size_t i = next->size(); i-- > 0;) {
            if (pred(*(*next)[i])) {
                (*next)[i]->removed.store(true);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                if (lastOnly) break;
            }
        }
        list_ = std::move(next);
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<List>();
    EventToken nextToken_ = 0;
};

}  // namespace wy
