#pragma once
// The one seeded random source. Every draw in the game (and in the simulated services) comes
// from here, so a run is reproducible from its seed.

#include <cstdint>
#include <mutex>
#include <random>

namespace wy {

class Random {
  public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    static float Range(float min, float max);
    // Float in [0, 1].
    static float Value();
    // True with probability p (clamped to [0, 1]).
    static bool Chance(double p);
    static uint64_t Next();

  private:
    static std::mutex mutex_;
    static std::mt19937_64 engine_;
    static uint64_t seed_;
};

}  // namespace wy
