#pragma once
// The interface language and its string tables. The current language is kept, by name, in the
// preference store; texts a player reads are looked up by key in assets/Strings/<Language>.json
// (one object of key to text). A key the current language lacks falls back to English with one
// warning; a key no table has shows as the key itself, also with one warning.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassState.h"
#include "platform/Event.h"

namespace wy {

class Localization {
  public:
    static constexpr const char* kPrefKey = "Localization.Language";
    static const std::vector<std::string>& Languages();
    // "English" until a language is chosen.
    static std::string CurrentLanguage();
    // False (and nothing changes) for a language that is not available. A change is stored,
    // raises OnLanguageChanged and turns every keyed text on screen to the new language.
    static bool CurrentLanguage(const std::string& name);
    // Region suffixes are ignored ("French (Canada)" is "French").
    static bool HasLanguage(const std::string& name);

    // The text of `key` in the current language.
    static std::string Get(std::string_view key);
    // The same with {0}, {1}... replaced by `args`.
    static std::string Format(std::string_view key, const std::vector<std::string>& args);
    // Whether the table of `language` has `key` (no fallback).
    static bool Has(std::string_view language, std::string_view key);
    // Every key of a language's table, sorted.
    static std::vector<std::string> Keys(std::string_view language);

    static inline Event<const std::string&> OnLanguageChanged;

    // Forgets the loaded tables and the warnings given (a changed assets folder).
    static void Reset();
    // A fresh run: the same.
    static const ClassState classState;
};

// Fills {0}, {1}... of `pattern` with `args`; other braces stay as they are.
std::string FillPattern(std::string_view pattern, const std::vector<std::string>& args);

}  // namespace wy
