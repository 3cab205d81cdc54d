/*
 * Holds tuning values in public fields with initial values, and puts a getter and setter of the
 * same name over most of them. Setters store what they are given, with rewardLevel as the
 * exception, and the getters that are not const check the range and write a replacement back into
 * the field. Code that reads an underscore field directly can therefore see a value the getter
 * would have replaced. Fields without an underscore have no accessor and are used as they are.
 */
#pragma once
// The tuning values the remote configuration may override, saved with the player data. Storage
// fields carry a leading underscore; their properties repair out-of-range values when read.

#include <cstdint>
#include <optional>
#include <string>

#include "data/CurrencyType.h"

namespace wy {

// Settings for the first session, adverts and revival, which GameConfig extends. Only four of the
// getters here repair their field; the const ones return whatever was stored, including negative
// numbers.
class GameConfigBase {
  public:
    virtual ~GameConfigBase() = default;

    int32_t buildVersion = 999999999;
    bool FTUE_Play = true;
    // Optional text can be absent as well as empty. The level and variant below start as empty
    // strings, not as absent ones, so a test with has_value() alone does not tell whether they
    // hold text.
    std::optional<std::string> _FTUE_Character = std::string("masarati");
    bool _FTUE_CharacterSelect = false;
    std::optional<std::string> _FTUE_Level = std::string();
    std::optional<std::string> _FTUE_LevelVariant = std::string();
    float _timePlayToShowAd = 15;
    // Negative from the start and read through a const getter, so the sign reaches the caller
    // unchanged.
    float _timePlayToShowAdReduce = -5;
    float _timeToWaitOpenAd = 3.5f;
    float _timePlayToShowOpenAd = 5;
    int32_t _adShowFromLevel = 1;
    bool _adInterOnComplete = true;
    int32_t adShowInterFTUE = 1;
    bool adUseBackup = false;
    bool adUseBackupRewardInter = false;
    bool adUseBackupBannerInter = false;
    bool adUseOpenBackup = false;
    bool adUseNative = false;
    bool adUseInPlay = false;
    bool forceInterToReward = false;
    bool forceRewardToInter = false;
    bool forceInterEverywhere = false;
    int32_t _reviceCountDown = 5;
    int32_t _reviceCountMax = 3;
    int32_t _reviceNoThankCountDown = 2;
    int32_t _reviceFree = 1;
    CurrencyType _reviceType = CurrencyType::Level;

    // Returns a reference to the field itself, so a later call of the setter changes what the
    // caller sees through it. Copy the value to keep it.
    const std::optional<std::string>& FTUE_Character() const { return _FTUE_Character; }
    void FTUE_Character(std::optional<std::string> v) { _FTUE_Character = std::move(v); }
    bool FTUE_CharacterSelect() const { return _FTUE_CharacterSelect; }
    void FTUE_CharacterSelect(bool v) { _FTUE_CharacterSelect = v; }
    const std::optional<std::string>& FTUE_Level() const { return _FTUE_Level; }
    void FTUE_Level(std::optional<std::string> v) { _FTUE_Level = std::move(v); }
    const std::optional<std::string>& FTUE_LevelVariant() const { return _FTUE_LevelVariant; }
    void FTUE_LevelVariant(std::optional<std::string> v) { _FTUE_LevelVariant = std::move(v); }
    float timePlayToShowAd() const { return _timePlayToShowAd; }
    void timePlayToShowAd(float v) { _timePlayToShowAd = v; }
    float timePlayToShowAdReduce() const { return _timePlayToShowAdReduce; }
    void timePlayToShowAdReduce(float v) { _timePlayToShowAdReduce = v; }
    float timeToWaitOpenAd() const { return _timeToWaitOpenAd; }
    void timeToWaitOpenAd(float v) { _timeToWaitOpenAd = v; }
    float timePlayToShowOpenAd() const { return _timePlayToShowOpenAd; }
    void timePlayToShowOpenAd(float v) { _timePlayToShowOpenAd = v; }
    // Not const, because a negative field is overwritten with 0 on reading; 0 itself is accepted.
    int32_t adShowFromLevel();
    void adShowFromLevel(int32_t v) { _adShowFromLevel = v; }
    bool adInterOnComplete() const { return _adInterOnComplete; }
    void adInterOnComplete(bool v) { _adInterOnComplete = v; }
    int32_t reviceCountDown();
    void reviceCountDown(int32_t v) { _reviceCountDown = v; }
    int32_t reviceCountMax();
    void reviceCountMax(int32_t v) { _reviceCountMax = v; }
    int32_t reviceNoThankCountDown();
    void reviceNoThankCountDown(int32_t v) { _reviceNoThankCountDown = v; }
    int32_t reviceFree() const { return _reviceFree; }
    void reviceFree(int32_t v) { _reviceFree = v; }
    CurrencyType reviceType() const { return _reviceType; }
    void reviceType(CurrencyType v) { _reviceType = v; }
};

// Adds the gameplay settings to the base. Both classes keep the same split between storage field
// and accessor.
class GameConfig : public GameConfigBase {
  public:
    std::optional<std::string> adInterOpenUnitId;
    std::optional<std::string> adBannerOpenUnitId;
    int32_t _rewardLevel = 10;
    // Starts below the range its getter accepts, so the field holds 0 until the first read turns
    // it into 2.
    int32_t _sugessionOnLoseStreak = 0;
    int32_t _vehiclePriceBase = 500;
    int32_t _vehicleUnlockType = 1;
    float _aiAutoCenterDistance = 50;
    bool _controlFxDrift = false;
    bool _controlFxSpinOut = false;
    float _controlSpeedIdle = 0;
    float _aiSpeedScaleDelta = 0.1f;
    int32_t _adBoostReward = 1;
    bool _adBoostInPlay = true;
    bool _isFakePlayer = false;
    int32_t _isNeedInternetToPlay = 9999;
    bool _isCountDownStart = false;
    int32_t _rankCompele = 6;

    int32_t rewardLevel();
    // Drops a value below 1 and keeps the earlier one: after rewardLevel(20), a call with 0 leaves
    // 20. A bad value written straight to the field is instead replaced by 10 at the next read.
    void rewardLevel(int32_t v) {
        if (v >= 1) _rewardLevel = v;
    }
    int32_t sugessionOnLoseStreak();
    void sugessionOnLoseStreak(int32_t v) { _sugessionOnLoseStreak = v; }
    int32_t vehiclePriceBase();
    // Stores any number; the range is applied on reading. Setting -5 leaves -5 in the field until
    // the getter replaces it with 500.
    void vehiclePriceBase(int32_t v) { _vehiclePriceBase = v; }
    int32_t vehicleUnlockType() const { return _vehicleUnlockType; }
    void vehicleUnlockType(int32_t v) { _vehicleUnlockType = v; }
    float aiAutoCenterDistance() const { return _aiAutoCenterDistance; }
    void aiAutoCenterDistance(float v) { _aiAutoCenterDistance = v; }
    bool controlFxDrift() const { return _controlFxDrift; }
    void controlFxDrift(bool v) { _controlFxDrift = v; }
    bool controlFxSpinOut() const { return _controlFxSpinOut; }
    void controlFxSpinOut(bool v) { _controlFxSpinOut = v; }
    float controlSpeedIdle();
    void controlSpeedIdle(float v) { _controlSpeedIdle = v; }
    float aiSpeedScaleDelta();
    void aiSpeedScaleDelta(float v) { _aiSpeedScaleDelta = v; }
    // The accessor and its field are spelled differently: this one repairs _adBoostReward, and a
    // value of 0 or less becomes 1.
    int32_t adBoosterReward();
    void adBoosterReward(int32_t v) { _adBoostReward = v; }
    bool adBoosterInPlay() const { return _adBoostInPlay; }
    void adBoosterInPlay(bool v) { _adBoostInPlay = v; }
    bool isFakePlayer() const { return _isFakePlayer; }
    void isFakePlayer(bool v) { _isFakePlayer = v; }
    int32_t isNeedInternetToPlay() const { return _isNeedInternetToPlay; }
    void isNeedInternetToPlay(int32_t v) { _isNeedInternetToPlay = v; }
    bool isCountDownStart() const { return _isCountDownStart; }
    void isCountDownStart(bool v) { _isCountDownStart = v; }
    int32_t rankCompele();
    void rankCompele(int32_t v) { _rankCompele = v; }
};

}  // namespace wy
