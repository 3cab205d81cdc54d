/*
 * Draws all numbers from one Mersenne Twister engine behind one mutex, so results depend on the
 * seed and on the order of the draws.
 */
#include "platform/Random.h"

namespace wy {

std::mutex Random::mutex_;
std::mt19937_64 Random::engine_{1};
uint64_t Random::seed_ = 1;

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(mutex_);
    seed_ = seed;
    engine_.seed(seed);
}

uint64_t Random::CurrentSeed() {
    std::lock_guard lock(mutex_);
    return seed_;
}

uint64_t Random::Next() {
    std::lock_guard lock(mutex_);
    return engine_();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex_);
    // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine_);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::lock_guard lock(mutex_);
    std::uniform_real_distribution<float> d(min, max);
    return d(engine_);
}

float Random::Value() {
    // Takes no lock here, because Range locks the mutex and it is not recursive.
    return Range(0.0f, 1.0f);
}

bool Random::Chance(double p) {
    // Certain outcomes return without a draw and leave the engine's sequence untouched.
    if (p <= 0) return false;
    if (p >= 1) return true;
    std::lock_guard lock(mutex_);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(engine_) < p;
}

}  // namespace wy
