#pragma once
// Identifier forms of display names.

#include <string>
#include <string_view>

namespace wy {

class StringExtend {
  public:
    // Lower case, spaces and "-" as "_", and a dotless "ı" as "i" (so a capital I lower-cased
    // under a Turkish culture gives the same identifier): "TRACK 1-2" is "track_1_2".
    static std::string RegexToId(std::string_view value);
    // Lower- or upper-cases ASCII letters; other bytes are kept.
    static std::string ToLower(std::string_view value);
    static std::string ToUpper(std::string_view value);
    // Without the white space at both ends.
    static std::string Trim(std::string_view value);
};

}  // namespace wy
