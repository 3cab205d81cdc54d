/*
 * Pins down the text made from numbers and the text accepted back as numbers. Formatting by
 * pattern first reads the value at 15 significant digits for a double or 7 for a float and rounds
 * that decimal, so the type of the argument can change the result. Text made without a pattern
 * instead carries enough digits to read back to the same value. The tables pair an input with its
 * expected result, and a failure prints the input.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Log.h"

namespace wy {
namespace {

// The two differ only on an exact half: -2.5 goes to -3 away from zero, and to -2 as the even
// neighbour.
constexpr auto Away = Rounding::AwayFromZero;
constexpr auto Even = Rounding::ToEven;

TEST(FormatTest, DoublePatterns) {
    const struct {
        double value;
        // A 0 is a digit that is always shown and a # one shown when needed: 5.5 with "00" gives
        // 06, 0.75 with "#.00" gives .75, and 1.5 with "0.0#" stays 1.5.
        const char* pattern;
        Rounding rounding;
        const char* expected;
    } cases[] = {
        {0, "0", Away, "0"},
        {0, "#0.00", Away, "0.00"},
        {1, "#0.0", Away, "1.0"},
        {12.345, "#0.00", Away, "12.35"},  // 12.3449999... seen at 15 digits is a half
        {1.005, "#0.00", Away, "1.01"},
        {9.995, "#0.00", Away, "10.00"},
        {0.125, "#0.00", Away, "0.13"},
        {0.125, "#0.00", Even, "0.12"},
        {0.135, "#0.00", Even, "0.14"},
        {0.1251, "#0.00", Even, "0.13"},
        {2.5, "0", Away, "3"},
        {2.5, "0", Even, "2"},
        {3.5, "0", Even, "4"},
        {-2.5, "0", Away, "-3"},
        {-2.5, "0", Even, "-2"},
        {99.5, "0", Away, "100"},
        {0.4, "0", Away, "0"},
        {0.5, "0", Even, "0"},
        {-0.001, "#0.00", Away, "0.00"},  // no sign on a zero
        {-0.0, "0", Away, "0"},
        {-1.25, "#0.0", Away, "-1.3"},
        {0.5, "#0.00000", Away, "0.50000"},
        {1.0 / 3, "#0.00000", Away, "0.33333"},
        {0.000005, "#0.00000", Away, "0.00001"},
        {0.0000049, "#0.00000", Away, "0.00000"},
        {1234567.891, "#0.0", Away, "1234567.9"},
        {1e20, "0", Away, "100000000000000000000"},
        {123456789012345678.0, "0", Away, "123456789012346000"},  // 15 significant digits
        {5.5, "00", Away, "06"},
        {0.75, "#.00", Away, ".75"},
        {1.5, "0.0#", Away, "1.5"},
        {1.25, "0.0#", Away, "1.25"},
        {1.255, "0.0#", Away, "1.26"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00", Away, "NaN"},
        {std::numeric_limits<double>::infinity(), "0.00", Away, "Infinity"},
        {-std::numeric_limits<double>::infinity(), "0", Away, "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::Number(c.value, c.pattern, c.rounding), c.expected)
            << c.value << " " << c.pattern;
}

// Seven digits also cut whole numbers: 16777216 has eight, so it comes out as 16777220.
TEST(FormatTest, FloatPatternsUseSevenDigits) {
    const struct {
        float value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {0.1f, "#0.000000000000", "0.100000000000"},
        {1.005f, "#0.00", "1.01"},  // 1.00499999523 read as 1.005000
        {0.5f, "0", "1"},
        {16777216.f, "0", "16777220"},
        {2.675f, "#0.00", "2.68"},
    };
    // No rounding is passed, and 0.5 giving 1 shows that the default is away from zero.
    for (const auto& c : cases)
        EXPECT_EQ(Format::Number(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    // The same numbers widened to double show their binary error.
    EXPECT_EQ(Format::Number(static_cast<double>(0.1f), "#0.000000000000"), "0.100000001490");
    // At 15 digits the widened value reads 1.00499999523163, which is below the half, so it rounds
    // down where the float gave 1.01.
    EXPECT_EQ(Format::Number(static_cast<double>(1.005f), "#0.00"), "1.00");
    EXPECT_EQ(Format::Number(7, "#0.00"), "7.00");
    // Fixed takes a number of decimals in place of a pattern and follows the same rules, including
    // no sign on a result of zero.
    EXPECT_EQ(Format::Fixed(2.5f, 0, Even), "2");
    EXPECT_EQ(Format::Fixed(1.0 / 3, 2), "0.33");
    EXPECT_EQ(Format::Fixed(-1.0 / 3, 0), "0");
}

TEST(FormatTest, WholeNumberFloatsMatchTheGeneralRounding) {
    // The whole-number pattern has a shortcut for floats; the general path (Fixed with no
    // decimals) is the reference, across the range, at and beside every kind of half.
    std::vector<float> values{0.0f,    -0.0f,   1e-8f,   -1e-8f,   0.4995f,  0.5005f,   -0.4999f,
                              9999.4f, 9999.5f, 9999.6f, 10000.4f, 10000.5f, 123456.5f, 16777216.f};
    // Runs from about -1310 to 1310 in steps of about 0.09, so many different fractions occur on
    // both signs.
    for (int k = -100000; k <= 100000; k += 7) values.push_back(static_cast<float>(k) * 0.0131f);
    for (float half : {0.5f, 1.5f, 2.5f, 3.5f, 10.5f, 99.5f, 511.5f, 4095.5f, 9998.5f})
        for (float v : {half, -half}) {
            float below = v, above = v;
            // Walks through the 40 neighbouring floats on each side of the half, where the 7-digit
            // reading decides the result. The 1e9 bounds only give nextafter its direction. Near
            // 2.5 the floats lie about 0.00000024 apart, so 2.4999998 is the first one below, and
            // it already reads as 2.500000.
            for (int i = 0; i < 40; ++i) {
                below = std::nextafter(below, -1e9f);
                above = std::nextafter(above, 1e9f);
                values.insert(values.end(), {below, above});
            }
        }
    // The two roundings part at a half, so a shortcut that is right for one could still be wrong
    // for the other.
    for (float v : values)
        for (Rounding r : {Away, Even})
            ASSERT_EQ(Format::Number(v, "0", r), Format::Fixed(v, 0, r)) << v;
    EXPECT_EQ(Format::Number(2.4999998f, "0"), "3") << "7 digits read it as 2.500000";
    EXPECT_EQ(Format::Number(-0.3f, "0"), "0");
    EXPECT_EQ(Format::Number(-0.7f, "0"), "-1");
}

// A refused pattern does not throw: the number comes back as its default text, and each call logs
// one line. "0#" is refused although "0.0#" is accepted, so an optional digit may follow a
// required one after the point but not before it.
TEST(FormatTest, UnsupportedPatternIsLoggedAndFallsBack) {
    LogCapture log;
    EXPECT_EQ(Format::Number(1.5, "#,##0.00"), "1.5");
    EXPECT_EQ(Format::Number(1.5, ""), "1.5");
    EXPECT_EQ(Format::Number(1.5, "0#"), "1.5");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"[Format] Unsupported number pattern \"#,##0.00\"",
                                        "[Format] Unsupported number pattern \"\"",
                                        "[Format] Unsupported number pattern \"0#\""}));
}

// The tables sit on both sides of the switch to exponents: a float is written out at 1e8 but not
// at 1e9, a double at 1e14 but not at 1e15, and 0.0001 is written out while 0.00001 becomes 1E-05.
// The exponent has a sign and at least two digits.
TEST(FormatTest, DefaultFloatAndDoubleText) {
    const struct {
        float value;
        const char* expected;
    } floats[] = {
        {1.5f, "1.5"},
        {2.f, "2"},
        {0.1f, "0.1"},
        {-60.f, "-60"},
        {1.f / 3, "0.33333334"},
        {100.f, "100"},
        {123456789.f, "123456790"},
        {1e8f, "100000000"},
        {1e9f, "1E+09"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {1.25e-7f, "1.25E-07"},
        {3.4028235e38f, "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {0.f, "0"},
        {-0.f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : floats) EXPECT_EQ(Format::Float(c.value), c.expected) << c.value;

    // Doubles need up to 17 digits to stay distinct, so 0.1f widened to double shows the float's
    // error instead of 0.1.
    const struct {
        double value;
        const char* expected;
    } doubles[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {-2.5e-5, "-2.5E-05"},
        {5e-324, "5E-324"},
    };
    for (const auto& c : doubles) EXPECT_EQ(Format::Double(c.value), c.expected) << c.value;

    EXPECT_EQ(Format::Bool(true), "True");
    EXPECT_EQ(Format::Bool(false), "False");
    EXPECT_EQ(Format::Int(-42), "-42");
    // The smallest int64_t has no positive counterpart, so code that negated it before writing the
    // digits would overflow.
    EXPECT_EQ(Format::Int(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(FormatTest, ShortestTextReadsBackToTheSameFloat) {
    // 16777217 has no float of its own and is already stored as 16777216; the round trip is about
    // the stored value, so exact equality is the right test.
    for (float f : {0.1f, 0.2f, 1.f / 3, 3.14159265f, 1e-10f, 7.0e22f, 16777217.f, 0.3f}) {
        const std::string text = Format::Float(f);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    }
}

// The whole text must be digits with at most one point and at least one digit, so ".5" and "5."
// pass but "." does not. Signs, exponents, spaces and commas refuse the text; it is not read up to
// the first odd character.
TEST(FormatTest, ParsesPlainDecimalsOnly) {
    const struct {
        const char* text;
        // An empty optional keeps a refused text apart from a parsed 0.
        std::optional<double> expected;
    } cases[] = {
        {"12", 12.0},
        {"12.5", 12.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.1", 0.1},
        {"007", 7.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,000", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::ParseDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(Format::ParseFloat("0.1"), 0.1f);
    EXPECT_EQ(Format::ParseFloat("1e3"), std::nullopt);
    EXPECT_EQ(Format::ParseDouble(std::string(400, '9')), std::nullopt);  // beyond double

    EXPECT_EQ(Format::ParseInt("42"), 42);
    // The largest 32-bit value passes and one more is refused, so overflow gives no value instead
    // of wrapping round.
    EXPECT_EQ(Format::ParseInt("2147483647"), 2147483647);
    EXPECT_EQ(Format::ParseInt("2147483648"), std::nullopt);
    EXPECT_EQ(Format::ParseInt("-1"), std::nullopt);
    EXPECT_EQ(Format::ParseInt("1.0"), std::nullopt);
    EXPECT_EQ(Format::ParseInt(""), std::nullopt);
}

}  // namespace
}  // namespace wy
