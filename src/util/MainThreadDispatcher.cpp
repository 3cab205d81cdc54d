#include "util/MainThreadDispatcher.h"

namespace wy {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    std::lock_guard lock(instanceMutex_);
    if (!instance_ || instanceRef_.expired()) throw std::runtime_error(kMissingMessage);
    return *instance_;
}

bool MainThreadDispatcher::IsExist() {
    std::lock_guard lock(instanceMutex_);
    return instance_ && !instanceRef_.expired();
}

MainThreadDispatcher& MainThreadDispatcher::Ensure() {
    if (IsExist()) return Instance();
    auto* go = GameObject::Create("MainThreadDispatcher");
    auto* d = go->AddComponent<MainThreadDispatcher>();
    {
        // Inside a build scope Awake comes later; the dispatcher is usable at once.
        std::lock_guard lock(instanceMutex_);
        instance_ = d;
        instanceRef_ = d->weak_from_this();
    }
    return *d;
}

void MainThreadDispatcher::Awake() {
    {
        std::lock_guard lock(instanceMutex_);
        if (instance_ && !instanceRef_.expired() && instance_ != this) {
            Destroy(&gameObject());
            return;
        }
        instance_ = this;
        instanceRef_ = weak_from_this();
    }
    DontDestroyOnLoad(&gameObject());
}

void MainThreadDispatcher::OnDestroy() {
    std::lock_guard lock(instanceMutex_);
    if (instance_ == this) {
        instance_ = nullptr;
        instanceRef_.reset();
    }
}

// The sequence's callable (often a capturing lambda) lives in this frame for as long as the
// routine it made runs.
Routine MainThreadDispatcher::Hold(std::function<Routine()> sequence) {
    co_await sequence();
}

Routine MainThreadDispatcher::RunOnce(std::function<void()> action) {
    action();
    co_return;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    Enqueue(std::function<Routine()>(
        [a = std::move(action)]() mutable { return RunOnce(std::move(a)); }));
}

void MainThreadDispatcher::Enqueue(std::function<Routine()> sequence) {
    std::lock_guard lock(mutex_);
    queue_.push_back(
        [this, s = std::move(sequence)]() mutable { StartRoutine(Hold(std::move(s))); });
}

void MainThreadDispatcher::Update() {
    // Items queued while draining run in the same frame, as the queue is emptied to the end.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            next = std::move(queue_.front());
            queue_.erase(queue_.begin());
        }
        next();
    }
}

}  // namespace wy
