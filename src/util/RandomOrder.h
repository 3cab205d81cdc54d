#pragma once
// A random order drawn from the one seeded source: every entry gets a fresh 128-bit key and the
// entries are sorted by it.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Random.h"

namespace wy {

template <class T>
std::vector<T> OrderByRandomKey(const std::vector<T>& items) {
    struct Keyed {
        uint64_t high;
        uint64_t low;
        size_t at;
    };
    std::vector<Keyed> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const uint64_t high = Random::Next();
        keys.push_back({high, Random::Next(), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    std::vector<T> out;
    out.reserve(items.size());
    for (const auto& k : keys) out.push_back(items[k.at]);
    return out;
}

}  // namespace wy
