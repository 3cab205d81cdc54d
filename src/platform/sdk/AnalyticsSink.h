#pragma once
// Where the simulated analytics and attribution services deliver what they receive: a JSON-lines
// file, one object a line:
//   {"service": ..., "kind": "event"|"user_property", "name": ..., "params": {...},
//    "game_time": ...}
// Values keep their types and the order they were given in. Nothing is written while closed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wy::sdk {

// A typed parameter value as the services accept it.
using ParamValue = std::variant<int64_t, double, std::string>;

struct Parameter {
    std::string name;
    ParamValue value;

    Parameter(std::string n, int v) : name(std::move(n)), value(int64_t{v}) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, float v) : name(std::move(n)), value(static_cast<double>(v)) {}
    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
};

class AnalyticsSink {
  public:
    using Clock = std::function<double()>;

    AnalyticsSink() = default;
    ~AnalyticsSink();

    // Appends to `file`, creating it and its folder when needed. False (with a log line) when
    // it cannot be opened or is not a regular file (a pipe is never waited on).
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    std::filesystem::path Path() const;
    // The game time stamped on every line; 0 without a clock.
    void SetClock(Clock clock);

    void Write(std::string_view service, std::string_view kind, std::string_view name,
               const std::vector<Parameter>& params);
    void Write(std::string_view service, std::string_view kind, std::string_view name,
               const std::vector<std::pair<std::string, std::string>>& params);

  private:
    void WriteLine(std::string line);
    void CloseLocked();

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::filesystem::path path_;
    Clock clock_;
};

}  // namespace wy::sdk
