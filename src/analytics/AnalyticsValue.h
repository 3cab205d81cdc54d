#pragma once
// A parameter or user-property value as the game hands it to the analytics front: absent, a
// flag, an integer, a floating-point number or a text. The front decides how each kind is sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wy {

class AnalyticsValue {
  public:
    using Storage =
        std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

    AnalyticsValue() = default;
    AnalyticsValue(std::nullopt_t) {}
    AnalyticsValue(bool v) : value_(v) {}
    AnalyticsValue(int32_t v) : value_(v) {}
    AnalyticsValue(int64_t v) : value_(v) {}
    AnalyticsValue(float v) : value_(v) {}
    AnalyticsValue(double v) : value_(v) {}
    AnalyticsValue(std::string v) : value_(std::move(v)) {}
    AnalyticsValue(std::string_view v) : value_(std::string(v)) {}
    AnalyticsValue(const char* v) {
        if (v) value_ = std::string(v);
    }
    AnalyticsValue(const std::optional<std::string>& v) {
        if (v) value_ = *v;
    }

    bool IsAbsent() const { return std::holds_alternative<std::monostate>(value_); }
    const Storage& Get() const { return value_; }
    // The default text form: "True"/"False", decimal integers, shortest round-trip floats.
    std::string Text() const;

  private:
    Storage value_;
};

// Parameters in the order they are given; an empty name counts as absent.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

}  // namespace wy
