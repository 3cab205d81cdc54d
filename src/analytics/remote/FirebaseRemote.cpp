#include "analytics/remote/FirebaseRemote.h"

#include <nlohmann/json.hpp>

#include "core/GameDefault.h"
#include "platform/Log.h"
#include "platform/sdk/Services.h"

namespace wy {

namespace {

using sdk::firebase::DefaultValue;

DefaultValue Text(const std::optional<std::string>& v) {
    return v.value_or(std::string());
}

// A float key the service did not send keeps its local value: the default's text may carry a
// sign, which the float reader refuses, and the local value would be lost to the fallback.
float ReadFloat(const std::string& key, float current) {
    auto* s = sdk::Services::Current();
    if (s && FirebaseManager::RemoteHasKey(key) &&
        s->Remote().GetValue(key).Source() != sdk::firebase::ValueSource::Remote)
        return current;
    return FirebaseManager::RemoteGetValueFloat(key);
}

nlohmann::ordered_json OptText(const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::shared_ptr<GameConfig> FirebaseRemote::LiveConfig() {
    return configSource ? configSource() : nullptr;
}

FirebaseManager::RemoteDefaults FirebaseRemote::BuildDefaults(GameConfig& c) {
    return {
        {"buildVersion", int64_t{c.buildVersion}},
        {"FTUE_Play", c.FTUE_Play},
        {"FTUE_Character", Text(c.FTUE_Character())},
        {"FTUE_CharacterSelect", c.FTUE_CharacterSelect()},
        {"FTUE_Level", Text(c.FTUE_Level())},
        {"FTUE_LevelVariant", Text(c.FTUE_LevelVariant())},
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
        {"adInterOpenUnitId", Text(c.adInterOpenUnitId)},
        {"adBannerOpenUnitId", Text(c.adBannerOpenUnitId)},
        {"InterStart", int64_t{GameDefault::InterStart}},
    };
}

void FirebaseRemote::Apply(GameConfig& c) {
    using F = FirebaseManager;
    try {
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
        GameDefault::InterStart = F::RemoteGetValueInt("InterStart");
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] FirebaseRemote Exception: ") + e.what());
    }
}

void FirebaseRemote::OnFetched(const std::shared_ptr<GameConfig>& config, FirebaseStatus status) {
    if (status != FirebaseStatus::Success) return;
    if (config) {
        Apply(*config);
    } else {
        Log::Error("[Firebase] FirebaseRemote Exception: no game configuration to apply to");
    }
    FirebaseManager::LogStatus();
}

Routine FirebaseRemote::Init() {
    FirebaseManager::gameConfigJson = [] {
        auto c = LiveConfig();
        return c ? ConfigJson(*c) : std::string("null");
    };
    FirebaseManager::RemoteDefaults defaults;
    if (auto config = LiveConfig()) {
        defaults = BuildDefaults(*config);
    } else {
        Log::Warning("[Firebase] RemoteConfig: no game configuration; no defaults installed");
    }
    // Named before awaiting: temporaries inside a co_await operand are not safe with every
    // compiler.
    Routine check = FirebaseManager::DoCheckStatus(std::move(defaults), kDefaultsTimeOut);
    co_await check;
}

Routine FirebaseRemote::Get() {
    std::shared_ptr<GameConfig> config = LiveConfig();
    FirebaseManager::StatusHandler apply = [config](FirebaseStatus status) {
        OnFetched(config, status);
    };
    Routine fetch =
        FirebaseManager::DoFetchRemoteData(std::move(apply), kCacheExpirationHours, kFetchTimeOut);
    co_await fetch;
}

std::string FirebaseRemote::ConfigJson(const GameConfig& config) {
    GameConfig c = config;  // the repairing getters write into their copy only
    nlohmann::ordered_json j = {
        {"buildVersion", c.buildVersion},
        {"FTUE_Play", c.FTUE_Play},
        {"FTUE_Character", OptText(c.FTUE_Character())},
        {"FTUE_CharacterSelect", c.FTUE_CharacterSelect()},
        {"FTUE_Level", OptText(c.FTUE_Level())},
        {"FTUE_LevelVariant", OptText(c.FTUE_LevelVariant())},
        {"timePlayToShowAd", c.timePlayToShowAd()},
        {"timePlayToShowAdReduce", c.timePlayToShowAdReduce()},
        {"timeToWaitOpenAd", c.timeToWaitOpenAd()},
        {"timePlayToShowOpenAd", c.timePlayToShowOpenAd()},
        {"adShowFromLevel", c._adShowFromLevel},
        {"adInterOnComplete", c.adInterOnComplete()},
        {"adShowInterFTUE", c.adShowInterFTUE},
        {"adUseBackup", c.adUseBackup},
        {"adUseBackupRewardInter", c.adUseBackupRewardInter},
        {"adUseBackupBannerInter", c.adUseBackupBannerInter},
        {"adUseOpenBackup", c.adUseOpenBackup},
        {"adUseNative", c.adUseNative},
        {"adUseInPlay", c.adUseInPlay},
        {"forceInterToReward", c.forceInterToReward},
        {"forceRewardToInter", c.forceRewardToInter},
        {"forceInterEverywhere", c.forceInterEverywhere},
        {"reviceCountDown", c._reviceCountDown},
        {"reviceCountMax", c._reviceCountMax},
        {"reviceNoThankCountDown", c._reviceNoThankCountDown},
        {"reviceFree", c._reviceFree},
        {"reviceType", static_cast<int>(c._reviceType)},
        {"adInterOpenUnitId", OptText(c.adInterOpenUnitId)},
        {"adBannerOpenUnitId", OptText(c.adBannerOpenUnitId)},
        {"rewardLevel", c._rewardLevel},
        {"sugessionOnLoseStreak", c._sugessionOnLoseStreak},
        {"vehiclePriceBase", c._vehiclePriceBase},
        {"vehicleUnlockType", c._vehicleUnlockType},
        {"aiAutoCenterDistance", c._aiAutoCenterDistance},
        {"controlFxDrift", c._controlFxDrift},
        {"controlFxSpinOut", c._controlFxSpinOut},
        {"controlSpeedIdle", c._controlSpeedIdle},
        {"aiSpeedScaleDelta", c._aiSpeedScaleDelta},
        {"adBoosterReward", c._adBoostReward},
        {"adBoosterInPlay", c._adBoostInPlay},
        {"isFakePlayer", c._isFakePlayer},
        {"isNeedInternetToPlay", c._isNeedInternetToPlay},
        {"isCountDownStart", c._isCountDownStart},
        {"rankCompele", c._rankCompele},
    };
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace wy
