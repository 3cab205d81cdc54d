// The analytics front's events: the name and value rules, the not-ready rule, the standard
// level and currency events, user properties and the status log.

#include "analytics/FirebaseInternal.h"
#include "analytics/FirebaseManager.h"
#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Settings.h"

namespace wy {

using namespace firebase_internal;

namespace {

// The first `count` characters of a UTF-8 text (never splits a character).
std::string FirstChars(std::string_view text, size_t count) {
    size_t chars = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Bytes of the form 10xxxxxx continue a character, so only other bytes count as a new one.
        // The loop stops at the first byte of the character after the last wanted one, which keeps
        // all bytes of that last one: with count 1, a two-byte letter followed by "a" gives both
        // bytes of the letter.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) break;
            ++chars;
        }
        ++i;
    }
    return std::string(text.substr(0, i));
}

// Uses the same byte test as FirstChars, so the two agree on what one character is.
size_t CharCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string FirebaseManager::SplitCapitals(std::string_view value) {
    // The replacement of the pattern \B[A-Z] by "_" and the letter: a capital preceded by a
    // word character does not begin a word.
    const auto isWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    std::string text;
    text.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // "LevelUp2X" becomes "level_up2_x" and "ABC" becomes "a_b_c", but "Main Menu" becomes
        // "main menu", since a space is not a word character. The original capitals are needed for
        // this test, so lowering waits until the loop is done.
        if (c >= 'A' && c <= 'Z' && i > 0 && isWord(value[i - 1])) text += '_';
        text += c;
    }
    return ReplaceAll(AsciiLower(std::move(text)), kDotlessI, "i");
}

// Cuts the name to 32 characters, counted as characters and not bytes, before lowering it.
// Capitals are not split here, unlike in text values: "Level.Start" becomes "level_start" but
// "LevelStart" becomes "levelstart".
std::string FirebaseManager::EventName(std::string_view eventName) {
    std::string name =
        CharCount(eventName) >= 32 ? FirstChars(eventName, 32) : std::string(eventName);
    name = ReplaceAll(AsciiLower(std::move(name)), kDotlessI, "i");
    return ReplaceAll(std::move(name), ".", "_");
}

// Returns nothing for an empty name or an absent value, and LogEvent then leaves that parameter
// out while still sending the event.
std::optional<sdk::Parameter> FirebaseManager::ToParameter(const std::string& name,
                                                           const AnalyticsValue& value) {
    if (name.empty() || value.IsAbsent()) return std::nullopt;
    std::string key = AsciiLower(name);
    struct Visit {
        std::string& key;
        // Not reached after the IsAbsent check above, but std::visit needs an overload for each
        // alternative.
        std::optional<sdk::Parameter> operator()(std::monostate) const { return std::nullopt; }
        std::optional<sdk::Parameter> operator()(bool v) const {
            // A flag goes out as text, while numbers keep their numeric type.
            return sdk::Parameter(key, Format::Bool(v));
        }
        std::optional<sdk::Parameter> operator()(int32_t v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(int64_t v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(float v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(double v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(const std::string& v) const {
            // A text that already holds an underscore keeps its capitals: "Level_One" stays as it
            // is, while "LevelOne" becomes "level_one".
            std::string text =
                v.find('_') == std::string::npos ? SplitCapitals(v) : ReplaceAll(v, kDotlessI, "i");
            return sdk::Parameter(key, std::move(text));
        }
    };
    return std::visit(Visit{key}, value.Get());
}

// The gate in front of sending: it logs a warning and returns false when there is no instance or
// analytics is not initialized. withName adds the event name to the status warning only.
bool FirebaseManager::AnalyticsReady(std::string_view eventName, bool withName) {
    if (!Instance()) {
        Log::Warning("[Firebase] NULL");
        return false;
    }
    // Read once, so the status tested and the status logged are the same.
    const FirebaseStatus s = AnalyticStatus;
    if (s != FirebaseStatus::Initialized) {
        std::string line = std::string("[Firebase] AnalyticStatus: ") + Name(s);
        if (withName) {
            line += ' ';
            line += eventName;
        }
        Log::Warning(line);
        return false;
    }
    return true;
}

void FirebaseManager::LogEvent(std::string_view eventName) {
    LogEvent(eventName, AnalyticsParams{});
}

void FirebaseManager::LogEvent(std::string_view eventName, const AnalyticsParams& dictionary) {
    if (!AnalyticsReady(eventName, true)) return;
    if (eventName.empty()) {
        Log::Warning("eventName IsNullOrEmpty");
        return;
    }
    std::vector<sdk::Parameter> params;
    params.reserve(dictionary.size());
    for (const auto& [key, value] : dictionary)
        if (auto p = ToParameter(key, value)) params.push_back(std::move(*p));
    Send(EventName(eventName), params);
}

// Skips EventName and ToParameter, so names, keys and text values go out exactly as given: a
// character id "DarkKnight" is not split or lowered as it would be through LogEvent.
void FirebaseManager::SendStandard(const std::string& name,
                                   const std::vector<sdk::Parameter>& params) {
    if (!AnalyticsReady(name, false)) return;
    Send(name, params);
}

void FirebaseManager::Send(const std::string& name, const std::vector<sdk::Parameter>& params) {
    Guarded("[Firebase] LogEvent ", [&] {
        // In debug mode the event is dropped before the client is looked up, so neither a send nor
        // the log line below happens.
        if (DebugMode::IsOn()) return;
        auto* s = Svc();
        if (!s) throw std::runtime_error("no analytics client");
        s->Analytics().LogEvent(name, params);
        Log::Info("[Firebase] LogEvent: " + name);
    });
}

void FirebaseManager::LogLevelUp(int level, const std::string& characterId) {
    SendStandard("level_up", {{"character", characterId}, {"level", level}});
}

void FirebaseManager::LogLevelComplete(const std::string& levelName,
                                       const std::string& characterId) {
    SendStandard("level_up", {{"character", characterId}, {"level", levelName}});
}

void FirebaseManager::LogLevelStart(int index, const std::string& name) {
    SendStandard("level_start", {{"level", index}, {"level_name", name}});
}

void FirebaseManager::LogLevelEnd(int index, const std::string& name) {
    SendStandard("level_end", {{"level", index}, {"level_name", name}});
}

void FirebaseManager::LogEarnVirtualCurrency(int64_t value, const std::string& name) {
    SendStandard("earn_virtual_currency", {{"value", value}, {"virtual_currency_name", name}});
}

void FirebaseManager::LogSpendVirtualCurrency(int64_t value, const std::string& name) {
    SendStandard("spend_virtual_currency", {{"value", value}, {"virtual_currency_name", name}});
}

void FirebaseManager::LogTutorial(int step, bool complete, int totalStep) {
    // LogEvent and SendStandard repeat this check; doing it first keeps a call that is not ready
    // down to one warning.
    if (!AnalyticsReady("", false)) return;
    // With five steps, step 0 not complete sends tutorial_begin and the step event, step 3 not
    // complete sends the step event alone, and a complete step sends tutorial_complete and the
    // step event.
    if (step == 0 && !complete) {
        SendStandard("tutorial_begin", {});
    } else if (complete) {
        SendStandard("tutorial_complete", {});
    }
    LogEvent("tutotial_" + std::to_string(step) + "_" + std::to_string(totalStep));
}

void FirebaseManager::LogItem(std::string_view eventName, const AnalyticsItem& itemData) {
    if (!AnalyticsReady(eventName, false)) return;
    // The keys are lowered on the way through ToParameter, so "isOwner" is sent as "isowner", and
    // both flags travel as text.
    LogEvent(eventName, {{"itemDd", itemData.id},
                         {"isOwner", itemData.isOwner},
                         {"isUnlocked", itemData.isUnlocked}});
}

// The title and text are sent as given, without the splitting and lowering that event parameters
// get. Standard exceptions, including the one thrown for a missing client, are logged here and do
// not reach the caller.
void FirebaseManager::SetUser(const std::string& title, const AnalyticsValue& property) {
    try {
        if (!AnalyticsReady(title, false)) return;
        // An absent value is not sent, so it does not clear a property set earlier. An empty text
        // is not absent and does go out.
        if (property.IsAbsent()) {
            Log::Warning(std::string("[Firebase] AnalyticStatus: ") + Name(AnalyticStatus));
            return;
        }
        const std::string text = property.Text();
        auto* s = Svc();
        if (!s) throw std::runtime_error("no analytics client");
        s->Analytics().SetUserProperty(title, text);
        Log::Info("[Firebase] SetUser: " + title + " property: " + text);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] SetUser: ") + e.what());
    }
}

void FirebaseManager::SetUserId() {
    // The hook is tested before it is called, so an unset one ends the call just as a false answer
    // does.
    if (!profileExists || !profileExists()) return;
    auto* s = Svc();
    if (!s) return;
    // The host has no device identifier of its own; the settings carry one when a tool needs it.
    const std::string userId = Settings::GetString("app.device_id", "");
    const std::string appsflyerId = s->AppsFlyer().GetAppsFlyerId();
    const std::string ironSourceId = s->IronSource().AdvertiserId();
    const std::string advertisingId;  // the host never delivers an advertising identifier
    // SetUser handles its own standard exceptions, so one property that fails this way does not
    // stop the next or the event. The property title "ironSource_id" keeps its capital, while the
    // event's key becomes "ironsource_id".
    SetUser("user_id", userId);
    SetUser("appsflyer_id", appsflyerId);
    SetUser("ironSource_id", ironSourceId);
    LogEvent("set_user_property", {{"user_id", userId},
                                   {"appsflyer_id", appsflyerId},
                                   {"advertising_id", advertisingId},
                                   {"ironSource_id", ironSourceId}});
    Log::Info("SetUserId: user_id: " + userId + " appsflyer_id: " + appsflyerId +
              " advertising_id: " + advertisingId + " ironSource_id: " + ironSourceId);
}

void FirebaseManager::LogATTrackingStatus() {
    AnalyticsReady("", false);
}

void FirebaseManager::LogStatus() {
    std::string text = std::string("------------------") + "\nFirebase Status: " + Name(Status()) +
                       "\nAnalytic Status: " + Name(AnalyticStatus) +
                       "\nRemote Status: " + Name(RemoteStatus) +
                       "\nMessage Status: " + Name(MessageStatus) + "\n";
    // The configuration text is optional: a missing hook adds "null", and one that throws a
    // standard exception adds "null" with the message in brackets, so the status lines are still
    // logged.
    if (gameConfigJson) {
        try {
            text += gameConfigJson();
        } catch (const std::exception& e) {
            text += std::string("null (") + e.what() + ")";
        }
    } else {
        text += "null";
    }
    Log::Info(text);
}

}  // namespace wy
