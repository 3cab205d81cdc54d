#pragma once
// The game's one front to Firebase: the start sequence (dependency check, Analytics, Remote
// Config defaults, Messaging), every analytics event with its naming and value rules, the
// standard level and currency events, user properties, and the remote fetch with its typed
// readers. While the debug mode is on nothing is sent.
//
// Client completions arrive on service worker threads: the dependency check and the permission
// request only store a status there; remote-configuration completions continue on the game
// thread through the main-thread dispatcher.
//
// One class, one file per seam: FirebaseStart.cpp (the start sequence), FirebaseEvents.cpp
// (events, user properties, the status log), FirebaseRemoteConfig.cpp (fetch and readers),
// FirebaseManager.cpp (live instance and statuses).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/AnalyticsValue.h"
#include "analytics/FirebaseStatus.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/sdk/Firebase.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Task.h"

namespace wy {

// A catalogue item as reported by LogItem.
struct AnalyticsItem {
    std::string id;
    bool isOwner = false;
    bool isUnlocked = false;
};

class FirebaseManager : public Component {
  public:
    using RemoteDefaults = std::vector<std::pair<std::string, sdk::firebase::DefaultValue>>;
    using StatusHandler = std::function<void(FirebaseStatus)>;

    // The live component, null when none.
    static FirebaseManager* Instance();
    // The live component, created on its own surviving object when there is none.
    static FirebaseManager& Ensure();

    // Result of the dependency check. Faulted without a live instance; writing without one
    // does nothing.
    static FirebaseStatus Status();
    static void Status(FirebaseStatus value);

    static inline std::atomic<FirebaseStatus> AnalyticStatus{FirebaseStatus::Initialing};
    static inline std::atomic<FirebaseStatus> RemoteStatus{FirebaseStatus::Initialing};
    static inline std::atomic<FirebaseStatus> MessageStatus{FirebaseStatus::Initialing};

    // The last messaging registration token (never logged) and the last push message.
    static std::string FirebaseToken();
    static std::optional<sdk::firebase::Message> FirebaseMessage();

    // Pause between polling steps; none means one frame.
    std::optional<double> waitTime;

    // Hooks the layers above set: the game configuration as JSON (for LogStatus) and whether
    // the player profile exists (for SetUserId).
    static inline std::function<std::string()> gameConfigJson;
    static inline std::function<bool()> profileExists;

    // ---- start sequence

    // Checks the device dependencies, starts Analytics, installs the remote defaults (when
    // any) and starts Messaging; `timeOut` seconds bound each wait.
    static Routine DoCheckStatus(RemoteDefaults remoteDefaultConfig, double timeOut);

    // ---- events

    static void LogEvent(std::string_view eventName);
    static void LogEvent(std::string_view eventName, const AnalyticsParams& dictionary);
    static void LogLevelUp(int level, const std::string& characterId);
    static void LogLevelComplete(const std::string& levelName, const std::string& characterId);
    static void LogLevelStart(int index, const std::string& name);
    static void LogLevelEnd(int index, const std::string& name);
    static void LogEarnVirtualCurrency(int64_t value, const std::string& name);
    static void LogSpendVirtualCurrency(int64_t value, const std::string& name);
    static void LogTutorial(int step, bool complete, int totalStep);
    static void LogItem(std::string_view eventName, const AnalyticsItem& itemData);
    static void SetUser(const std::string& title, const AnalyticsValue& property);
    static void SetUserId();
    static void LogATTrackingStatus();
    static void LogStatus();
    // Reachable through carrier data or a local network.
    static bool IsConnected();

    // Turns a finished asynchronous step into a status, logging how it ended.
    template <typename T>
    static FirebaseStatus LogTaskCompletion(const sdk::Task<T>& task, std::string_view operation);

    // ---- remote configuration

    // Fetch with a time-out; `status` receives the outcome.
    static Routine DoFetchRemoteData(StatusHandler status, double cacheExpirationHours,
                                     double timeOut);
    // One fetch and activation; each outcome is reported once.
    static void FetchAsync(StatusHandler status, double cacheExpirationHours);

    static std::string RemoteGetValueString(const std::string& key);
    static int32_t RemoteGetValueInt(const std::string& key);
    static bool RemoteGetValueBoolean(const std::string& key);
    static float RemoteGetValueFloat(const std::string& key);
    static std::optional<std::vector<uint8_t>> RemoteGetValueArray(const std::string& key);
    // Whether the key set (defaults plus fetched keys) holds the key.
    static bool RemoteHasKey(const std::string& key);

    // ---- text rules shared with the ad analytics

    // "_" before every capital A-Z that does not begin a word, lower-cased, dotless i as i.
    static std::string SplitCapitals(std::string_view value);
    // The event name rules: at most 32 characters, lower-cased, dotless i as i, "." as "_".
    static std::string EventName(std::string_view eventName);
    // The parameter a dictionary entry becomes; none for an absent name or value.
    static std::optional<sdk::Parameter> ToParameter(const std::string& name,
                                                     const AnalyticsValue& value);

    void Awake() override;
    void OnDestroy() override;

    // Back to a fresh process.
    static const ClassState classState;

  private:
    static bool AnalyticsReady(std::string_view eventName, bool withName);
    static void SendStandard(const std::string& name, const std::vector<sdk::Parameter>& params);
    // Sends a finished event (nothing in debug mode) and logs it.
    static void Send(const std::string& name, const std::vector<sdk::Parameter>& params);
    static void LogTaskErrors(const std::vector<sdk::ServiceError>& errors);
    static void SubscribeMessaging();
    void OnDebugChanged(bool on);

    std::shared_ptr<std::atomic<FirebaseStatus>> status_ =
        std::make_shared<std::atomic<FirebaseStatus>>(FirebaseStatus::UnAvailable);
    Connection debugChanged_;
    static inline LiveInstance<FirebaseManager> instance_;
};

template <typename T>
FirebaseStatus FirebaseManager::LogTaskCompletion(const sdk::Task<T>& task,
                                                  std::string_view operation) {
    switch (task.Status()) {
        case sdk::TaskStatus::Canceled:
            Log::Info(std::string(operation) + " Canceled");
            return FirebaseStatus::Canceled;
        case sdk::TaskStatus::Faulted:
            Log::Error(std::string(operation) + " Encounted an error");
            LogTaskErrors(task.Errors());
            return FirebaseStatus::Faulted;
        case sdk::TaskStatus::Completed:
            Log::Info(std::string(operation) + " Completed");
            return FirebaseStatus::Completed;
        case sdk::TaskStatus::Pending:
            break;
    }
    return FirebaseStatus::Initialing;
}

}  // namespace wy
