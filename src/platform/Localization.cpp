/*
 * Looks up texts by key in per-language tables that are loaded on first use and kept until Reset.
 * Get asks the preference store for the language, searches that table, then the English one, and
 * finally returns the key. One mutex guards the tables and the set of warnings already given.
 * Setting a language takes no such lock, so the listeners it calls can use Get.
 */
#include "platform/Localization.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/UI.h"

namespace wy {

namespace {

constexpr const char* kFallback = "English";

// Cuts at the first space, bracket, hyphen or underscore: "French (Canada)" and "French-CA" both
// give "French". A name that starts with one of these gives an empty string, which matches no
// language.
std::string Base(const std::string& name) {
    auto cut = name.find_first_of(" (-_");
    return cut == std::string::npos ? name : name.substr(0, cut);
}

using Table = std::map<std::string, std::string, std::less<>>;

struct Tables {
    std::mutex mutex;
    // Map nodes stay put on insertion, so Get can hold a reference to one table while English is
    // loaded beside it.
    std::map<std::string, Table, std::less<>> byLanguage;
    std::set<std::string, std::less<>> warned;
};

Tables& State() {
    static Tables t;
    return t;
}

// The caller must hold the mutex. A file that cannot be loaded is stored as an empty table, so
// neither the load nor its warning repeats until Reset.
const Table& TableOf(Tables& s, std::string_view language) {
    auto it = s.byLanguage.find(language);
    if (it != s.byLanguage.end()) return it->second;
    Table table;
    const std::string path = "Strings/" + std::string(language);
    if (auto json = Resources::LoadJson(path); json && json->is_object()) {
        for (auto& [key, value] : json->items()) {
            if (value.is_string()) {
                table.emplace(key, value.get<std::string>());
            } else {
                Log::Warningf("[Localization] {}.json: {} is not a text", path, key);
            }
        }
    } else {
        Log::Warningf("[Localization] no string table {}.json", path);
    }
    return s.byLanguage.emplace(std::string(language), std::move(table)).first->second;
}

void WarnOnce(Tables& s, const std::string& what) {
    // The whole message is the set's key, so the same text key warns once for each language that
    // lacks it.
    if (s.warned.insert(what).second) Log::Warning(what);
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

std::string Localization::CurrentLanguage() {
    auto stored = PlayerPrefs::GetString(kPrefKey, kFallback);
    // A stored name that is not on the list counts as English, but the preference itself is left
    // alone.
    return HasLanguage(stored) ? Base(stored) : std::string(kFallback);
}

bool Localization::CurrentLanguage(const std::string& name) {
    if (!HasLanguage(name)) return false;
    const std::string language = Base(name);
    // Compared before the store below, since CurrentLanguage reads the same preference and would
    // then always match.
    const bool changed = language != CurrentLanguage();
    PlayerPrefs::SetString(kPrefKey, language);
    PlayerPrefs::Save();
    if (changed) {
        // Texts turn first, so listeners of the event run after them.
        for (auto* text : FindObjectsOfType<Text>(true)) text->Relocalize();
        OnLanguageChanged.Invoke(language);
    }
    return true;
}

std::string Localization::Get(std::string_view key) {
    const std::string language = CurrentLanguage();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const Table& table = TableOf(s, language);
    // Returned as a copy made under the lock, so it outlives a later Reset.
    if (auto it = table.find(key); it != table.end()) return it->second;
    if (language != kFallback) {
        const Table& english = TableOf(s, kFallback);
        if (auto it = english.find(key); it != english.end()) {
            WarnOnce(s, "[Localization] " + language + " has no text for " + std::string(key) +
                            "; showing the English one");
            return it->second;
        }
    }
    WarnOnce(s, "[Localization] no text for " + std::string(key));
    return std::string(key);
}

std::string Localization::Format(std::string_view key, const std::vector<std::string>& args) {
    return FillPattern(Get(key), args);
}

bool Localization::Has(std::string_view language, std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Asking about a language not yet loaded loads it, with the same warnings as Get.
    const Table& table = TableOf(s, language);
    return table.find(key) != table.end();
}

std::vector<std::string> Localization::Keys(std::string_view language) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> keys;
    for (const auto& [key, text] : TableOf(s, language)) keys.push_back(key);
    return keys;
}

void Localization::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.byLanguage.clear();
    s.warned.clear();
}

const ClassState Localization::classState([] { Reset(); });

// Works in one pass and never rescans inserted text: "{1} of {0}" with "9" and "3" gives "3 of 9",
// and braces inside an argument stay. "{}", "{x}" and an index past the arguments are copied as
// they are.
std::string FillPattern(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                const auto digits = pattern.substr(i + 1, close - i - 1);
                if (std::all_of(digits.begin(), digits.end(),
                                [](char c) { return c >= '0' && c <= '9'; }) &&
                    digits.size() < 4) {
                    const size_t n = std::stoul(std::string(digits));
                    if (n < args.size()) {
                        out += args[n];
                        i = close;
                        continue;
                    }
                }
            }
        }
        // A brace that opens no valid slot is copied alone and the scan goes on just after it, so
        // "{{0}" still fills the inner slot.
        out += pattern[i];
    }
    return out;
}

}  // namespace wy
