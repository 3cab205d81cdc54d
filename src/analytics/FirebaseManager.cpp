// The analytics front's live instance, its statuses and what its files share. The start
// sequence, the events and the remote configuration live beside this file.

#include "analytics/FirebaseManager.h"

#include "analytics/FirebaseInternal.h"
#include "debug/DebugMode.h"
#include "platform/Time.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

namespace firebase_internal {

// Built on the first call, with initialisation that C++ makes thread-safe, so client threads and
// the game thread share one state. Hold its mutex while touching any field.
MessagingState& Messaging() {
    static MessagingState state;
    return state;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Steps past the inserted text so a replacement that contains `from` is not matched again:
        // "." to ".." turns "a.b" into "a..b" and stops. `from` must not be empty, because find
        // would then match at every pos.
        pos += to.size();
    }
    return text;
}

std::string AsciiLower(std::string text) {
    // Works on bytes and ignores the locale, so multi-byte UTF-8 such as kDotlessI passes through
    // unchanged.
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void OnGameThread(std::function<void()> fn) {
    MainThreadDispatcher::RunOnMainThread(std::move(fn), "[Firebase] ");
}

sdk::Services* Svc() {
    return sdk::Services::Current();
}

void SetCollection(bool enabled) {
    if (auto* s = Svc()) s->Analytics().SetAnalyticsCollectionEnabled(enabled);
}

void WriteTaskErrors(const std::vector<sdk::ServiceError>& errors) {
    for (const auto& e : errors) {
        if (!e.codeName.empty()) {
            Log::Error("Error." + e.codeName + ": " + e.message);
        } else {
            Log::Error(e.message);
        }
    }
}

// The condition is tested before the first pause, so a step that has already finished costs no
// frame. Nothing tells the caller which bound ended the wait; it has to read the status again.
Routine WaitWhile(bool (*still)(), double timeOut) {
    double elapsed = 0;
    while (still() && elapsed < timeOut) {
        // Looked up again on each round, because the component can be destroyed or its waitTime
        // changed during a pause.
        auto* live = FirebaseManager::Instance();
        if (live && live->waitTime) {
            co_await Seconds(*live->waitTime);
        } else {
            co_await NextFrame();
        }
        elapsed += Time::unscaledDeltaTime();
    }
}

}  // namespace firebase_internal

using namespace firebase_internal;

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
    // The copy is made under the lock, since a client thread may be replacing the token at that
    // moment.
    std::lock_guard lock(m.mutex);
    return m.token;
}

std::optional<sdk::firebase::Message> FirebaseManager::FirebaseMessage() {
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    return m.message;
}

void FirebaseManager::Awake() {
    Guarded("[FirebaseHelper] ", [this] {
        // A second component stops here: it gets no debug listener and is not kept across scenes.
        if (!instance_.Claim(this)) return;
        DontDestroyOnLoad(&gameObject());
        debugChanged_ = DebugMode::OnChanged.Add(this, &FirebaseManager::OnDebugChanged);
        // The profile reports its properties on the client directly, even before Analytics
        // has started; in debug mode none of them may reach the service either.
        if (DebugMode::IsOn()) SetCollection(false);
    });
}

void FirebaseManager::OnDestroy() {
    // Destroying a duplicate must not cut the live instance's messaging handlers.
    if (instance_ != this) return;
    auto& m = Messaging();
    std::lock_guard lock(m.mutex);
    // The ids belong to the services they came from, so they are used only while those are still
    // current; otherwise the old pointer is compared but not followed.
    if (m.services && m.services == Svc()) {
        m.services->Messaging().TokenReceived.Disconnect(m.tokenId);
        m.services->Messaging().MessageReceived.Disconnect(m.messageId);
    }
    m.services = nullptr;
}

// Before Analytics has started the switch is not applied here; DoCheckStatus reads the debug mode
// itself when it gets there.
void FirebaseManager::OnDebugChanged(bool on) {
    // Collection follows the debug switch, so nothing reaches the service while testers play.
    if (AnalyticStatus == FirebaseStatus::Initialized) SetCollection(!on);
}

// Statics outlive any one component, so they are reset by hand. Clearing m.services makes the next
// SubscribeMessaging connect again instead of returning early.
const ClassState FirebaseManager::classState([] {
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
});

bool FirebaseManager::IsConnected() {
    auto* s = Svc();
    return s && s->GetInternet() != sdk::Internet::None;
}

void FirebaseManager::LogTaskErrors(const std::vector<sdk::ServiceError>& errors) {
    WriteTaskErrors(errors);
}

}  // namespace wy
