#pragma once
// The class-wide reference to the live instance of a component that must be reachable from
// anywhere. One of two rules applies when a second copy wakes (a scene that builds it again):
//
//   class MusicManager : public Component {
//     public:
//       static inline LiveInstance<MusicManager> instance;
//       void Awake() override {
//           if (!instance.Claim(this)) return;  // the first one stays; this copy's object goes
//           DontDestroyOnLoad(&gameObject());
//       }
//   };
//   class SoundManager : public Component {
//       void Awake() override { instance.Replace(this); }  // the newcomer takes over
//   };
//
//   if (auto* m = MusicManager::instance.get()) m->Play();
//
// There is no release: like a Ref, the reference reads null once its instance has been
// destroyed. Reading and claiming are safe from any thread. The thread that claims first (the
// main thread, in the game) reads without taking the lock: what it reads is changed in place
// only by itself, and a claim from any other thread puts a new record in place and keeps the one
// it replaced until that thread claims again.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/GameObject.h"

namespace wy {

template <typename T>
class LiveInstance {
  public:
    LiveInstance() = default;
    LiveInstance(const LiveInstance&) = delete;
    LiveInstance& operator=(const LiveInstance&) = delete;
    ~LiveInstance() { delete current_.exchange(nullptr); }

    // Makes self the live instance unless another one lives; then self's object is destroyed
    // and the answer is false.
    bool Claim(T* self) {
        {
            std::lock_guard lock(mutex_);
            T* live = Current();
            if (!live || live == self) {
                Set(self);
                return true;
            }
        }
        Destroy(&self->gameObject());
        return false;
    }

    // Makes self the live instance; returns the one it replaced (null when none, or self).
    T* Replace(T* self) {
        std::lock_guard lock(mutex_);
        T* old = Current();
        Set(self);
        return old == self ? nullptr : old;
    }

    T* get() const {
        if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
            const Ref<T>* r = current_.load(std::memory_order_acquire);
            return r ? r->get() : nullptr;
        }
        std::lock_guard lock(mutex_);
        return Current();
    }
    // Holds the instance alive while another thread uses it.
    std::shared_ptr<T> lock() const {
        std::lock_guard lock(mutex_);
        const Ref<T>* r = current_.load(std::memory_order_relaxed);
        return r ? r->lock() : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    // Under the lock.
    T* Current() const {
        const Ref<T>* r = current_.load(std::memory_order_relaxed);
        return r ? r->get() : nullptr;
    }
    void Set(T* self) {
        const auto me = std::this_thread::get_id();
        std::thread::id none;
        owner_.compare_exchange_strong(none, me, std::memory_order_relaxed);
        Ref<T>* r = current_.load(std::memory_order_relaxed);
        if (owner_.load(std::memory_order_relaxed) == me) {
            // The owner reads only on this thread, and every other reader holds the lock.
            retired_.clear();
            if (r) {
                *r = Ref<T>(self);
            } else {
                current_.store(new Ref<T>(self), std::memory_order_release);
            }
            return;
        }
        // The owner may be reading the record in place right now: it stays until the owner's
        // next claim.
        current_.store(new Ref<T>(self), std::memory_order_release);
        if (r) retired_.emplace_back(r);
    }

    mutable std::mutex mutex_;
    std::atomic<Ref<T>*> current_{nullptr};
    std::atomic<std::thread::id> owner_{};
    std::vector<std::unique_ptr<Ref<T>>> retired_;
};

}  // namespace wy
