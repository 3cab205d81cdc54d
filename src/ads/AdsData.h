#pragma once
// What the ad policy reads from (and counts into) the player data: the profile and the game
// configuration. The policy sees them through this narrow view; the data root binds its live
// records with AdsData::Bind, and until then (or when it has nothing loaded) the policy uses
// its own fallbacks.

#include <cstdint>
#include <functional>
#include <memory>

namespace wy {

// The profile fields the ad layer uses (names as in the player's profile).
struct AdsUserData {
    int32_t totalComplete = 0;
    int32_t _session = 0;
    bool _isVip = false;
    bool _isRemovedAds = false;
    int64_t _adInterstitial = 0;
    int64_t _adRewarded = 0;

    bool isVIP() const { return _isVip; }
    bool isRemovedAds() const { return _isRemovedAds; }
    int32_t session() const { return _session; }
    int64_t adInterstitial() const { return _adInterstitial; }
    void adInterstitial(int64_t v) { _adInterstitial = v; }
    int64_t adRewarded() const { return _adRewarded; }
    void adRewarded(int64_t v) { _adRewarded = v; }
};

// The configuration fields the ad layer uses (names as in the game configuration).
struct AdsGameConfig {
    float _timePlayToShowAd = 15;
    float _timePlayToShowAdReduce = -5;
    float _timeToWaitOpenAd = 3.5f;
    float _timePlayToShowOpenAd = 5;
    int32_t _adShowFromLevel = 1;
    bool adUseBackup = false;
    bool adUseBackupRewardInter = false;
    bool adUseBackupBannerInter = false;
    bool adUseOpenBackup = false;
    bool adUseInPlay = false;
    bool forceInterToReward = false;
    bool forceRewardToInter = false;

    float timePlayToShowAd() const { return _timePlayToShowAd; }
    void timePlayToShowAd(float v) { _timePlayToShowAd = v; }
    float timePlayToShowAdReduce() const { return _timePlayToShowAdReduce; }
    void timePlayToShowAdReduce(float v) { _timePlayToShowAdReduce = v; }
    float timeToWaitOpenAd() const { return _timeToWaitOpenAd; }
    void timeToWaitOpenAd(float v) { _timeToWaitOpenAd = v; }
    float timePlayToShowOpenAd() const { return _timePlayToShowOpenAd; }
    void timePlayToShowOpenAd(float v) { _timePlayToShowOpenAd = v; }
    int32_t adShowFromLevel() const { return _adShowFromLevel; }
    void adShowFromLevel(int32_t v) { _adShowFromLevel = v; }
};

// The binding to the data root: who supplies the live records and how they are saved.
struct AdsDataSource {
    std::function<std::shared_ptr<AdsUserData>()> userData;      // null when none is loaded
    std::function<std::shared_ptr<AdsGameConfig>()> gameConfig;  // null when none is loaded
    std::function<void()> save;                                  // writes the player data
    std::function<bool()> isLoaded;  // the data root has finished loading
};

class AdsData {
  public:
    static void Bind(AdsDataSource source);
    static void Unbind();
    // The data root's live records, null when it has none (or nothing is bound).
    static std::shared_ptr<AdsUserData> LiveUserData();
    static std::shared_ptr<AdsGameConfig> LiveGameConfig();
    // Saves the player data through the data root; false when nothing is bound.
    static bool Save();
    // True once the data root has finished loading; false while nothing is bound.
    static bool IsLoaded();
};

}  // namespace wy
