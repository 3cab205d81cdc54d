#include "analytics/FirebaseManager.h"

#include <ctime>
#include <mutex>

#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/sdk/Services.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

namespace {

constexpr std::string_view kDotlessI = "\xC4\xB1";  // U+0131

struct MessagingState {
    std::mutex mutex;
    std::string token;
    std::optional<sdk::firebase::Message> message;
    sdk::Services* services = nullptr;
    sdk::Signal<std::string>::Id tokenId = 0;
    sdk::Signal<sdk::firebase::Message>::Id messageId = 0;
};

MessagingState& Messaging() {
    static MessagingState state;
    return state;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

std::string AsciiLower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The first `count` characters of a UTF-8 text (never splits a character).
std::string FirstChars(std::string_view text, size_t count) {
    size_t chars = 0;
    size_t i = 0;
    while (i < text.size()) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) break;
            ++chars;
        }
        ++i;
    }
    return std::string(text.substr(0, i));
}

size_t CharCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Wall time as the service reports it, in the en-US date form (UTC).
std::string WallTimeText(int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    return fmt::format("{}/{}/{} {}:{:02}:{:02} {}", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                       hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
}

// Hands work to the game thread; runs it at once when already there.
void OnGameThread(std::function<void()> fn) {
    if (Engine::IsMainThread()) {
        fn();
        return;
    }
    try {
        MainThreadDispatcher::Instance().Enqueue(std::move(fn));
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] ") + e.what());
    }
}

sdk::Services* Svc() {
    return sdk::Services::Current();
}

void SetCollection(bool enabled) {
    if (auto* s = Svc()) s->Analytics().SetAnalyticsCollectionEnabled(enabled);
}

// Reports one outcome to the handler, the first time only.
struct OnceReporter {
    explicit OnceReporter(FirebaseManager::StatusHandler h) : handler(std::move(h)) {}
    void Report(FirebaseStatus status) {
        FirebaseManager::StatusHandler h;
        {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            h = std::move(handler);
        }
        if (h) h(status);
    }
    std::mutex mutex;
    bool done = false;
    FirebaseManager::StatusHandler handler;
};

}  // namespace

// ---- live instance and statuses

FirebaseManager* FirebaseManager::Instance() {
    return instance_.get();
}

FirebaseManager& FirebaseManager::Ensure() {
    if (auto* live = Instance()) return *live;
    auto* go = GameObject::Create("FirebaseManager");
    auto* fm = go->AddComponent<FirebaseManager>();
    return *fm;
}

FirebaseStatus FirebaseManager::Status() {
    auto* live = Instance();
    return live ? live->status_->load() : FirebaseStatus::Faulted;
}

void FirebaseManager::Status(FirebaseStatus value) {
    if (auto* live = Instance()) live->status_->store(value);
}

std::string FirebaseManager::FirebaseToken() {
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    return m.token;
}

std::optional<sdk::firebase::Message> FirebaseManager::FirebaseMessage() {
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    return m.message;
}

void FirebaseManager::Awake() {
    try {
        if (auto* live = Instance(); live && live != this) {
            Destroy(&gameObject());
            return;
        }
        instance_ = Ref<FirebaseManager>(this);
        DontDestroyOnLoad(&gameObject());
        DebugMode::OnChanged.Add(this, &FirebaseManager::OnDebugChanged);
        debugSubscribed_ = true;
        // The profile reports its properties on the client directly, even before Analytics
        // has started; in debug mode none of them may reach the service either.
        if (DebugMode::IsOn()) SetCollection(false);
    } catch (const std::exception& e) {
        Log::Error(std::string("[FirebaseHelper] Exception: ") + e.what());
    }
}

void FirebaseManager::OnDestroy() {
    if (debugSubscribed_) DebugMode::OnChanged.Remove(this, &FirebaseManager::OnDebugChanged);
    debugSubscribed_ = false;
    if (instance_.get() != this) return;
    instance_.reset();
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    if (m.services && m.services == Svc()) {
        m.services->Messaging().TokenReceived.Disconnect(m.tokenId);
        m.services->Messaging().MessageReceived.Disconnect(m.messageId);
    }
    m.services = nullptr;
}

void FirebaseManager::OnDebugChanged(bool on) {
    // Collection follows the debug switch, so nothing reaches the service while testers play.
    if (AnalyticStatus == FirebaseStatus::Initialized) SetCollection(!on);
}

void FirebaseManager::ResetStatics() {
    instance_.reset();
    AnalyticStatus = FirebaseStatus::Initialing;
    RemoteStatus = FirebaseStatus::Initialing;
    MessageStatus = FirebaseStatus::Initialing;
    gameConfigJson = nullptr;
    profileExists = nullptr;
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    m.token.clear();
    m.message.reset();
    m.services = nullptr;
}

// ---- start sequence

Routine FirebaseManager::DoCheckStatus(RemoteDefaults remoteDefaultConfig, double timeOut) {
    auto* self = Instance();
    if (!self) {
        Log::Error("[Firebase] NULL");
        co_return;
    }
    // Remote Config and Messaging end their start in Completed, so that counts as running too.
    const auto up = [](FirebaseStatus s) {
        return s == FirebaseStatus::Initialized || s == FirebaseStatus::Completed;
    };
    if (Status() == FirebaseStatus::Available && AnalyticStatus == FirebaseStatus::Initialized &&
        up(RemoteStatus) && up(MessageStatus))
        co_return;
    MainThreadDispatcher::Ensure();
    const auto wait = [](std::optional<double> w) { return w ? Seconds(*w) : NextFrame(); };

    // 1. Device dependencies.
    Status(FirebaseStatus::Checking);
    Log::Info("[Firebase] CheckDependencies: Checking");
    if (auto* s = Svc()) {
        auto cell = self->status_;
        s->App().CheckAndFixDependencies().ContinueWith(
            [cell](const sdk::Task<sdk::firebase::DependencyStatus>& task) {
                if (!task.IsCompleted()) {
                    Log::Error("[Firebase] CheckDependencies: task NULL");
                    return;
                }
                const auto result = task.Result();
                if (result == sdk::firebase::DependencyStatus::Available) {
                    cell->store(FirebaseStatus::Available);
                    Log::Info(std::string("[Firebase] CheckDependencies: ") +
                              sdk::firebase::Name(result));
                } else {
                    Log::Error(std::string("[Firebase] CheckDependencies: ") +
                               sdk::firebase::Name(result));
                }
            });
    } else {
        Log::Error("[Firebase] CheckDependencies: task NULL");
    }
    double elapsed = 0;
    while (Status() == FirebaseStatus::Checking && elapsed < timeOut) {
        auto* live = Instance();
        co_await wait(live ? live->waitTime : std::nullopt);
        elapsed += Time::unscaledDeltaTime();
    }
    if (Status() != FirebaseStatus::Available) co_return;

    // 2. Analytics.
    try {
        AnalyticStatus = FirebaseStatus::Initialing;
        Log::Info("[Firebase] Analytics Initialing");
        if (!Svc()) throw std::runtime_error("no analytics client");
        SetCollection(!DebugMode::IsOn());
        AnalyticStatus = FirebaseStatus::Initialized;
        Log::Info("[Firebase] Analytics Initialized");
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] Analytics Initialized ") + e.what() + "\n" + e.what());
        AnalyticStatus = FirebaseStatus::UnkownError;
    }

    // 3. Remote defaults.
    if (!remoteDefaultConfig.empty()) {
        try {
            RemoteStatus = FirebaseStatus::Initialing;
            Log::Info("[Firebase] RemoteConfig Initialing");
            auto* s = Svc();
            if (!s) throw std::runtime_error("no remote configuration client");
            s->Remote()
                .SetDefaults(remoteDefaultConfig)
                .ContinueWith([](const sdk::Task<sdk::Unit>& t) {
                    OnGameThread([t] {
                        RemoteStatus =
                            LogTaskCompletion(t, "[Firebase] RemoteConfig SetDefaultsAsync");
                    });
                });
        } catch (const std::exception& e) {
            RemoteStatus = FirebaseStatus::Faulted;
            Log::Error(std::string("[Firebase] RemoteConfig Initialized ") + e.what() + "\n" +
                       e.what());
        }
        elapsed = 0;
        while (RemoteStatus == FirebaseStatus::Initialing && elapsed < timeOut) {
            auto* live = Instance();
            co_await wait(live ? live->waitTime : std::nullopt);
            elapsed += Time::unscaledDeltaTime();
        }
    }

    // 4. Messaging.
    try {
        MessageStatus = FirebaseStatus::Initialing;
        Log::Info("[Firebase] Messaging Initialing");
        auto* s = Svc();
        if (!s) throw std::runtime_error("no messaging client");
        SubscribeMessaging();
        s->Messaging().RequestPermission().ContinueWith(
            [](const sdk::Task<sdk::firebase::AuthorizationStatus>& t) {
                MessageStatus = LogTaskCompletion(t, "[Firebase] Messaging RequestPermissionAsync");
            });
        Log::Info("[Firebase] Messaging Initialized");
    } catch (const std::exception& e) {
        MessageStatus = FirebaseStatus::Faulted;
        Log::Error(std::string("[Firebase] Messaging Initialized ") + e.what() + "\n" + e.what());
    }
    elapsed = 0;
    while (MessageStatus == FirebaseStatus::Initialing && elapsed < timeOut) {
        auto* live = Instance();
        co_await wait(live ? live->waitTime : std::nullopt);
        elapsed += Time::unscaledDeltaTime();
    }
}

void FirebaseManager::SubscribeMessaging() {
    auto* s = Svc();
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    if (!s || m.services == s) return;
    m.services = s;
    m.tokenId = s->Messaging().TokenReceived.Connect([s](const std::string& token) {
        {
            auto& st = Messaging();
            std::lock_guard l(st.mutex);
            st.token = token;
        }
        s->AppsFlyer().UpdateServerUninstallToken(token);
        // The token is a credential: it is never written to the log.
        Log::Info("[Firebase] On Token Received:\n");
    });
    m.messageId = s->Messaging().MessageReceived.Connect([](const sdk::firebase::Message& msg) {
        auto& st = Messaging();
        std::lock_guard l(st.mutex);
        st.message = msg;
    });
}

void FirebaseManager::LogTaskErrors(const std::vector<sdk::ServiceError>& errors) {
    for (const auto& e : errors) {
        if (!e.codeName.empty()) {
            Log::Error("Error." + e.codeName + ": " + e.message);
        } else {
            Log::Error(e.message);
        }
    }
}

// ---- events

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
        if (c >= 'A' && c <= 'Z' && i > 0 && isWord(value[i - 1])) text += '_';
        text += c;
    }
    return ReplaceAll(AsciiLower(std::move(text)), kDotlessI, "i");
}

std::string FirebaseManager::EventName(std::string_view eventName) {
    std::string name =
        CharCount(eventName) >= 32 ? FirstChars(eventName, 32) : std::string(eventName);
    name = ReplaceAll(AsciiLower(std::move(name)), kDotlessI, "i");
    return ReplaceAll(std::move(name), ".", "_");
}

std::optional<sdk::Parameter> FirebaseManager::ToParameter(const std::string& name,
                                                           const AnalyticsValue& value) {
    if (name.empty() || value.IsAbsent()) return std::nullopt;
    std::string key = AsciiLower(name);
    struct Visit {
        std::string& key;
        std::optional<sdk::Parameter> operator()(std::monostate) const { return std::nullopt; }
        std::optional<sdk::Parameter> operator()(bool v) const {
            return sdk::Parameter(key, Format::Bool(v));
        }
        std::optional<sdk::Parameter> operator()(int32_t v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(int64_t v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(float v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(double v) const { return sdk::Parameter(key, v); }
        std::optional<sdk::Parameter> operator()(const std::string& v) const {
            std::string text =
                v.find('_') == std::string::npos ? SplitCapitals(v) : ReplaceAll(v, kDotlessI, "i");
            return sdk::Parameter(key, std::move(text));
        }
    };
    return std::visit(Visit{key}, value.Get());
}

bool FirebaseManager::AnalyticsReady(std::string_view eventName, bool withName) {
    if (!Instance()) {
        Log::Warning("[Firebase] NULL");
        return false;
    }
    const FirebaseStatus s = AnalyticStatus;
    if (s != FirebaseStatus::Initialized) {
        std::string line = std::string("[Firebase] AnalyticStatus: ") + Name(s);
        if (withName) line += " " + std::string(eventName);
        Log::Warning(line);
        return false;
    }
    return true;
}

void FirebaseManager::LogEvent(std::string_view eventName) {
    LogEvent(eventName, AnalyticsParams{});
}

void FirebaseManager::LogEvent(std::string_view eventName, const AnalyticsParams& dictionary) {
    try {
        if (!AnalyticsReady(eventName, true)) return;
        if (eventName.empty()) {
            Log::Warning("eventName IsNullOrEmpty");
            return;
        }
        if (DebugMode::IsOn()) return;
        const std::string name = EventName(eventName);
        std::vector<sdk::Parameter> params;
        params.reserve(dictionary.size());
        for (const auto& [key, value] : dictionary)
            if (auto p = ToParameter(key, value)) params.push_back(std::move(*p));
        auto* s = Svc();
        if (!s) throw std::runtime_error("no analytics client");
        s->Analytics().LogEvent(name, params);
        Log::Info("[Firebase] LogEvent: " + name);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] LogEvent Exception: ") + e.what());
    }
}

void FirebaseManager::SendStandard(const std::string& name,
                                   const std::vector<sdk::Parameter>& params) {
    try {
        if (!AnalyticsReady(name, false)) return;
        if (DebugMode::IsOn()) return;
        auto* s = Svc();
        if (!s) throw std::runtime_error("no analytics client");
        s->Analytics().LogEvent(name, params);
        Log::Info("[Firebase] LogEvent: " + name);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] LogEvent Exception: ") + e.what());
    }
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
    if (!AnalyticsReady("", false)) return;
    if (step == 0 && !complete) {
        SendStandard("tutorial_begin", {});
    } else if (complete) {
        SendStandard("tutorial_complete", {});
    }
    LogEvent("tutotial_" + std::to_string(step) + "_" + std::to_string(totalStep));
}

void FirebaseManager::LogItem(std::string_view eventName, const AnalyticsItem& itemData) {
    if (!AnalyticsReady(eventName, false)) return;
    LogEvent(eventName, {{"itemDd", itemData.id},
                         {"isOwner", itemData.isOwner},
                         {"isUnlocked", itemData.isUnlocked}});
}

void FirebaseManager::SetUser(const std::string& title, const AnalyticsValue& property) {
    try {
        if (!AnalyticsReady(title, false)) return;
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
    if (!profileExists || !profileExists()) return;
    auto* s = Svc();
    if (!s) return;
    // The host has no device identifier of its own; the settings carry one when a tool needs it.
    const std::string userId = Settings::GetString("app.device_id", "");
    const std::string appsflyerId = s->AppsFlyer().GetAppsFlyerId();
    const std::string ironSourceId = s->IronSource().AdvertiserId();
    const std::string advertisingId;  // the host never delivers an advertising identifier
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

bool FirebaseManager::IsConnected() {
    auto* s = Svc();
    return s && s->GetInternet() != sdk::Internet::None;
}

// ---- remote configuration

Routine FirebaseManager::DoFetchRemoteData(StatusHandler status, double cacheExpirationHours,
                                           double timeOut) {
    Log::Info("[Firebase] DoFetchRemoteData");
    const auto report = [&status](FirebaseStatus s) {
        if (status) status(s);
    };
    const auto statusEvent = [](FirebaseStatus s) {
        LogEvent(std::string("DoFetchRemoteData_") + Name(s));
    };
    if (!Instance() || RemoteStatus != FirebaseStatus::Completed) {
        Log::Error("[Firebase] NULL");
        report(FirebaseStatus::Faulted);
        co_return;
    }
    MainThreadDispatcher::Ensure();
    statusEvent(FirebaseStatus::Checking);
    if (!IsConnected()) {
        Log::Error("[Firebase] DoFetchRemoteData NoInternet");
        RemoteStatus = FirebaseStatus::NoInternet;
        report(FirebaseStatus::NoInternet);
        statusEvent(FirebaseStatus::NoInternet);
        co_return;
    }
    RemoteStatus = FirebaseStatus::Fetching;
    statusEvent(FirebaseStatus::Fetching);
    FetchAsync(
        [status, statusEvent](FirebaseStatus outcome) {
            if (RemoteStatus == FirebaseStatus::Fetching) {
                RemoteStatus = outcome;
                if (status) status(outcome);
            }
            statusEvent(RemoteStatus);
        },
        cacheExpirationHours);
    double elapsed = 0;
    while (RemoteStatus == FirebaseStatus::Fetching && elapsed < timeOut) {
        auto* live = Instance();
        if (live && live->waitTime) {
            co_await Seconds(*live->waitTime);
        } else {
            co_await NextFrame();
        }
        elapsed += Time::unscaledDeltaTime();
    }
    if (RemoteStatus == FirebaseStatus::Fetching) {
        Log::Error("[Firebase] DoFetchRemoteData TimeOut " + Format::Number(elapsed, "0.0"));
        RemoteStatus = FirebaseStatus::TimeOut;
        report(FirebaseStatus::TimeOut);
        statusEvent(FirebaseStatus::TimeOut);
    }
}

namespace {

void ActivateAndReport(sdk::Services* s, std::shared_ptr<OnceReporter> once) {
    s->Remote().Activate().ContinueWith([s, once](const sdk::Task<bool>& t) {
        OnGameThread([s, once, t] {
            try {
                if (!t.IsCompleted()) {
                    FirebaseManager::LogTaskCompletion(t, "[Firebase] DoFetchRemoteData Activate");
                    once->Report(FirebaseStatus::Faulted);
                    return;
                }
                auto& remote = s->Remote();
                Log::Info(
                    "[Firebase] DoFetchRemoteData Remote data loaded and ready (last fetch "
                    "time " +
                    WallTimeText(remote.Info().fetchTimeMs) + ").");
                std::string dump = "[Firebase] DoFetchRemoteData";
                for (const auto& key : remote.Keys())
                    dump += "\n" + key + ": " + remote.GetValue(key).StringValue();
                Log::Info(dump);
                once->Report(FirebaseStatus::Success);
            } catch (const std::exception& e) {
                Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
                once->Report(FirebaseStatus::UnkownError);
            }
        });
    });
}

void HandleFetch(sdk::Services* s, const sdk::Task<sdk::Unit>& t,
                 std::shared_ptr<OnceReporter> once) {
    using sdk::firebase::FetchFailureReason;
    using sdk::firebase::LastFetchStatus;
    try {
        if (!t.IsCompleted()) {
            const auto errors = t.Errors();
            for (const auto& e : errors) {
                if (!e.codeName.empty()) {
                    Log::Error("Error." + e.codeName + ": " + e.message);
                } else {
                    Log::Error(e.message);
                }
            }
            Log::Error(std::string("[Firebase] DoFetchRemoteData Fetch ") + sdk::Name(t.Status()) +
                       " " + (errors.empty() ? std::string() : errors.front().message));
            once->Report(FirebaseStatus::Faulted);
            return;
        }
        Log::Info("[Firebase] DoFetchRemoteData Fetch completed successfully!");
        const auto info = s->Remote().Info();
        switch (info.lastFetchStatus) {
            case LastFetchStatus::Success:
                if (FirebaseManager::RemoteStatus == FirebaseStatus::Fetching) {
                    ActivateAndReport(s, once);
                } else {
                    // Too late to be applied; the outcome still counts as an event.
                    once->Report(FirebaseStatus::Success);
                }
                return;
            case LastFetchStatus::Failure:
                switch (info.lastFetchFailureReason) {
                    case FetchFailureReason::Throttled:
                        Log::Error(
                            "[Firebase] DoFetchRemoteData LastFetchStatus.Failure: "
                            "Throttled -> until " +
                            WallTimeText(info.throttledEndTimeMs));
                        once->Report(FirebaseStatus::TimeOut);
                        return;
                    case FetchFailureReason::Error:
                        Log::Error(
                            "[Firebase] DoFetchRemoteData LastFetchStatus.Failure:  Error -> "
                            "Unknown reason");
                        once->Report(FirebaseStatus::UnkownError);
                        return;
                    default:
                        Log::Error(
                            std::string("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: ") +
                            sdk::firebase::Name(info.lastFetchFailureReason));
                        once->Report(FirebaseStatus::UnAvailable);
                        return;
                }
            case LastFetchStatus::Pending:
                Log::Error("[Firebase] DoFetchRemoteData Latest Fetch call still pending.");
                once->Report(FirebaseStatus::Pending);
                return;
            default:
                Log::Error(std::string("[Firebase] DoFetchRemoteData Unkown ") +
                           sdk::firebase::Name(info.lastFetchStatus));
                once->Report(FirebaseStatus::UnAvailable);
                return;
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
        once->Report(FirebaseStatus::UnkownError);
    }
}

}  // namespace

void FirebaseManager::FetchAsync(StatusHandler status, double cacheExpirationHours) {
    auto once = std::make_shared<OnceReporter>(std::move(status));
    try {
        auto* s = Svc();
        if (!s) throw std::runtime_error("no remote configuration client");
        // Testers always see the service's current values.
        const double cacheS = DebugMode::IsOn() ? 0.0 : cacheExpirationHours * 3600.0;
        s->Remote().Fetch(cacheS).ContinueWith([s, once](const sdk::Task<sdk::Unit>& t) {
            OnGameThread([s, once, t] { HandleFetch(s, t, once); });
        });
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
        once->Report(FirebaseStatus::UnkownError);
    }
}

namespace {

// Runs a typed read; a missing key or any error gives `fallback`.
template <typename T, typename Read>
T ReadRemote(const std::string& key, T fallback, Read read) {
    try {
        auto* s = Svc();
        if (!s) throw std::runtime_error("no remote configuration client");
        if (!FirebaseManager::RemoteHasKey(key)) return fallback;
        return read(s->Remote().GetValue(key));
    } catch (const std::exception& e) {
        Log::Error(key + " Exception: " + e.what());
        Log::Error(e.what());
        return fallback;
    }
}

}  // namespace

bool FirebaseManager::RemoteHasKey(const std::string& key) {
    auto* s = Svc();
    if (!s) return false;
    for (const auto& k : s->Remote().Keys())
        if (k == key) return true;
    return false;
}

std::string FirebaseManager::RemoteGetValueString(const std::string& key) {
    return ReadRemote<std::string>(
        key, std::string(), [](const sdk::firebase::ConfigValue& v) { return v.StringValue(); });
}

int32_t FirebaseManager::RemoteGetValueInt(const std::string& key) {
    return ReadRemote<int32_t>(key, 0, [](const sdk::firebase::ConfigValue& v) {
        return static_cast<int32_t>(v.LongValue());
    });
}

bool FirebaseManager::RemoteGetValueBoolean(const std::string& key) {
    return ReadRemote<bool>(key, false,
                            [](const sdk::firebase::ConfigValue& v) { return v.BooleanValue(); });
}

float FirebaseManager::RemoteGetValueFloat(const std::string& key) {
    return ReadRemote<float>(key, -1.0f, [](const sdk::firebase::ConfigValue& v) {
        const auto parsed = Format::ParseFloat(v.StringValue());
        return parsed ? *parsed : -1.0f;
    });
}

std::optional<std::vector<uint8_t>> FirebaseManager::RemoteGetValueArray(const std::string& key) {
    return ReadRemote<std::optional<std::vector<uint8_t>>>(
        key, std::nullopt, [](const sdk::firebase::ConfigValue& v) {
            return std::optional<std::vector<uint8_t>>(v.ByteArrayValue());
        });
}

}  // namespace wy
