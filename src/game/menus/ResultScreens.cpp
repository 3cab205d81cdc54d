/*
 * Works out the coins for a finished level and runs the completion, fail and pause screens and the
 * coin balance display. Each screen connects its buttons when enabled and drops the connections
 * when disabled, so showing it again does not make one click act twice. The completion screen
 * credits its reward in a timed count-up and then offers a rewarded video for triple coins.
 * Buttons that leave the level go through the loading screen, which runs one of the shared session
 * calls.
 */
#include "game/menus/ResultScreens.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/menus/Garage.h"
#include "game/menus/MenuServices.h"
#include "game/menus/SmallScreens.h"
#include "game/session/FireBaseLog.h"

namespace wy {

namespace {
void SetText(const Ref<Text>& t, int n) {
    if (t) t->text = std::to_string(n);
}
void Call(const std::function<void()>& fn) {
    if (fn) fn();
}
}  // namespace

// Takes a percentage of the level's coins and rounds halves to the even number: 15 percent of 350
// is 52.5, which becomes 52, while 25 percent of 150 is 37.5, which becomes 38.
int CompletionReward::VehicleBonus(float bonusPercent, int complete) {
    const float v = bonusPercent * static_cast<float>(complete) / 100.0f;
    return RoundHalfEven(v);
}

// Full health is worth half the level's coins, with the fraction cut off: a ratio of 0.75 on 300
// coins gives 112.5, paid as 112. A negative ratio pays 0.
int CompletionReward::HealthCoins(float hpRatio, int complete) {
    return std::max(0, static_cast<int>(hpRatio * static_cast<float>(complete) * 0.5f));
}

// Does not depend on the level: a bonus of 1.5 pays 30 coins.
int CompletionReward::CrusherCoins(float crusherBonus) {
    return static_cast<int>(crusherBonus * 20.0f);
}

// Adds up the parts for the stored level, vehicle and crusher. A missing catalogue or an index out
// of range skips that part and keeps the others.
CompletionReward CompletionReward::ForCurrentLevel() {
    CompletionReward r;
    r.complete = Complete(GameDefault::LevelSelection());
    auto* g = GarvoData::Instances.get();
    const int v = GameDefault::SelectVehicle();
    if (g && g->vehiclesData && v >= 0 && v < g->VehicleCount()) {
        const auto& track = g->vehiclesData->vehicle[v].Bonus;
        r.vehicleBonus =
            VehicleBonus(track.At(GameDefault::GetLevelBonusVehicle(v)).number, r.complete);
    }
    r.healthCoins = HealthCoins(GameDefault::hpVehicleFinish, r.complete);
    const int c = GameDefault::SelectionCrusher();
    if (g && g->crusherData && c >= 0 && c < g->CrusherCount()) {
        const auto& table = g->crusherData->crusher[c].upgradeInfores;
        // Keeps a stored upgrade level inside the table: level 7 with five rows uses row 4. The
        // inner max keeps the upper bound from falling to -1 for an empty table, since std::clamp
        // needs its bounds in order.
        const int level = std::clamp(GameDefault::GetCrusherUp(c), 0,
                                     std::max(0, static_cast<int>(table.size()) - 1));
        if (!table.empty()) r.crusherCoins = CrusherCoins(table[level].bonus);
    }
    return r;
}

// ---- completion ----

void UILevelCompleteController::OnEnable() {
    MenuServices::Get().ShowBanner();
    MenuServices::Get().ShowBannerRectangle(24, 0);
    // The triple button's active state doubles as the mark that the triple is still available, so
    // it is switched on again for a new completion.
    if (btnX3) btnX3->gameObject().SetActive(true);
    if (btnHome)
        clicks_.push_back(btnHome->onClick.Add(this, &UILevelCompleteController::ListenerHome));
    if (btnNext)
        clicks_.push_back(btnNext->onClick.Add(this, &UILevelCompleteController::ListenerNext));
    if (btnX3) clicks_.push_back(btnX3->onClick.Add(this, &UILevelCompleteController::ListenerX3));
    // Cleared before the count-up starts, so a click on the triple button cannot act on the
    // previous level's total.
    total_ = 0;
    finished_ = false;
    for (auto* t : {&completeCoinTxt, &vehicleBonusCoinTxt, &HpCoinsTxt, &crusherCoinsTxt,
                    &totalCoinTxt, &x3CoinTxt})
        SetText(*t, 0);
    StartRoutine(CountUp());
}

void UILevelCompleteController::OnDisable() {
    MenuServices::Get().HideBannerRectangle();
    clicks_.clear();
}

Routine UILevelCompleteController::CountUp() {
    // Computed once, before the first wait, so the amounts shown one by one and the sum credited
    // come from the same values.
    const CompletionReward r = CompletionReward::ForCurrentLevel();
    co_await Seconds(0.5);
    SetText(completeCoinTxt, r.complete);
    co_await Seconds(0.5);
    SetText(vehicleBonusCoinTxt, r.vehicleBonus);
    co_await Seconds(0.5);
    SetText(HpCoinsTxt, r.healthCoins);
    co_await Seconds(0.5);
    SetText(crusherCoinsTxt, r.crusherCoins);
    co_await Seconds(0.5);
    total_ = r.total();
    SetText(totalCoinTxt, total_);
    // The credit happens here, after five waits of half a second, about 2.5 seconds into the
    // count-up.
    GameDefault::Coins(GameDefault::Coins() + total_);
    FireBaseLog::LogEarnMoney("Complete", total_);
    // The vehicle reward is presented once: its flag is stored before the popup is shown. That
    // path takes 1.1 seconds from the credit to the triple offer, the usual one 0.5.
    if (GameDefault::RewardVehicleComplete() == 1) {
        co_await Seconds(0.5);
    } else {
        co_await Seconds(0.1);
        GameDefault::RewardVehicleComplete(1);
        if (auto* ui = UIInstance::instance.get(); ui && ui->rewardVehicle)
            ui->rewardVehicle->Show();
        co_await Seconds(0.5);
        co_await Seconds(0.5);
    }
    SetText(x3CoinTxt, total_ * 3);
    if (uIAnim) uIAnim->Show();
    finished_ = true;
}

void UILevelCompleteController::ListenerHome() {
    SoundManager::PlayButonClick();
    FireBaseLog::LogWinClick("Home");
    // The callback holds the session pointer and not this controller, so it does not need the
    // screen to exist when loading gets to it. The call is read at that moment, and a missing
    // session or empty call does nothing.
    LevelSessionCalls* s = session;
    UILoading::Show([s] { Call(s ? s->MainMenu : nullptr); }, 1, "");
}

void UILevelCompleteController::ListenerNext() {
    SoundManager::PlayButonClick();
    FireBaseLog::LogWinClick("NextLevel");
    LevelSessionCalls* s = session;
    UILoading::Show([s] { Call(s ? s->NextLevel : nullptr); }, 1, "");
}

void UILevelCompleteController::ListenerX3() {
    SoundManager::PlayButonClick();
    FireBaseLog::LogWinClick("VideoX3");
    // Before the credit there is nothing to triple.
    if (!finished_) return;
    // The video may end after the screen is gone; the reference then tests false and the callback
    // stops.
    Ref<UILevelCompleteController> self(this);
    MenuServices::Get().ShowVideoReward(
        [self](bool success) {
            if (!success || !self) return;
            // The triple is earned once per completion.
            if (!self->btnX3 || !self->btnX3->gameObject().activeSelf()) return;
            const int t = self->total_;
            // The total was already credited once by CountUp, so only twice that amount is added.
            // For a total of 200 the balance grows by 400 and the label reads 600.
            GameDefault::Coins(GameDefault::Coins() + t * 2);
            SetText(self->totalCoinTxt, t * 3);
            self->btnX3->gameObject().SetActive(false);
            FireBaseLog::LogEarnMoney("CompleteX3", t * 2);
        },
        "VideoX3Complete", "default");
}

// ---- fail ----

void UILevelFailController::OnEnable() {
    MenuServices::Get().ShowBannerRectangle(24, 0);
    // The amount grows by 50 per level: level index 3 shows 250. It is only displayed here; the
    // balance is not changed.
    SetText(completeCoinTxt, GameDefault::LevelSelection() * 50 + 100);
    if (btnHome)
        clicks_.push_back(btnHome->onClick.Add(this, &UILevelFailController::ListenerHome));
    if (btnRestart)
        clicks_.push_back(btnRestart->onClick.Add(this, &UILevelFailController::ListenerRestart));
}

void UILevelFailController::OnDisable() {
    MenuServices::Get().HideBannerRectangle();
    clicks_.clear();
}

void UILevelFailController::ListenerHome() {
    SoundManager::PlayButonClick();
    LevelSessionCalls* s = session;
    UILoading::Show([s] { Call(s ? s->MainMenu : nullptr); }, 1, "");
}

void UILevelFailController::ListenerRestart() {
    SoundManager::PlayButonClick();
    LevelSessionCalls* s = session;
    UILoading::Show([s] { Call(s ? s->Restart : nullptr); }, 1, "");
}

// ---- pause ----

void UILevelPauseController::OnEnable() {
    MenuServices::Get().ShowBannerRectangle(24, 0);
    if (btnHome)
        clicks_.push_back(btnHome->onClick.Add(this, &UILevelPauseController::ListenerHome));
    if (btnResume)
        clicks_.push_back(btnResume->onClick.Add(this, &UILevelPauseController::ListenerResume));
    if (btnRestart)
        clicks_.push_back(btnRestart->onClick.Add(this, &UILevelPauseController::ListenerRestart));
}

void UILevelPauseController::OnDisable() {
    MenuServices::Get().HideBannerRectangle();
    clicks_.clear();
}

void UILevelPauseController::ListenerHome() {
    SoundManager::PlayButonClick();
    // Normal time is restored before loading begins, so a stopped or slowed clock is not carried
    // into the loading screen or the next scene.
    Time::timeScale(1);
    LevelSessionCalls* s = session;
    // Leaving from pause has its own session call, separate from the MainMenu call of the result
    // screens.
    UILoading::Show([s] { Call(s ? s->PauseToMainMenu : nullptr); }, 1, "");
}

void UILevelPauseController::ListenerResume() {
    SoundManager::PlayButonClick();
    Time::timeScale(1);
    // The screen does not hide itself; ResultScreensBinding does that when it sees the Play state.
    GameStateManager::Play({});
}

void UILevelPauseController::ListenerRestart() {
    SoundManager::PlayButonClick();
    Time::timeScale(1);
    // The restart is announced to the state manager before the loading screen is asked to rebuild
    // the level.
    GameStateManager::Restart({});
    LevelSessionCalls* s = session;
    UILoading::Show([s] { Call(s ? s->Restart : nullptr); }, 1, "");
}

// ---- coin balance ----

void UICoinsController::OnEnable() {
    coinChanged_ = GameDefault::OnCoinChanged.Add(this, &UICoinsController::OnCoinChanged);
    // Called by hand once because changes made while the widget was disabled were not heard.
    OnCoinChanged(GameDefault::Coins());
    if (btnAddCoin) addCoin_ = btnAddCoin->onClick.Add(this, &UICoinsController::ListenerAddCoin);
}

void UICoinsController::OnDisable() {
    coinChanged_.Disconnect();
    addCoin_.Disconnect();
}

void UICoinsController::OnCoinChanged(int coins) {
    SetText(coinsTxt, coins);
}

void UICoinsController::ListenerAddCoin() {
    SoundManager::PlayButonClick();
    MenuServices::Get().ShowVideoReward(
        [](bool success) {
            // The balance is read when the video ends, not when the button is pressed, so coins
            // earned or spent in between are kept.
            if (success) GameDefault::Coins(GameDefault::Coins() + 1000);
        },
        "CoinPlusBtn", "default");
}

}  // namespace wy
