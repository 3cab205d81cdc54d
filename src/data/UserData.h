#pragma once
// The player's profile: identity, counters and flags (each reported to analytics as a user
// property when it changes) and the rating values used for difficulty tuning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/StageData.h"
#include "platform/Event.h"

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
    // The flag's new value; the ad policy follows both.
    static Event<bool> OnVIPChanged;
    static Event<bool> OnRemovedAdsChanged;
    // (size of the change, always positive; the new balance)
    static Event<int, int> OnSoftCurrencyChanged;
    static Event<int, int> OnHardCurrencyChanged;

    // Reports one analytics user property: the title lower-cased, the value in its default
    // text. Failures are logged and swallowed.
    static void SetUserProperty(std::string_view title, const std::string& value);
    static void SetUserProperty(std::string_view title, bool value);
    static void SetUserProperty(std::string_view title, int64_t value);

    // Each setter stores and reports only a real change (see the rules by each).
    bool isNew() const { return _isNew; }
    void isNew(bool value);
    bool isRemovedAds() const { return _isRemovedAds; }
    void isRemovedAds(bool value);
    bool isVIP() const { return _isVip; }
    void isVIP(bool value);
    int32_t totalSoftCurrency() const { return _totalSoftCurrency; }
    void totalSoftCurrency(int32_t value);
    int32_t totalHardCurrency() const { return _totalHardCurrency; }
    void totalHardCurrency(int32_t value);
    int32_t versionInstall() const { return _versionInstall; }
    void versionInstall(int32_t value);
    int32_t versionCurrent() const { return _versionCurrent; }
    void versionCurrent(int32_t value);
    // The counters below ignore values under 1.
    int32_t session() const { return _session; }
    void session(int32_t value);
    int64_t totalPlay() const { return _totalPlay; }
    void totalPlay(int64_t value);
    int64_t totalTimePlay() const { return _totalTimePlay; }
    void totalTimePlay(int64_t value);
    int64_t adInterstitial() const { return _adInterstitial; }
    void adInterstitial(int64_t value);
    int64_t adRewarded() const { return _adRewarded; }
    void adRewarded(int64_t value);
    int64_t adBanner() const { return _adBanner; }
    void adBanner(int64_t value);
    // The A/B test group: drawn once on first read ("A", "B" or "C"), never changed after.
    const std::string& abTesting();
    void abTesting(const std::optional<std::string>& value);

    const std::optional<std::string>& user_id() const { return _user_id; }
    void user_id(std::optional<std::string> v) { _user_id = std::move(v); }
    const std::optional<std::string>& advertising_id() const { return _advertising_id; }
    void advertising_id(std::optional<std::string> v) { _advertising_id = std::move(v); }
    const std::optional<std::string>& appsflyer_id() const { return _appsflyer_id; }
    void appsflyer_id(std::optional<std::string> v) { _appsflyer_id = std::move(v); }
    const std::optional<std::string>& ironSource_id() const { return _ironSource_id; }
    void ironSource_id(std::optional<std::string> v) { _ironSource_id = std::move(v); }

    // Storage, as the save file carries it.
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

    bool isFirstTime() const { return _isFirstTime; }
    void isFirstTime(bool value) { _isFirstTime = value; }
    float levelPoint() const { return _levelPoint; }
    void levelPoint(float value) { _levelPoint = value > 0 ? value : 0; }
    float winPoint();
    void winPoint(float value) { _winPoint = value; }
    float losePoint();
    void losePoint(float value) { _losePoint = value; }
    int32_t winStreak() const { return _winStreak; }
    void winStreak(int32_t value);
    int32_t loseStreak() const { return _loseStreak; }
    void loseStreak(int32_t value);

    // Recomputes the level point from the streaks.
    void SetLevelPoint();
};

}  // namespace wy
