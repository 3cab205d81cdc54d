/*
 * Plays the part of the Firebase services for dependency checks, analytics and messaging. The
 * check and the permission request copy their settings under a mutex, then post the outcome to the
 * scheduler after a configured delay, where it finishes a task. Analytics has no delay: while
 * collection is on, it hands events and properties to the sink within the caller's call.
 */
#include "platform/sdk/Firebase.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/Log.h"
#include "platform/Random.h"

namespace wy::sdk::firebase {

const char* Name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

const char* Name(AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::NotDetermined:
            return "NotDetermined";
        case AuthorizationStatus::Denied:
            return "Denied";
        case AuthorizationStatus::Authorized:
            return "Authorized";
        case AuthorizationStatus::Provisional:
            return "Provisional";
    }
    return "NotDetermined";
}

// ---- FirebaseApp

FirebaseApp::FirebaseApp(SdkScheduler& scheduler, AppSimConfig config)
    : scheduler_(scheduler), config_(std::move(config)) {}

void FirebaseApp::SetConfig(const AppSimConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

Task<DependencyStatus> FirebaseApp::CheckAndFixDependencies() {
    AppSimConfig c;
    {
        std::lock_guard lock(mutex_);
        c = config_;
    }
    auto task = Task<DependencyStatus>::Pending(scheduler_);
    // The task is returned with nothing posted to finish it, so the caller sees it pending for
    // good.
    if (c.dependencies == "never") return task;
    static const std::array<std::pair<const char*, DependencyStatus>, 8> kByName{{
        {"available", DependencyStatus::Available},
        {"disabled", DependencyStatus::UnavailableDisabled},
        {"invalid", DependencyStatus::UnavailableInvalid},
        {"missing", DependencyStatus::UnavailableMissing},
        {"permission", DependencyStatus::UnavailablePermission},
        {"update_required", DependencyStatus::UnavailableUpdaterequired},
        {"updating", DependencyStatus::UnavailableUpdating},
        {"other", DependencyStatus::UnavailableOther},
    }};
    const bool fault = c.dependencies == "fault";
    DependencyStatus status = DependencyStatus::UnavailableOther;
    // A fault counts as known so that it skips the warning below; any other name outside the table
    // keeps UnavailableOther.
    bool known = fault;
    for (const auto& [name, value] : kByName) {
        if (c.dependencies == name) {
            status = value;
            known = true;
        }
    }
    if (!known)
        Log::Warningf("[sdk.firebase] unknown dependency result \"{}\"; reporting UnavailableOther",
                      c.dependencies);
    // A negative latency counts as zero. The outcome was settled above, so a SetConfig made during
    // the wait does not alter it.
    scheduler_.PostAfter(std::max(0.0, c.latencyS), [task, status, fault] {
        if (fault) {
            task.Fault({ServiceError{1, "Unknown", "The dependency check failed."}});
        } else {
            task.Complete(status);
        }
    });
    return task;
}

// ---- Analytics

Analytics::Analytics(AnalyticsSink& sink) : sink_(sink) {}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool Analytics::CollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void Analytics::LogEvent(std::string_view name) {
    LogEvent(name, {});
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& params) {
    // The switch is read under a short lock that is released before the sink is called. Events
    // logged while it is off are dropped, not queued.
    if (!CollectionEnabled()) return;
    sink_.Write(kService, "event", name, params);
}

void Analytics::SetUserProperty(std::string_view name, std::optional<std::string> value) {
    if (!CollectionEnabled()) return;
    if (value) {
        sink_.Write(kService, "user_property", name, std::vector<Parameter>{{"value", *value}});
    } else {
        // The vector type is spelled out because Write also takes a list of string pairs, and a
        // bare {} would fit both.
        sink_.Write(kService, "user_property", name, std::vector<Parameter>{});
    }
}

void Analytics::SetUserId(std::string_view id) {
    std::lock_guard lock(mutex_);
    userId_ = id;
}

std::string Analytics::UserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

// ---- Messaging

Messaging::Messaging(SdkScheduler& scheduler, MessagingSimConfig config)
    : scheduler_(scheduler), config_(std::move(config)) {}

void Messaging::SetConfig(const MessagingSimConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

// Builds the token at once but stores and announces it only after the latency, so HasToken stays
// false until then. The flag is tested and set under one lock, which lets a single caller through
// when several race.
void Messaging::Start() {
    double latency;
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        latency = config_.tokenLatencyS;
    }
    // A registration token of the usual shape: an instance part, a colon, a long secret part.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string token;
    // The alphabet has 64 characters, so the index stays within 0 to 63 and never reaches the
    // terminating null. The finished token has 22 + 1 + 140 = 163 characters.
    for (int i = 0; i < 22; ++i) token += kAlphabet[Random::Next() % 64];
    token += ':';
    for (int i = 0; i < 140; ++i) token += kAlphabet[Random::Next() % 64];
    scheduler_.PostAfter(std::max(0.0, latency), [this, token] {
        {
            std::lock_guard lock(mutex_);
            token_ = token;
        }
        // Raised after the lock is released, since a handler may call HasToken, which takes the
        // same mutex.
        TokenReceived.Raise(token);
    });
}

// Starting registration first means a token arrives even when the permission is denied, fails or
// stays pending. With the default latencies a first call is answered after 0.3 seconds and the
// token follows at 0.5.
Task<AuthorizationStatus> Messaging::RequestPermission() {
    Start();
    MessagingSimConfig c;
    {
        std::lock_guard lock(mutex_);
        c = config_;
    }
    auto task = Task<AuthorizationStatus>::Pending(scheduler_);
    if (c.permission == "never") return task;
    scheduler_.PostAfter(std::max(0.0, c.permissionLatencyS), [task, p = c.permission] {
        if (p == "fault") {
            task.Fault({ServiceError{2, "Unknown", "The permission request failed."}});
        } else {
            // Only "denied" gives Denied; an unrecognised setting is treated as granted, without a
            // warning.
            task.Complete(p == "denied" ? AuthorizationStatus::Denied
                                        : AuthorizationStatus::Authorized);
        }
    });
    return task;
}

void Messaging::Deliver(Message message) {
    scheduler_.PostAfter(0, [this, m = std::move(message)] { MessageReceived.Raise(m); });
}

bool Messaging::HasToken() const {
    std::lock_guard lock(mutex_);
    return !token_.empty();
}

}  // namespace wy::sdk::firebase
