#pragma once
// Class-wide state (statics) that a fresh run starts from. A class that keeps statics says once
// how they go back to their first values, as a static member defined in its .cpp (the reset
// runs in the class's scope, so it reaches private statics too):
//
//   class SoundManager : public Component {
//     public:
//       static inline float volume = 1;
//       static const ClassState classState;
//   };
//   const ClassState SoundManager::classState([] { volume = 1; });   // SoundManager.cpp
//
// ClassState::ResetAll() runs every registered reset in registration order; the test harness
// calls it around every test, so no test inherits what another left behind. A test that
// restarts one part in the middle resets just that class: SoundManager::classState.Reset().
// Live instances (LiveInstance) and subscriptions (Connection) need no entry: they end with
// their objects.

#include <functional>

namespace wy {

class ClassState {
  public:
    explicit ClassState(std::function<void()> reset);
    ClassState(const ClassState&) = delete;
    ClassState& operator=(const ClassState&) = delete;

    void Reset() const { reset_(); }
    static void ResetAll();

  private:
    std::function<void()> reset_;
};

}  // namespace wy
