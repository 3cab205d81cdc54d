/*
 * Stores progress as integers in PlayerPrefs, where an unset key reads as 0. Plain values have a
 * fixed key, while per-item values append the item number, so Key("CrusherUp", 3) is "CrusherUp3".
 * Coin writes and health upgrades also raise an event once the store is updated. The key texts are
 * the save format: renaming one makes existing progress read as 0.
 */
#include "core/GameDefault.h"

#include "platform/PlayerPrefs.h"

namespace wy {

Event<int> GameDefault::OnCoinChanged;
Event<int> GameDefault::onHpLevelChanged;

namespace {
int Get(const std::string& key) {
    return PlayerPrefs::GetInt(key, 0);
}
void Set(const std::string& key, int v) {
    PlayerPrefs::SetInt(key, v);
}
int Bump(const std::string& key) {
    int next = Get(key) + 1;
    Set(key, next);
    return next;
}
}  // namespace

int GameDefault::Coins() {
    return Get("TotalCoins");
}
void GameDefault::Coins(int value) {
    Set("TotalCoins", value);
    if (OnCoinChanged.HasHandlers()) OnCoinChanged.Invoke(Coins());
}
int GameDefault::LevelOpen() {
    return Get("LevelOpens");
}
void GameDefault::LevelOpen(int v) {
    Set("LevelOpens", v);
}
int GameDefault::LevelSelection() {
    return Get("SelectedLevel");
}
void GameDefault::LevelSelection(int v) {
    Set("SelectedLevel", v);
}
int GameDefault::SelectVehicle() {
    return Get("SelectedVehicle");
}
void GameDefault::SelectVehicle(int v) {
    Set("SelectedVehicle", v);
}
int GameDefault::SelectionCrusher() {
    return Get("SelectionCrusher");
}
void GameDefault::SelectionCrusher(int v) {
    Set("SelectionCrusher", v);
}
int GameDefault::RewardVehicleComplete() {
    return Get("RewardVehicleComplete");
}
void GameDefault::RewardVehicleComplete(int v) {
    Set("RewardVehicleComplete", v);
}

int GameDefault::GetVehicleOpen(int n) {
    // Vehicle 0 is open without a stored key, so a new player has one to drive; crusher 0 works
    // the same way.
    return n == 0 ? 1 : Get(Key("VehicleOpen", n));
}
void GameDefault::SetVehicleOpen(int n) {
    Set(Key("VehicleOpen", n), 1);
}
int GameDefault::GetCrusherOpen(int n) {
    return n == 0 ? 1 : Get(Key("CrusherOpen", n));
}
void GameDefault::SetCrusherOpen(int n) {
    Set(Key("CrusherOpen", n), 1);
}

int GameDefault::GetLevelHpVehicle(int n) {
    return Get(Key("LevelHpVehicle", n));
}
// The argument is the vehicle number, not a level: each call adds one, so the first
// SetLevelHpVehicle(2) takes "LevelHpVehicle2" from 0 to 1. No upper limit is applied here.
void GameDefault::SetLevelHpVehicle(int n) {
    Bump(Key("LevelHpVehicle", n));
    onHpLevelChanged.Invoke(n);
}
int GameDefault::GetLevelBonusVehicle(int n) {
    return Get(Key("LevelBonusVehicle", n));
}
void GameDefault::SetLevelBonusVehicle(int n) {
    Bump(Key("LevelBonusVehicle", n));
}
int GameDefault::GetLevelSpeedVehicle(int n) {
    return Get(Key("LevelSpeedVehicle", n));
}
void GameDefault::SetLevelSpeedVehicle(int n) {
    Bump(Key("LevelSpeedVehicle", n));
}
int GameDefault::GetCrusherUp(int n) {
    return Get(Key("CrusherUp", n));
}
void GameDefault::SetCrusherUp(int n) {
    Bump(Key("CrusherUp", n));
}

// Touches the run-time facts only; stored progress stays. The values must match the initialisers
// in the class.
const ClassState GameDefault::classState([] {
    hpVehicleFinish = 0;
    InterStart = 1;
    recoverHealth = false;
});

}  // namespace wy
