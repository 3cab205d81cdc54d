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
// destroyed. Reading and claiming are safe from any thread.

#include <memory>
#include <mutex>

#include "platform/GameObject.h"

namespace wy {

template <typename T>
class LiveInstance {
  public:
    LiveInstance() = default;
    LiveInstance(const LiveInstance&) = delete;
    LiveInstance& operator=(const LiveInstance&) = delete;

    // Makes self the live instance unless another one lives; then self's object is destroyed
    // and the answer is false.
    bool Claim(T* self) {
        {
            std::lock_guard lock(mutex_);
            T* live = ref_.get();
            if (!live || live == self) {
                ref_ = Ref<T>(self);
                return true;
            }
        }
        Destroy(&self->gameObject());
        return false;
    }

    // Makes self the live instance; returns the one it replaced (null when none, or self).
    T* Replace(T* self) {
        std::lock_guard lock(mutex_);
        T* old = ref_.get();
        ref_ = Ref<T>(self);
        return old == self ? nullptr : old;
    }

    T* get() const {
        std::lock_guard lock(mutex_);
        return ref_.get();
    }
    // Holds the instance alive while another thread uses it.
    std::shared_ptr<T> lock() const {
        std::lock_guard lock(mutex_);
        return ref_.lock();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    mutable std::mutex mutex_;
    Ref<T> ref_;
};

}  // namespace wy
