#pragma once
// The level scene's overlay screens: completion (count-up, credit, triple for a video), fail,
// pause, and the coin-balance widget.

#include <functional>
#include <vector>

#include "platform/GameObject.h"
#include "platform/UI.h"
#include "ui/UIAnim.h"

namespace wy {

// The level session's scene changes, given by the level scene when it builds these screens.
struct LevelSessionCalls {
    std::function<void()> MainMenu;
    std::function<void()> NextLevel;
    std::function<void()> Restart;
    std::function<void()> PauseToMainMenu;
};

// The coins a completed level pays, step by step.
struct CompletionReward {
    int complete = 0;
    int vehicleBonus = 0;
    int healthCoins = 0;
    int crusherCoins = 0;
    int total() const { return complete + vehicleBonus + healthCoins + crusherCoins; }
    // `level` is the completed level's number (1 for the first).
    static int Complete(int level) { return (level * 50 - 50) * level + 500; }
    static int VehicleBonus(float bonusPercent, int complete);
    static int HealthCoins(float hpRatio, int complete);
    static int CrusherCoins(float crusherBonus);
    // From the store, the catalogues and the finish's health ratio.
    static CompletionReward ForCurrentLevel();
};

class UILevelCompleteController : public Component {
  public:
    Ref<Button> btnHome, btnNext, btnX3;
    Ref<Text> completeCoinTxt, vehicleBonusCoinTxt, HpCoinsTxt, crusherCoinsTxt, totalCoinTxt,
        x3CoinTxt;
    Ref<UIAnim> uIAnim;
    LevelSessionCalls* session = nullptr;

    int total() const { return total_; }
    // True once the count-up has credited the coins and offered the triple.
    bool finished() const { return finished_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine CountUp();
    void ListenerHome();
    void ListenerNext();
    void ListenerX3();
    int total_ = 0;
    bool finished_ = false;
    std::vector<Connection> clicks_;
};

class UILevelFailController : public Component {
  public:
    Ref<Button> btnHome, btnRestart;
    Ref<Text> completeCoinTxt;
    LevelSessionCalls* session = nullptr;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ListenerHome();
    void ListenerRestart();
    std::vector<Connection> clicks_;
};

class UILevelPauseController : public Component {
  public:
    Ref<Button> btnHome, btnResume, btnRestart;
    LevelSessionCalls* session = nullptr;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ListenerHome();
    void ListenerResume();
    void ListenerRestart();
    std::vector<Connection> clicks_;
};

class UICoinsController : public Component {
  public:
    Ref<Text> coinsTxt;
    Ref<Button> btnAddCoin;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnCoinChanged(int coins);
    void ListenerAddCoin();
    Connection coinChanged_, addCoin_;
};

}  // namespace wy
