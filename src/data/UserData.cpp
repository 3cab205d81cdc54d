/*
 * Applies changes to the player's account and keeps analytics and listeners informed. The account
 * setters drop values that change nothing, store the rest and pass them on as user properties; the
 * ad, VIP and currency setters also raise an event. The streak part feeds wins and losses into a
 * single level point.
 */
#include "data/UserData.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/sdk/Services.h"

namespace wy {

Event<bool> UserDataBase::OnVIPChanged;
Event<bool> UserDataBase::OnRemovedAdsChanged;
Event<int, int> UserDataBase::OnSoftCurrencyChanged;
Event<int, int> UserDataBase::OnHardCurrencyChanged;

void UserDataBase::SetUserProperty(std::string_view title, const std::string& value) {
    try {
        std::string name(title);
        // "is_VIP" is sent as "is_vip". Taking unsigned char matters because std::tolower is
        // undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Without services the property is dropped, and the caller's field keeps its new value.
        if (auto* services = sdk::Services::Current())
            services->Analytics().SetUserProperty(name, value);
    } catch (const std::exception& e) {
        // Logged and not rethrown, so a failing analytics call cannot interrupt the setter that
        // made it.
        Log::Error(std::string("[UserData] SetUserProperty: ") + e.what());
    }
}

void UserDataBase::SetUserProperty(std::string_view title, bool value) {
    SetUserProperty(title, Format::Bool(value));
}

void UserDataBase::SetUserProperty(std::string_view title, int64_t value) {
    SetUserProperty(title, Format::Int(value));
}

void UserDataBase::isNew(bool value) {
    if (value == _isNew) return;
    _isNew = value;
    SetUserProperty("is_new", value);
}

void UserDataBase::isRemovedAds(bool value) {
    if (value == _isRemovedAds) return;
    _isRemovedAds = value;
    SetUserProperty("is_removed_ads", value);
    OnRemovedAdsChanged(value);
}

void UserDataBase::isVIP(bool value) {
    if (value == _isVip) return;
    _isVip = value;
    SetUserProperty("is_VIP", value);
    // Raised after the field is stored, so handlers see the new state.
    OnVIPChanged(value);
}

namespace {

// One balance with its lifetime earn and spend sums; no bound on the new value.
void ChangeBalance(int32_t& balance, int32_t& earn, int32_t& spend, int32_t value, const char* name,
                   Event<int, int>& changed) {
    // An unchanged balance leaves the sums alone and raises no event.
    if (value == balance) return;
    int32_t change;
    if (value < balance) {
        change = WrapSub(balance, value);
        spend = WrapAdd(spend, change);
        UserDataBase::SetUserProperty(std::string(name) + "_spend", int64_t{spend});
    } else {
        change = WrapSub(value, balance);
        earn = WrapAdd(earn, change);
        UserDataBase::SetUserProperty(std::string(name) + "_earn", int64_t{earn});
    }
    balance = value;
    UserDataBase::SetUserProperty(name, int64_t{value});
    // Passes the distance moved, not a signed delta: going from 500 to 300 adds 200 to the spend
    // sum and sends (200, 300), so the arguments alone do not tell earning from spending.
    changed(change, value);
}

template <class T>
void ChangeCounter(T& field, T value, const char* name) {
    // Zero and negative values are ignored, so a counter cannot be reset this way, though a lower
    // positive value is accepted.
    if (value < 1 || value == field) return;
    field = value;
    UserDataBase::SetUserProperty(name, static_cast<int64_t>(value));
}

}  // namespace

void UserDataBase::totalSoftCurrency(int32_t value) {
    ChangeBalance(_totalSoftCurrency, _totalSoftEarn, _totalSoftSpend, value, "soft_currency",
                  OnSoftCurrencyChanged);
}

void UserDataBase::totalHardCurrency(int32_t value) {
    ChangeBalance(_totalHardCurrency, _totalHardEarn, _totalHardSpend, value, "hard_currency",
                  OnHardCurrencyChanged);
}

void UserDataBase::versionInstall(int32_t value) {
    if (value == _versionInstall) return;
    _versionInstall = value;
    SetUserProperty("version_install", int64_t{value});
}

void UserDataBase::versionCurrent(int32_t value) {
    if (value == _versionCurrent) return;
    _versionCurrent = value;
    SetUserProperty("version_current", int64_t{value});
}

void UserDataBase::session(int32_t value) {
    ChangeCounter(_session, value, "session");
}
void UserDataBase::totalPlay(int64_t value) {
    ChangeCounter(_totalPlay, value, "total_play");
}
void UserDataBase::totalTimePlay(int64_t value) {
    ChangeCounter(_totalTimePlay, value, "total_timePlay");
}
void UserDataBase::adInterstitial(int64_t value) {
    ChangeCounter(_adInterstitial, value, "ad_interstitial");
}
void UserDataBase::adRewarded(int64_t value) {
    ChangeCounter(_adRewarded, value, "ad_rewarded");
}
void UserDataBase::adBanner(int64_t value) {
    ChangeCounter(_adBanner, value, "ad_banner");
}

// The first read draws a group and reports it; later reads return the same one.
const std::string& UserDataBase::abTesting() {
    if (!_abTesting || _abTesting->empty()) {
        static const char* const kGroups[] = {"A", "B", "C"};
        // The drawn index must stay within 0 to 2, the bounds of kGroups.
        _abTesting = kGroups[Random::Range(0, 3)];
        SetUserProperty("ab_testing", *_abTesting);
    }
    return *_abTesting;
}

void UserDataBase::abTesting(const std::optional<std::string>& value) {
    if (!value || value->empty()) return;
    // The first group wins, including one drawn by the getter, so an outside assignment has to
    // arrive before the first read.
    if (_abTesting && !_abTesting->empty()) return;
    SetUserProperty("ab_testing", *value);
    _abTesting = value;
}

float UserData::winPoint() {
    // Writes the repair back, so a win weight is always above zero.
    if (_winPoint <= 0) _winPoint = 0.1f;
    return _winPoint;
}

float UserData::losePoint() {
    // The loss weight is kept negative in the same way; zero also becomes -1.
    if (_losePoint >= 0) _losePoint = -1;
    return _losePoint;
}

void UserData::winStreak(int32_t value) {
    _winStreak = value;
    // Only a positive streak ends the opposite one; setting zero leaves it alone.
    if (value > 0) _loseStreak = 0;
}

void UserData::loseStreak(int32_t value) {
    _loseStreak = value;
    if (value > 0) _winStreak = 0;
}

// Adds the whole streak on each call, so streaks must be updated first. At weight 0.1, calls after
// wins one, two and three add 0.1, 0.2 and 0.3.
void UserData::SetLevelPoint() {
    const float win = winPoint();
    const float lose = losePoint();
    levelPoint(levelPoint() + win * static_cast<float>(winStreak()) +
               lose * static_cast<float>(loseStreak()));
    Log::Info("Set Level Point: winStreak: " + std::to_string(winStreak()) + " loseStreak: " +
              std::to_string(loseStreak()) + " levelPoint: " + Format::Float(levelPoint()));
}

}  // namespace wy
