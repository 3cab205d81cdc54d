/*
 * Writes and parses number text, rounding on decimal digits rather than on the binary value. A
 * float or double becomes scientific text first, which FromScientific reads into a Decimal;
 * pattern and fixed output then passes through RoundAt and WritePattern, the default text through
 * WriteGeneral. The digits of a Decimal start and end with a nonzero digit, and the rounding and
 * writing steps rely on that. NaN and infinity must be turned away before a Decimal is made, as
 * the public functions do.
 */
#include "platform/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Log.h"

namespace wy {
namespace {

// A decimal number as 0.d1d2d3... x 10^scale; no trailing zeros in `digits`, empty for zero.
struct Decimal {
    std::string digits;
    // 12.5 is "125" with scale 2, and 0.05 is "5" with scale -1.
    int scale = 0;
    bool negative = false;
};

// Reads "d.ddde+XX" (as written by printf's %e or to_chars' scientific form) into a Decimal.
Decimal FromScientific(std::string_view text, bool negative) {
    Decimal n;
    n.negative = negative;
    size_t e = text.find_first_of("eE");
    // Only digits are copied, so it does not matter which decimal separator snprintf took from the
    // locale.
    for (size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9') n.digits.push_back(text[i]);
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    size_t lead = n.digits.find_first_not_of('0');
    if (lead == std::string::npos) return Decimal{{}, 0, negative};
    n.digits.erase(0, lead);
    // Moving the point before the first digit raises the exponent by one: 1.25e+02 becomes "125"
    // with scale 3.
    n.scale = exponent + 1 - static_cast<int>(lead);
    return n;
}

// The value correctly rounded to `precision` significant digits.
Decimal WithPrecision(double value, int precision) {
    char buf[64];
    // %e puts one digit before the point, so precision - 1 remain behind it.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    return FromScientific(buf, std::signbit(value));
}

// Kept generic so that a float gets the shortest digits of a float: 0.1f gives "1", where widening
// it to double first would give 0.10000000149011612.
template <typename T>
Decimal Shortest(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)),
                          std::signbit(value));
}

// Keeps the digits before position `pos` (counted from the first digit), rounding the rest away.
void RoundAt(Decimal& n, int pos, Rounding rounding) {
    if (n.digits.empty()) return;
    // The first digit lies below the first dropped place, so the value is under a tenth of the
    // last shown unit and rounds to zero.
    if (pos < 0) {
        n.digits.clear();
        return;
    }
    auto p = static_cast<size_t>(pos);
    if (p >= n.digits.size()) return;
    const char d = n.digits[p];
    bool up;
    if (rounding == Rounding::AwayFromZero) {
        up = d >= '5';
    } else if (d != '5') {
        up = d > '5';
    } else {
        // A 5 with more digits behind it is above the half (digits carry no trailing zeros).
        bool exactHalf = p + 1 == n.digits.size();
        // With nothing kept, the digit before counts as an even 0, so 0.5 goes to 0 under ToEven.
        char prev = p > 0 ? n.digits[p - 1] : '0';
        // To a whole number, 2.5 stays at 2, 3.5 goes up to 4, and 2.51 goes up because it is
        // above the half.
        up = !exactHalf || ((prev - '0') % 2 == 1);
    }
    n.digits.resize(p);
    if (up) {
        // Carries through nines. For 9.96 at one decimal, "99" is kept and turns into "00", then a
        // 1 goes in front and scale grows from 1 to 2: the value is 10.
        size_t i = p;
        while (i > 0 && n.digits[i - 1] == '9') n.digits[--i] = '0';
        if (i == 0) {
            n.digits.insert(n.digits.begin(), '1');
            ++n.scale;
        } else {
            ++n.digits[i - 1];
        }
    }
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
}

char DigitAt(const Decimal& n, int index) {
    // Places outside the stored digits are zeros, on the left (0.05) as well as on the right
    // (1200).
    if (index < 0 || index >= static_cast<int>(n.digits.size())) return '0';
    return n.digits[static_cast<size_t>(index)];
}

// "#0.0##" parses to minInteger 1, fixed 1 and optional 2.
struct Pattern {
    int minInteger = 0;
    int fixed = 0;
    int optional = 0;
};

std::optional<Pattern> ParsePattern(std::string_view pattern) {
    if (pattern.empty()) return std::nullopt;
    Pattern p;
    size_t i = 0;
    bool sawZero = false;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
        if (pattern[i] == '0') {
            ++p.minInteger;
            sawZero = true;
        } else if (pattern[i] != '#' || sawZero) {
            return std::nullopt;
        }
    }
    if (i < pattern.size()) {
        for (++i; i < pattern.size(); ++i) {
            // Once a '#' has been seen, a later '0' is refused, as is a second point.
            if (pattern[i] == '0' && p.optional == 0)
                ++p.fixed;
            else if (pattern[i] == '#')
                ++p.optional;
            else
                return std::nullopt;
        }
    }
    return p;
}

std::string Special(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

std::string WritePattern(Decimal n, const Pattern& p, Rounding rounding) {
    const int decimals = p.fixed + p.optional;
    // The integer part takes n.scale digits, so this is the index of the first digit to drop.
    // 12.345 at two decimals has scale 2 and drops index 4, giving 12.35 away from zero or 12.34
    // to even.
    RoundAt(n, n.scale + decimals, rounding);
    std::string out;
    // Decided after rounding, so -0.001 at two decimals is written "0.00".
    if (n.negative && !n.digits.empty()) out.push_back('-');
    std::string integer;
    if (!n.digits.empty())
        for (int i = 0; i < n.scale; ++i) integer.push_back(DigitAt(n, i));
    // A value below 1 has no integer digits so far; the leading "0" comes from this padding.
    if (static_cast<int>(integer.size()) < p.minInteger)
        integer.insert(0, static_cast<size_t>(p.minInteger) - integer.size(), '0');
    out += integer;
    std::string fraction;
    // A negative scale yields the zeros after the point: for 0.05 the indices are -1 and 0, which
    // gives "05".
    if (!n.digits.empty())
        for (int k = 0; k < decimals; ++k) fraction.push_back(DigitAt(n, n.scale + k));
    else
        fraction.assign(static_cast<size_t>(decimals), '0');
    while (static_cast<int>(fraction.size()) > p.fixed && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

// Plain notation unless the decimal exponent is beyond `maxDigits` or below -4.
std::string WriteGeneral(const Decimal& n, int maxDigits) {
    if (n.digits.empty()) return "0";
    std::string out = n.negative ? "-" : "";
    // 0.0001 has scale -3 and stays plain; 0.00001 has scale -4 and becomes "1E-05".
    if (n.scale > maxDigits || n.scale < -3) {
        out.push_back(n.digits[0]);
        if (n.digits.size() > 1) {
            out += '.';
            out.append(n.digits, 1);
        }
        const int exp = n.scale - 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + buf;
    }
    if (n.scale > 0) {
        // Runs past the stored digits when the number ends in zeros: "12" with scale 4 is written
        // as 1200.
        for (int i = 0; i < n.scale; ++i) out.push_back(DigitAt(n, i));
        if (static_cast<int>(n.digits.size()) > n.scale) {
            out += '.';
            out.append(n.digits, static_cast<size_t>(n.scale));
        }
    } else {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "0." + string.
        out += "0.";
        out.append(static_cast<size_t>(-n.scale), '0');
        out += n.digits;
    }
    return out;
}

std::string NumberWithPrecision(double value, std::string_view pattern, Rounding rounding,
                                int precision) {
    if (!std::isfinite(value)) return Special(value);
    auto p = ParsePattern(pattern);
    if (!p) {
        Log::Errorf("[Format] Unsupported number pattern \"{}\"", pattern);
        // Only the float overload passes 7, so the precision tells which default text belongs to
        // the value.
        return precision == 7 ? Format::Float(static_cast<float>(value)) : Format::Double(value);
    }
    return WritePattern(WithPrecision(value, precision), *p, rounding);
}

// from_chars would also take a minus sign, "inf" and "nan", so the parsers check the characters
// here first. A lone "." fails for want of a digit.
bool IsPlainDecimal(std::string_view text) {
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

}  // namespace

std::string Format::Number(double value, std::string_view pattern, Rounding rounding) {
    return NumberWithPrecision(value, pattern, rounding, 15);
}

std::string Format::Number(float value, std::string_view pattern, Rounding rounding) {
    // Whole numbers ("0", the speed read-out's pattern every time its figure changes) are written
    // directly where taking the value to 7 digits first cannot move it across a half: below 10^4
    // that step moves it by 5e-4 at most. Either rounding then gives the nearest whole number.
    if (pattern == "0" && std::isfinite(value)) {
        const double magnitude = std::fabs(static_cast<double>(value));
        const double fraction = magnitude - std::floor(magnitude);
        if (magnitude < 1e4 && std::fabs(fraction - 0.5) > 1e-3) {
            const auto whole = static_cast<int>(std::floor(magnitude + 0.5));
            // Large enough: the magnitude is below 10^4, so the longest text is "-10000".
            char buf[8];
            char* at = buf;
            // -0.3 is written "0" without a sign, as WritePattern would do.
            if (whole != 0 && std::signbit(value)) *at++ = '-';
            at = std::to_chars(at, buf + sizeof buf, whole).ptr;
            return std::string(buf, at);
        }
    }
    return NumberWithPrecision(value, pattern, rounding, 7);
}

std::string Format::Fixed(double value, int decimals, Rounding rounding) {
    if (!std::isfinite(value)) return Special(value);
    // A negative count of decimals is treated as zero, and one integer digit is guaranteed.
    return WritePattern(WithPrecision(value, 15), Pattern{1, std::max(decimals, 0), 0}, rounding);
}

std::string Format::Fixed(float value, int decimals, Rounding rounding) {
    if (!std::isfinite(value)) return Special(value);
    return WritePattern(WithPrecision(value, 7), Pattern{1, std::max(decimals, 0), 0}, rounding);
}

std::string Format::Float(float value) {
    if (!std::isfinite(value)) return Special(value);
    Decimal n = Shortest(value);
    // 123456789 has scale 9 and stays plain, while 1e9 has scale 10 and becomes "1E+09".
    return WriteGeneral(n, std::max(static_cast<int>(n.digits.size()), 9));
}

std::string Format::Double(double value) {
    if (!std::isfinite(value)) return Special(value);
    Decimal n = Shortest(value);
    // The limit grows with the digits: 1234567890123456 has 16 of them and stays plain, but 1e15
    // has one digit and scale 16, over the limit of 15, and becomes "1E+15".
    return WriteGeneral(n, std::max(static_cast<int>(n.digits.size()), 15));
}

std::string Format::Int(int64_t value) {
    return std::to_string(value);
}

std::optional<double> Format::ParseDouble(std::string_view text) {
    if (!IsPlainDecimal(text)) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // Both checks count: ec reports a value out of range, and ptr shows whether the whole text was
    // used.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<float> Format::ParseFloat(std::string_view text) {
    if (!IsPlainDecimal(text)) return std::nullopt;
    float v = 0;
    // Parsed straight into a float, since going through double would round twice.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int> Format::ParseInt(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // "2147483648" is all digits but does not fit a 32-bit int, so it gives nullopt; "007" gives
    // 7.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace wy
