#pragma once
// The current interface language, by name, kept in the preference store.

#include <string>
#include <vector>

namespace wy {

class Localization {
  public:
    static constexpr const char* kPrefKey = "Localization.Language";
    static const std::vector<std::string>& Languages();
    // "English" until a language is chosen.
    static std::string CurrentLanguage();
    // False (and nothing changes) for a language that is not available.
    static bool CurrentLanguage(const std::string& name);
    // Region suffixes are ignored ("French (Canada)" is "French").
    static bool HasLanguage(const std::string& name);
};

}  // namespace wy
