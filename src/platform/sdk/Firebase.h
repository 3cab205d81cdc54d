#pragma once
// Simulated Firebase clients: the device dependency check, Analytics (events with typed
// parameters, user properties, the collection switch; written to the analytics sink exactly as
// received) and Cloud Messaging (registration token, message arrival, the notification
// permission request). Remote Config lives in RemoteConfig.h. Completions and events arrive on
// the scheduler's worker thread.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AnalyticsSink.h"
#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/Signal.h"
#include "platform/sdk/Task.h"

namespace wy::sdk::firebase {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* Name(DependencyStatus status);

struct AppSimConfig {
    // "available", "disabled", "invalid", "missing", "permission", "update_required",
    // "updating", "other"; "never" leaves the check pending, "fault" fails the task.
    std::string dependencies = "available";
    double latencyS = 0.1;
};

class FirebaseApp {
  public:
    FirebaseApp(SdkScheduler& scheduler, AppSimConfig config);
    void SetConfig(const AppSimConfig& config);
    Task<DependencyStatus> CheckAndFixDependencies();

  private:
    SdkScheduler& scheduler_;
    mutable std::mutex mutex_;
    AppSimConfig config_;
};

class Analytics {
  public:
    static constexpr const char* kService = "firebase";

    explicit Analytics(AnalyticsSink& sink);
    void SetAnalyticsCollectionEnabled(bool enabled);
    bool CollectionEnabled() const;
    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, const std::vector<Parameter>& params);
    // An absent value clears the property.
    void SetUserProperty(std::string_view name, std::optional<std::string> value);
    void SetUserId(std::string_view id);
    std::string UserId() const;

  private:
    AnalyticsSink& sink_;
    mutable std::mutex mutex_;
    bool enabled_ = true;
    std::string userId_;
};

enum class AuthorizationStatus { NotDetermined, Denied, Authorized, Provisional };
const char* Name(AuthorizationStatus status);

struct MessagingSimConfig {
    // "granted", "denied"; "never" leaves the request pending, "fault" fails it.
    std::string permission = "granted";
    double permissionLatencyS = 0.3;
    double tokenLatencyS = 0.5;
};

struct Message {
    std::string from;
    std::string messageId;
    std::string messageType;
    std::map<std::string, std::string> data;
    std::string notificationTitle;
    std::string notificationBody;
    bool notificationOpened = false;
};

class Messaging {
  public:
    Messaging(SdkScheduler& scheduler, MessagingSimConfig config);
    void SetConfig(const MessagingSimConfig& config);

    Signal<std::string> TokenReceived;
    Signal<Message> MessageReceived;

    // Registers the device; the token arrives after the token latency. RequestPermission also
    // starts it. Once per run.
    void Start();
    Task<AuthorizationStatus> RequestPermission();
    // A message from the service (tests and tools inject them); arrives at the next Pump.
    void Deliver(Message message);
    bool HasToken() const;

  private:
    SdkScheduler& scheduler_;
    mutable std::mutex mutex_;
    MessagingSimConfig config_;
    bool started_ = false;
    std::string token_;
};

}  // namespace wy::sdk::firebase
