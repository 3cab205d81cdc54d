#pragma once
// Tweens: animate a value from where it is to a target over a duration, with an ease, a delay,
// an id for kill-by-id, game or real time, and a completion callback. A tween bound to a target
// object dies with it (without completing).

#include <functional>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace wy {

class Object;
class Transform;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
};

float Evaluate(Ease ease, float t);

struct TweenState;

// A handle to a running tween; setters chain.
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    Tween& SetId(std::string id);
    Tween& SetId(int id) { return SetId(std::to_string(id)); }
    // true: runs on unscaled (real) time, so it plays while the game is paused.
    Tween& SetUpdate(bool realtime);
    Tween& SetTarget(Object* target);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    // -1 loops forever; yoyo plays every other loop backwards.
    Tween& SetLoops(int loops, bool yoyo = false);

    // Stops the tween; with complete, it first jumps to the end and calls its completion.
    void Kill(bool complete = false);
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

  private:
    std::shared_ptr<TweenState> s_;
};

class Tweens {
  public:
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                    float duration);
    static Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set,
                    Quaternion to, float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float duration);
    // Animates a plain number from `from` to `to`, handing each value to `set`.
    static Tween Value(float from, float to, float duration, std::function<void(float)> set);

    static Tween DOMove(Transform& t, Vector3 to, float duration);
    static Tween DOLocalMove(Transform& t, Vector3 to, float duration);
    static Tween DORotate(Transform& t, Quaternion to, float duration);
    static Tween DOLocalRotate(Transform& t, Quaternion to, float duration);
    static Tween DOScale(Transform& t, Vector3 to, float duration);
    static Tween DOScale(Transform& t, float to, float duration) {
        return DOScale(t, Vector3{to, to, to}, duration);
    }

    // Kills every tween with this id or bound to this target; returns how many.
    static int Kill(const std::string& id, bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    static void KillAll();
    static bool IsTweening(const std::string& id);
    static bool IsTweening(const Object* target);
    static size_t ActiveCount();

    // Advances every tween; called by the engine once per frame.
    static void Update(float deltaTime, float unscaledDeltaTime);
};

}  // namespace wy
