/*
 * Carries tuning values both ways between the live game configuration and the remote service. Init
 * turns the current values into defaults and passes them to the status check; Get starts a fetch
 * whose handler goes through OnFetched into Apply, which writes the values back. Both find the
 * configuration through LiveConfig, so a replaced configSource redirects both. BuildDefaults and
 * Apply are tied together only by their key strings: a key renamed in one list must be renamed in
 * the other. Init belongs before Get, the order InitAndGet keeps.
 */
#include "analytics/remote/FirebaseRemote.h"

#include "core/GameDefault.h"
#include "data/DataManager.h"
#include "data/SaveGraph.h"
#include "platform/Log.h"
#include "platform/sdk/Services.h"

namespace wy {

namespace {

using sdk::firebase::DefaultValue;

// An unset text is registered as an empty string, so its key still gets a default; the list does
// not keep the difference between unset and empty.
DefaultValue TextOf(const std::optional<std::string>& v) {
    return v.value_or(std::string());
}

// A float key the service did not send keeps its local value: the default's text may carry a
// sign, which the float reader refuses, and the local value would be lost to the fallback.
float ReadFloat(const std::string& key, float current) {
    auto* s = sdk::Services::Current();
    // The local value wins only when services exist, the key is known and its value did not come
    // from the service. In the other cases RemoteGetValueFloat decides the result, its own
    // fallback included.
    if (s && FirebaseManager::RemoteHasKey(key) &&
        s->Remote().GetValue(key).Source() != sdk::firebase::ValueSource::Remote)
        return current;
    return FirebaseManager::RemoteGetValueFloat(key);
}

}  // namespace

// Looked up again on each call, so configSource may be swapped between two steps. The result can
// be null; callers test it before use.
std::shared_ptr<GameConfig> FirebaseRemote::LiveConfig() {
    return configSource ? configSource() : DataManager::GameConfig();
}

FirebaseManager::RemoteDefaults FirebaseRemote::BuildDefaults(GameConfig& c) {
    return {
        {"buildVersion", int64_t{c.buildVersion}},
        {"FTUE_Play", c.FTUE_Play},
        {"FTUE_Character", TextOf(c.FTUE_Character())},
        {"FTUE_CharacterSelect", c.FTUE_CharacterSelect()},
        {"FTUE_Level", TextOf(c.FTUE_Level())},
        {"FTUE_LevelVariant", TextOf(c.FTUE_LevelVariant())},
        {"timePlayToShowAd", double{c.timePlayToShowAd()}},
        {"timePlayToShowAdReduce", double{c.timePlayToShowAdReduce()}},
        {"timePlayToShowOpenAd", double{c.timePlayToShowOpenAd()}},
        {"timeToWaitOpenAd", double{c.timeToWaitOpenAd()}},
        {"adShowInterFTUE", int64_t{c.adShowInterFTUE}},
        {"adShowFromLevel", int64_t{c.adShowFromLevel()}},
        {"adInterOnComplete", c.adInterOnComplete()},
        {"adUseBackup", c.adUseBackup},
        {"adUseBackupRewardInter", c.adUseBackupRewardInter},
        {"adUseBackupBannerInter", c.adUseBackupBannerInter},
        {"adUseOpenBackup", c.adUseOpenBackup},
        {"adUseNative", c.adUseNative},
        {"adUseInPlay", c.adUseInPlay},
        {"forceInterToReward", c.forceInterToReward},
        {"forceRewardToInter", c.forceRewardToInter},
        {"forceInterEverywhere", c.forceInterEverywhere},
        {"adInterOpenUnitId", TextOf(c.adInterOpenUnitId)},
        {"adBannerOpenUnitId", TextOf(c.adBannerOpenUnitId)},
        {"InterStart", int64_t{GameDefault::InterStart}},
    };
}

// Values go straight into the configuration one by one, with no staging copy. If reading
// FTUE_Character threw, buildVersion, FTUE_Play and the two level texts would already be new and
// everything after them still old.
void FirebaseRemote::Apply(GameConfig& c) {
    using F = FirebaseManager;
    Guarded("[Firebase] FirebaseRemote ", [&] {
        c.buildVersion = F::RemoteGetValueInt("buildVersion");
        c.FTUE_Play = F::RemoteGetValueBoolean("FTUE_Play");
        c.FTUE_Level(F::RemoteGetValueString("FTUE_Level"));
        c.FTUE_LevelVariant(F::RemoteGetValueString("FTUE_LevelVariant"));
        c.FTUE_Character(F::RemoteGetValueString("FTUE_Character"));
        c.FTUE_CharacterSelect(F::RemoteGetValueBoolean("FTUE_CharacterSelect"));
        c.timePlayToShowAd(ReadFloat("timePlayToShowAd", c.timePlayToShowAd()));
        c.timePlayToShowAdReduce(ReadFloat("timePlayToShowAdReduce", c.timePlayToShowAdReduce()));
        c.timePlayToShowOpenAd(ReadFloat("timePlayToShowOpenAd", c.timePlayToShowOpenAd()));
        c.timeToWaitOpenAd(ReadFloat("timeToWaitOpenAd", c.timeToWaitOpenAd()));
        c.adShowInterFTUE = F::RemoteGetValueInt("adShowInterFTUE");
        c.adInterOnComplete(F::RemoteGetValueBoolean("adInterOnComplete"));
        c.adShowFromLevel(F::RemoteGetValueInt("adShowFromLevel"));
        c.adUseBackup = F::RemoteGetValueBoolean("adUseBackup");
        c.adUseBackupRewardInter = F::RemoteGetValueBoolean("adUseBackupRewardInter");
        c.adUseBackupBannerInter = F::RemoteGetValueBoolean("adUseBackupBannerInter");
        c.adUseOpenBackup = F::RemoteGetValueBoolean("adUseOpenBackup");
        c.adUseNative = F::RemoteGetValueBoolean("adUseNative");
        c.adUseInPlay = F::RemoteGetValueBoolean("adUseInPlay");
        c.forceInterToReward = F::RemoteGetValueBoolean("forceInterToReward");
        c.forceRewardToInter = F::RemoteGetValueBoolean("forceRewardToInter");
        c.forceInterEverywhere = F::RemoteGetValueBoolean("forceInterEverywhere");
        c.adInterOpenUnitId = F::RemoteGetValueString("adInterOpenUnitId");
        c.adBannerOpenUnitId = F::RemoteGetValueString("adBannerOpenUnitId");
        // This switch lives in GameDefault, not in the configuration passed in, so applying to a
        // separate GameConfig object still changes it for the whole game.
        GameDefault::InterStart = F::RemoteGetValueInt("InterStart");
    });
}

void FirebaseRemote::OnFetched(const std::shared_ptr<GameConfig>& config, FirebaseStatus status) {
    // TimeOut, Faulted, NoInternet and the other outcomes leave here, before any value is touched,
    // so the configuration keeps what it had.
    if (status != FirebaseStatus::Success) return;
    if (config) {
        Apply(*config);
    } else {
        Log::Error("[Firebase] FirebaseRemote Exception: no game configuration to apply to");
    }
    FirebaseManager::LogStatus();
}

Routine FirebaseRemote::Init() {
    // The data root installs its own printout; without one the configuration used here is shown.
    if (!FirebaseManager::gameConfigJson) {
        // The printout looks the configuration up when it is called, so it shows the values of
        // that moment, not those of Init. Without a configuration it prints the text null.
        FirebaseManager::gameConfigJson = [] {
            auto c = LiveConfig();
            return c ? SaveGraph::Json(*c) : std::string("null");
        };
    }
    FirebaseManager::RemoteDefaults defaults;
    if (auto config = LiveConfig()) {
        defaults = BuildDefaults(*config);
    } else {
        // The status check below still runs in this case, with an empty list of defaults.
        Log::Warning("[Firebase] RemoteConfig: no game configuration; no defaults installed");
    }
    // Named before awaiting: temporaries inside a co_await operand are not safe with every
    // compiler.
    Routine check = FirebaseManager::DoCheckStatus(std::move(defaults), kDefaultsTimeOut);
    co_await check;
}

Routine FirebaseRemote::Get() {
    // The handler holds its own shared pointer, so the configuration stays alive until the fetch
    // reports, even if the data root replaces it meanwhile. A null pointer is captured as well and
    // is dealt with in OnFetched.
    std::shared_ptr<GameConfig> config = LiveConfig();
    FirebaseManager::StatusHandler apply = [config](FirebaseStatus status) {
        OnFetched(config, status);
    };
    Routine fetch =
        FirebaseManager::DoFetchRemoteData(std::move(apply), kCacheExpirationHours, kFetchTimeOut);
    co_await fetch;
}

Routine FirebaseRemote::InitAndGet() {
    Routine init = Init();
    co_await init;
    Routine get = Get();
    co_await get;
}

}  // namespace wy
