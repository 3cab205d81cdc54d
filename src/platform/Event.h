#pragma once
// Multicast event. Add returns the subscription as a Connection, which unsubscribes when it is
// destroyed; a component keeps its connections as members, so leaving is never written by hand:
//
//   class CoinLabel : public Component {
//       void OnEnable() override { coins_ = GameDefault::OnCoinChanged.Add(this, &CoinLabel::Show);
//       } void OnDisable() override { coins_.Disconnect(); }  // or let the member go with the
//       object void Show(int coins); Connection coins_;
//   };
//
// Assigning a new subscription to a connection ends the one it held. A handler wired by the
// builder of the event's own object (a button's click handler) may outlive the builder:
// `button->onClick.Add(fn).Detach()` keeps it for as long as the event lives.
//
// Add, Disconnect and Invoke are safe from any thread and during a dispatch: a dispatch runs over
// the handlers as they were when it began, and a handler that leaves meanwhile is skipped from
// then on. A connection that outlives its event does nothing when it goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace wy {

namespace detail {
// The part of an event that its connections reach; it lives as long as the event.
class EventCore {
  public:
    virtual ~EventCore() = default;
    virtual void Remove(uint64_t token) = 0;
};
}  // namespace detail

class [[nodiscard]] Connection {
  public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, uint64_t token)
        : core_(std::move(core)), token_(token) {}
    Connection(Connection&& o) noexcept : core_(std::move(o.core_)), token_(o.token_) {
        o.token_ = 0;
    }
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            core_ = std::move(o.core_);
            token_ = o.token_;
            o.token_ = 0;
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    // Unsubscribes now; harmless when already done or when the event is gone.
    void Disconnect() {
        if (auto core = core_.lock()) core->Remove(token_);
        core_.reset();
        token_ = 0;
    }
    // Leaves the handler subscribed for as long as the event lives.
    void Detach() {
        core_.reset();
        token_ = 0;
    }
    // True while this connection holds a subscription to an event that still exists.
    explicit operator bool() const { return token_ != 0 && !core_.expired(); }

  private:
    std::weak_ptr<detail::EventCore> core_;
    uint64_t token_ = 0;
};

template <typename... Args>
class Event {
  public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Add(Fn fn) { return Connection(core_, core_->Add(std::move(fn))); }

    // Subscribes obj->method; obj must outlive the connection (keep it as obj's member).
    template <typename T, typename M>
    Connection Add(T* obj, M method) {
        return Add([obj, method](Args... a) { (obj->*method)(a...); });
    }

    bool HasHandlers() const { return core_->Count() > 0; }
    size_t Count() const { return core_->Count(); }

    void Invoke(Args... args) const {
        const auto snapshot = core_->Snapshot();  // held for the whole dispatch
        for (auto& e : *snapshot) {
            if (!e->removed.load()) e->fn(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

  private:
    struct Entry {
        Fn fn;
        uint64_t token;
        std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    class Core final : public detail::EventCore {
      public:
        uint64_t Add(Fn fn) {
            auto e = std::make_shared<Entry>();
            e->fn = std::move(fn);
            std::lock_guard lock(mutex_);
            e->token = ++lastToken_;
            auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
            next->push_back(e);
            list_ = std::move(next);
            return e->token;
        }
        void Remove(uint64_t token) override {
            std::lock_guard lock(mutex_);
            if (!list_) return;
            for (size_t i = 0; i < list_->size(); ++i) {
                if ((*list_)[i]->token != token) continue;
                (*list_)[i]->removed.store(true);
                auto next = std::make_shared<List>(*list_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                list_ = std::move(next);
                return;
            }
        }
        std::shared_ptr<const List> Snapshot() const {
            std::lock_guard lock(mutex_);
            return list_ ? list_ : Empty();
        }
        size_t Count() const {
            std::lock_guard lock(mutex_);
            return list_ ? list_->size() : 0;
        }

      private:
        static const std::shared_ptr<const List>& Empty() {
            static const std::shared_ptr<const List> empty = std::make_shared<List>();
            return empty;
        }
        mutable std::mutex mutex_;
        std::shared_ptr<const List> list_;
        uint64_t lastToken_ = 0;
    };

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace wy
