#pragma once
// Frame time. `deltaTime` is scaled by `timeScale`; the unscaled values keep running while the
// game is paused. The engine sets these once per frame from its clock.

#include <chrono>
#include <cstdint>
#include <memory>

namespace wy {

class Time {
  public:
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void fixedDeltaTime(float v) { fixedDeltaTime_ = v > 0 ? v : fixedDeltaTime_; }
    static double time() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    static double realtimeSinceStartup() { return unscaledTime_; }
    static int64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void timeScale(float v) { timeScale_ = v < 0 ? 0 : v; }

  private:
    friend class Engine;
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 1.0f / 60.0f;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline float timeScale_ = 1;
};

// Where frame time comes from.
class Clock {
  public:
    virtual ~Clock() = default;
    // Blocks as the clock requires and returns the unscaled seconds of the next frame.
    virtual double NextFrame() = 0;
};

// Fixed steps, no sleeping: a headless run goes as fast as the CPU allows and is reproducible.
class SimulatedClock : public Clock {
  public:
    explicit SimulatedClock(double step = 1.0 / 60.0) : step_(step) {}
    double NextFrame() override { return step_; }
    double step() const { return step_; }

  private:
    double step_;
};

// Fixed steps like the simulated clock, each frame held back until its time has come on the
// wall clock: a run that can be watched and is still frame for frame the headless run.
class PacedClock : public Clock {
  public:
    explicit PacedClock(double step = 1.0 / 60.0) : step_(step) {}
    double NextFrame() override;

  private:
    double step_;
    std::chrono::steady_clock::time_point next_;
    bool first_ = true;
};

// Wall clock, sleeping to the frame rate.
class RealClock : public Clock {
  public:
    explicit RealClock(double frameRate = 60.0);
    double NextFrame() override;

  private:
    std::chrono::steady_clock::duration frame_;
    std::chrono::steady_clock::time_point last_;
    bool first_ = true;
};

}  // namespace wy
