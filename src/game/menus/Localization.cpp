/*
 * Keeps the chosen language in PlayerPrefs, accepting only names whose base form is in a fixed
 * list.
 */
#include "game/menus/Localization.h"

#include <algorithm>

#include "platform/PlayerPrefs.h"

namespace wy {

namespace {
// Cuts a name at its first space, bracket, hyphen or underscore, so "French (Canada)" and
// "French_CA" both become "French".
std::string Base(const std::string& name) {
    auto cut = name.find_first_of(" (-_");
    return cut == std::string::npos ? name : name.substr(0, cut);
}
}  // namespace

const std::vector<std::string>& Localization::Languages() {
    static const std::vector<std::string> all{"English", "French", "Japanese", "Spanish"};
    return all;
}

bool Localization::HasLanguage(const std::string& name) {
    const auto& all = Languages();
    return std::find(all.begin(), all.end(), Base(name)) != all.end();
}

// Checks the stored value again on reading, so an unlisted one falls back to English.
std::string Localization::CurrentLanguage() {
    auto stored = PlayerPrefs::GetString(kPrefKey, "English");
    return HasLanguage(stored) ? Base(stored) : std::string("English");
}

// Returns false and leaves the saved choice untouched when the name is not listed.
bool Localization::CurrentLanguage(const std::string& name) {
    if (!HasLanguage(name)) return false;
    PlayerPrefs::SetString(kPrefKey, Base(name));
    PlayerPrefs::Save();
    return true;
}

}  // namespace wy
