#pragma once
// Hands work from any thread to the main thread: a first-in-first-out queue under a lock,
// drained every frame. Each queued item runs as a timed sequence on the dispatcher.
//
// Code that may run on any thread (a service callback) gets onto the main thread one way:
//   MainThreadDispatcher::RunOnMainThread([...] { ... }, "[Firebase] ");
// which runs at once on the main thread and queues from any other. Enqueue always queues, for
// work that must wait for the next drain even on the main thread (a toast shown next frame).

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

class MainThreadDispatcher : public Component {
  public:
    static constexpr const char* kMissingMessage =
        "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you "
        "have added the MainThreadDispatcher Prefab to your scene.";

    // The live dispatcher; throws std::runtime_error naming the missing object when none.
    static MainThreadDispatcher& Instance();
    static bool IsExist();

    // Safe from any thread.
    void Enqueue(std::function<void()> action);
    void Enqueue(std::function<Routine()> sequence);

    // Runs `action` now on the main thread, else queues it. Without a live dispatcher the action
    // is dropped with an error line: `logPrefix` and the missing-dispatcher message.
    static void RunOnMainThread(std::function<void()> action, std::string_view logPrefix);

    // Creates the live dispatcher on its own surviving object, or returns the existing one.
    static MainThreadDispatcher& Ensure();

    void Awake() override;
    void Update() override;

  private:
    static Routine RunOnce(std::function<void()> action);
    static Routine Hold(std::function<Routine()> sequence);

    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    // The queue's length, written under the lock: a frame with nothing queued takes no lock.
    std::atomic<std::size_t> queued_{0};
    static inline LiveInstance<MainThreadDispatcher> instance_;
};

}  // namespace wy
