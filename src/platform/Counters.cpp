/*
 * Keeps named totals in one static map, with every access under the same mutex.
 */
#include "platform/Counters.h"

namespace wy {

std::mutex Counters::mutex_;
std::map<std::string, long long> Counters::values_;

void Counters::Add(const std::string& name, long long delta) {
    std::lock_guard lock(mutex_);
    // A new name starts at 0, so its first Add stores delta itself.
    values_[name] += delta;
}

long long Counters::Get(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(name);
    return it == values_.end() ? 0 : it->second;
}

std::map<std::string, long long> Counters::All() {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released.
    return values_;
}

void Counters::Clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

}  // namespace wy
