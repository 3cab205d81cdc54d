#pragma once
// The player's profile: identity, counters and flags (each reported to analytics as a user
// property when it changes) and the rating values used for difficulty tuning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/StageData.h"

namespace wy {

class PlayerDataBase {
  public:
    virtual ~PlayerDataBase() = default;

    std::optional<std::string> id = std::string();
    std::optional<std::string> name = std::string();
    std::optional<std::string> countryCode = std::string();
};

class UserDataBase : public PlayerDataBase {
  public:
    bool _isNew = false;
    bool _isRemovedAds = false;
    bool _isVip = false;
    int32_t _totalSoftCurrency = 0;
    int32_t _totalSoftEarn = 0;
    int32_t _totalSoftSpend = 0;
    int32_t _totalHardCurrency = 0;
    int32_t _totalHardEarn = 0;
    int32_t _totalHardSpend = 0;
    int32_t _versionInstall = 0;
    int32_t _versionCurrent = 0;
    int32_t _session = 0;
    int64_t _totalPlay = 0;
    int64_t _totalTimePlay = 0;
    int64_t _adInterstitial = 0;
    int64_t _adRewarded = 0;
    int64_t _adBanner = 0;
    std::optional<std::string> _abTesting;
    // Storage of the four identifier properties.
    std::optional<std::string> _user_id;
    std::optional<std::string> _advertising_id;
    std::optional<std::string> _appsflyer_id;
    std::optional<std::string> _ironSource_id;
};

class UserData : public UserDataBase {
  public:
    UserData() { levelData->processScale = 2; }

    int32_t totalWin = 0;
    int32_t totalComplete = 0;
    bool _isFirstTime = true;
    float _levelPoint = 0;
    float _winPoint = 0.1f;
    float _losePoint = -1;
    int32_t _winStreak = 0;
    int32_t _loseStreak = 0;
    std::shared_ptr<LevelData> levelData = std::make_shared<LevelData>();
};

}  // namespace wy
