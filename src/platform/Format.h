#pragma once
// Locale-independent ("en-US") number text shared by the whole game: the fixed-decimal patterns
// used in labels, analytics parameters and ad logs, the default float and double text, booleans
// and integers, and a strict decimal parser. Nothing here reads the process locale.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wy {

enum class Rounding {
    AwayFromZero,  // the default of the custom patterns: 0.125 -> "0.13", 2.5 -> "3"
    ToEven,        // halves go to the even digit: 0.125 -> "0.12", 2.5 -> "2"
};

class Format {
  public:
    // Custom patterns of the form [#...]0[0...][.[0...][#...]]: "0", "#0.0", "#0.00", "#0.00000".
    // The zeros after the point are fixed decimals, '#' after them are optional ones (trailing
    // zeros dropped), the zeros before the point give the minimum integer digits. No grouping.
    // Like the host runtime, a double is first taken to 15 significant digits and a float to 7,
    // then rounded at the last shown decimal. A result whose digits are all zero carries no sign.
    // An unsupported pattern is logged and the value is written in its default text.
    static std::string Number(double value, std::string_view pattern,
                              Rounding rounding = Rounding::AwayFromZero);
    static std::string Number(float value, std::string_view pattern,
                              Rounding rounding = Rounding::AwayFromZero);
    template <std::integral I>
    static std::string Number(I value, std::string_view pattern,
                              Rounding rounding = Rounding::AwayFromZero) {
        return Number(static_cast<double>(value), pattern, rounding);
    }

    // Shorthand for the pattern "0" with `decimals` zeros after the point ("#0.00" == 2).
    static std::string Fixed(double value, int decimals,
                             Rounding rounding = Rounding::AwayFromZero);
    static std::string Fixed(float value, int decimals, Rounding rounding = Rounding::AwayFromZero);

    // The default text of a float / double: the shortest digits that read back to the same value,
    // plain notation unless the exponent is large or small ("1.5", "2", "0.1", "1E+09", "1E-05").
    static std::string Float(float value);
    static std::string Double(double value);

    static std::string Bool(bool value) { return value ? "True" : "False"; }
    static std::string Int(int64_t value);

    // "en-US" decimals: digits with an optional '.', at least one digit, no sign, exponent,
    // group separator or spaces ("12", "12.5", ".5", "5."). Anything else gives nullopt.
    static std::optional<double> ParseDouble(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);
    // Digits only, no sign; nullopt when out of range.
    static std::optional<int> ParseInt(std::string_view text);
};

}  // namespace wy
