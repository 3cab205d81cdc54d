// The ad manager's start-up: its live instance from the template, the networks it starts once
// per run, and the registry through which it reaches the adapters.

#include <map>
#include <stdexcept>

#include "ads/ATTHelper.h"
#include "ads/AdsManager.h"
#include "platform/Log.h"

namespace wy {

namespace {

// The map is built on the first call, so an adapter may register during static initialisation in
// another file. It holds plain pointers and frees nothing: an adapter has to unregister before it
// is destroyed.
std::map<AdMediation, IAdNetwork*>& Registry() {
    static std::map<AdMediation, IAdNetwork*> registry;
    return registry;
}

Prefab DefaultTemplate() {
    return Prefab{AdsManager::kTemplateName, [](GameObject& go) { go.AddComponent<AdsManager>(); }};
}
Prefab& Template() {
    static Prefab prefab = DefaultTemplate();
    return prefab;
}

}  // namespace

// Relies on the instantiated template making instance() non-null. An empty template skips that
// step and ends in the throw, which DOInit turns into a logged, abandoned start.
void AdsManager::CheckInstance() {
    if (instance()) return;
    if (Template()) Instantiate(Template());
    if (!instance()) throw std::runtime_error(kCheckInstanceError);
}

void AdsManager::SetTemplate(Prefab prefab) {
    Template() = std::move(prefab);
}

void AdsManager::StartDOInit() {
    if (auto* self = instance()) self->StartRoutine(DOInit());
}

Routine AdsManager::DOInit() {
    try {
        CheckInstance();
    } catch (const std::exception& e) {
        LogException(e);
        co_return;
    }
    if (IsInit) co_return;
    if (initRunning_) {
        // A second start waits for the first instead of starting the networks twice.
        co_await Until([] { return IsInit || !initRunning_; });
        co_return;
    }
    // Set before the first suspension, so that a second start arriving during the waits below
    // takes the waiting branch.
    initRunning_ = true;
    co_await EndOfFrame();
    co_await ATTHelper::DOCheckATT();

    std::vector<AdMediation> list;
    bool backup = false;
    try {
        // With backup on, each network of the configured list is started in list order; with it
        // off, only the default one.
        backup = GameConfig()->adUseBackup;
        list = backup ? AdsNetwork() : std::vector<AdMediation>{DefaultMediation()};
    } catch (const std::exception& e) {
        LogException(e);
        // IsInit stays false here, so a later call can try again. Clearing the flag also releases
        // a start waiting in Until, which then returns without trying itself.
        initRunning_ = false;
        co_return;
    }
    for (AdMediation m : list) {
        const std::string name = Name(m);
        // Fetched again on each pass, because the manager may have gone away during the waits of
        // the previous one.
        auto* self = instance();
        bool debug = self && self->isDebug;
        if (m == AdMediation::MAX || m == AdMediation::IRON || m == AdMediation::ADMOB)
            Log("[AdsManager] Init " + name);
        IAdNetwork* net = Network(m);
        if (m == AdMediation::MAX || m == AdMediation::IRON) {
            if (net) net->Init(debug);
            co_await Seconds(0.25);
        } else if (m == AdMediation::ADMOB) {
            if (net) {
                if (backup)
                    co_await net->DOInit(
                        [] { Log::Info("AdmobHelper Init DONE but DON NOT AUTO LOAD"); },
                        TestForceBackup);
                else
                    co_await net->DOInit([] { Log::Info("AdmobHelper Init DONE --> AUTO LOAD"); },
                                         true);
            }
            co_await Seconds(0.25);
        } else {
            LogError("[AdsManager] Init " + name + " NOT SUPPORT");
            // Without backup the list has a single entry, so this ends the loop; with backup the
            // remaining networks still get their turn.
            if (!backup) break;
        }
    }
    try {
        UpdateBannerArea();
    } catch (const std::exception& e) {
        LogException(e);
    }
    IsInit = true;
    initRunning_ = false;
}

void AdsManager::RegisterNetwork(AdMediation mediation, IAdNetwork* network) {
    if (network)
        Registry()[mediation] = network;
    else
        Registry().erase(mediation);
}

// Given a pointer, removes the entry only if it still holds that adapter, so an old adapter
// unregistering late cannot remove its replacement. Null removes whichever is registered.
void AdsManager::UnregisterNetwork(AdMediation mediation, IAdNetwork* network) {
    auto it = Registry().find(mediation);
    if (it != Registry().end() && (!network || it->second == network)) Registry().erase(it);
}

IAdNetwork* AdsManager::Network(AdMediation mediation) {
    auto it = Registry().find(mediation);
    return it == Registry().end() ? nullptr : it->second;
}

void AdsManager::StartAdmobWith(void (IAdNetwork::*starter)()) {
    auto* admob = Network(AdMediation::ADMOB);
    if (!admob) return;
    StartRoutine(admob->DOInit(
        [starter] {
            // Looked up again because the adapter may have been unregistered while its DOInit was
            // running.
            if (auto* n = Network(AdMediation::ADMOB)) (n->*starter)();
        },
        false));
}

void AdsManager::ResetStartup() {
    IsInit = false;
    initRunning_ = false;
    Template() = DefaultTemplate();
}

}  // namespace wy
