// The analytics front's start sequence: the device dependencies, Analytics, the remote
// defaults and Messaging, each wait bounded by the time-out.

#include "analytics/FirebaseInternal.h"
#include "analytics/FirebaseManager.h"
#include "debug/DebugMode.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

using namespace firebase_internal;

// Runs the four steps in order. Only the dependency check can stop the sequence; a failure in
// Analytics or the remote defaults is logged and stored in its own status, and the next step still
// runs.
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
    // One part that is not up makes the whole sequence run again, not just the missing step.
    if (Status() == FirebaseStatus::Available && AnalyticStatus == FirebaseStatus::Initialized &&
        up(RemoteStatus) && up(MessageStatus))
        co_return;
    // The completion of SetDefaults is handed to this dispatcher, so it must exist first.
    MainThreadDispatcher::Ensure();

    // 1. Device dependencies.
    Status(FirebaseStatus::Checking);
    Log::Info("[Firebase] CheckDependencies: Checking");
    if (auto* s = Svc()) {
        // The callback shares ownership of the status cell instead of holding `self`, so it can
        // still store its result after the component is destroyed.
        auto cell = self->status_;
        s->App().CheckAndFixDependencies().ContinueWith(
            [cell](const sdk::Task<sdk::firebase::DependencyStatus>& task) {
                if (!task.IsCompleted()) {
                    Log::Error("[Firebase] CheckDependencies: task NULL");
                    return;
                }
                const auto result = task.Result();
                // Only Available is stored. With any other result the status stays Checking, and
                // the wait below runs until the time-out while the component lives.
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
    // The plus turns the captureless lambda into the plain function pointer WaitWhile takes. If
    // the component is destroyed meanwhile, Status() gives Faulted and the wait ends.
    co_await WaitWhile(
        +[] { return Status() == FirebaseStatus::Checking; }, timeOut);
    if (Status() != FirebaseStatus::Available) co_return;

    // 2. Analytics.
    try {
        AnalyticStatus = FirebaseStatus::Initialing;
        Log::Info("[Firebase] Analytics Initialing");
        if (!Svc()) throw std::runtime_error("no analytics client");
        // Set before the status becomes Initialized, since from then on OnDebugChanged keeps the
        // switch up to date.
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
            // Written before the request, because the wait below tests for this value and the
            // completion replaces it.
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
        co_await WaitWhile(
            +[] { return RemoteStatus == FirebaseStatus::Initialing; }, timeOut);
    }

    // 4. Messaging.
    try {
        MessageStatus = FirebaseStatus::Initialing;
        Log::Info("[Firebase] Messaging Initialing");
        auto* s = Svc();
        if (!s) throw std::runtime_error("no messaging client");
        // Connected before permission is requested, so a token or message that arrives during the
        // request is not missed.
        SubscribeMessaging();
        s->Messaging().RequestPermission().ContinueWith(
            [](const sdk::Task<sdk::firebase::AuthorizationStatus>& t) {
                // Stored directly from the client's thread, which the atomic allows. Completed
                // means the request ended, not that the user agreed, because the authorization
                // result is not examined.
                MessageStatus = LogTaskCompletion(t, "[Firebase] Messaging RequestPermissionAsync");
            });
        Log::Info("[Firebase] Messaging Initialized");
    } catch (const std::exception& e) {
        MessageStatus = FirebaseStatus::Faulted;
        Log::Error(std::string("[Firebase] Messaging Initialized ") + e.what() + "\n" + e.what());
    }
    co_await WaitWhile(
        +[] { return MessageStatus == FirebaseStatus::Initialing; }, timeOut);
}

// Connects the token and message handlers once per services object, and keeps the ids so that
// OnDestroy can disconnect them.
void FirebaseManager::SubscribeMessaging() {
    auto* s = Svc();
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    // Repeated start sequences stop here, so handlers are not connected twice. OnDestroy and the
    // class reset clear m.services, which allows a new connection.
    if (!s || m.services == s) return;
    m.services = s;
    m.tokenId = s->Messaging().TokenReceived.Connect([s](const std::string& token) {
        {
            auto& st = Messaging();
            std::lock_guard l(st.mutex);
            st.token = token;
        }
        // Called after the lock is released, so threads reading the token do not wait for this
        // client.
        s->AppsFlyer().UpdateServerUninstallToken(token);
        // The token is a credential: it is never written to the log.
        Log::Info("[Firebase] On Token Received:\n");
    });
    m.messageId = s->Messaging().MessageReceived.Connect([](const sdk::firebase::Message& msg) {
        auto& st = Messaging();
        std::lock_guard l(st.mutex);
        // Only the latest message is kept; an earlier one that was not read is replaced.
        st.message = msg;
    });
}

}  // namespace wy
