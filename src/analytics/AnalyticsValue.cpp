/*
 * Gives an analytics value its text form by visiting the stored variant with one overload per
 * kind; an absent value becomes an empty text and a string comes back unchanged.
 */
#include "analytics/AnalyticsValue.h"

#include "platform/Format.h"

namespace wy {

std::string AnalyticsValue::Text() const {
    struct Visit {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return Format::Bool(v); }
        std::string operator()(int32_t v) const { return Format::Int(v); }
        std::string operator()(int64_t v) const { return Format::Int(v); }
        std::string operator()(float v) const { return Format::Float(v); }
        std::string operator()(double v) const { return Format::Double(v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visit{}, value_);
}

}  // namespace wy
