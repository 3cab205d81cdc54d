#pragma once
// Named run counters (ads shown, levels played, ...) that any layer bumps and the app reports
// in its summary. Thread-safe.

#include <map>
#include <mutex>
#include <string>

namespace wy {

class Counters {
  public:
    static void Add(const std::string& name, long long delta = 1);
    static long long Get(const std::string& name);
    static std::map<std::string, long long> All();
    static void Clear();

  private:
    static std::mutex mutex_;
    static std::map<std::string, long long> values_;
};

}  // namespace wy
