/*
 * Byte-wise text helpers that return new strings and leave their input alone; RegexToId
 * lower-cases through ToLower, then rewrites the result in one pass.
 */
#include "util/StringExtend.h"

namespace wy {

std::string StringExtend::ToLower(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string StringExtend::ToUpper(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string StringExtend::Trim(std::string_view value) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = value.find_first_not_of(kSpace);
    // Empty or all-blank input ends here, so a last character surely exists below.
    if (first == std::string_view::npos) return {};
    const auto last = value.find_last_not_of(kSpace);
    return std::string(value.substr(first, last - first + 1));
}

std::string StringExtend::RegexToId(std::string_view value) {
    // The two UTF-8 bytes of the dotless i, which ToLower leaves unchanged because it touches
    // ASCII letters only.
    constexpr std::string_view kDotlessI = "\xC4\xB1";
    std::string lower = ToLower(value);
    std::string out;
    out.reserve(lower.size());
    for (size_t i = 0; i < lower.size(); ++i) {
        if (lower.compare(i, kDotlessI.size(), kDotlessI) == 0) {
            out += 'i';
            // Skips the second byte; the loop's own step moves past the first.
            i += kDotlessI.size() - 1;
        } else if (lower[i] == ' ' || lower[i] == '-') {
            out += '_';
        } else {
            out += lower[i];
        }
    }
    return out;
}

}  // namespace wy
