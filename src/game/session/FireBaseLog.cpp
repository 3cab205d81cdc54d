/*
 * Sends game moments to FirebaseManager and mirrors each one in the log. Most methods build a
 * named event with string parameters; coin income, coin spending and level-ups go through
 * FirebaseManager's dedicated calls, so their event names are not set here. Level start and win
 * come in pairs: one event name shared by all levels, and one name per level. The class keeps no
 * state of its own.
 */
#include "game/session/FireBaseLog.h"

#include "analytics/FirebaseManager.h"
#include "platform/Log.h"

namespace wy {

namespace {
std::string Dec(int v) {
    return std::to_string(v);
}
}  // namespace

void FireBaseLog::LogLevelStartAll(int level) {
    // The level is a parameter, so the starts of all levels count under one event name.
    FirebaseManager::LogEvent("Ts_Level_all_start", {{"level", Dec(level)}});
    Log::Info("Ts_Level_all_start  level: " + Dec(level));
}

void FireBaseLog::LogLevelStart(int level, const std::string& nameCar) {
    // The number is part of the event name: level 3 sends Ts_Level_3_start, with the vehicle as
    // parameter. The log line keeps a fixed name and lists the level separately.
    FirebaseManager::LogEvent("Ts_Level_" + Dec(level) + "_start", {{"NameCar", nameCar}});
    Log::Info("Ts_Level_start  level: " + Dec(level) + " nameCar: " + nameCar);
}

void FireBaseLog::LogLevelWinAll(int level) {
    FirebaseManager::LogEvent("Ts_Level_all_win", {{"level", Dec(level)}});
    Log::Info("Ts_Level_all_win_all  level: " + Dec(level));
}

void FireBaseLog::LogLevelWin(int level, const std::string& nameCar) {
    FirebaseManager::LogEvent("Ts_Level_" + Dec(level) + "_win", {{"NameCar", nameCar}});
    Log::Info("Ts_Level_win  level: " + Dec(level) + " nameCar: " + nameCar);
}

void FireBaseLog::LogHomeClick(const std::string& position) {
    FirebaseManager::LogEvent("Ts_Screen_Home_Click", {{"button", position}});
    Log::Info("Ts_Home_Click  Button: " + position);
}

void FireBaseLog::LogWinClick(const std::string& position) {
    FirebaseManager::LogEvent("Ts_Screen_Win_Click", {{"button", position}});
    Log::Info("Ts_win_Click  Button: " + position);
}

void FireBaseLog::LogBuyCar(int car) {
    FirebaseManager::LogEvent("Ts_BuyCar", {{"BuyCar", Dec(car)}});
    Log::Info("Ts_Buy_Car  Car: " + Dec(car));
}

void FireBaseLog::LogBuyCrusher(int Crusher) {
    FirebaseManager::LogEvent("Ts_BuyCrusher", {{"BuyCrusher", Dec(Crusher)}});
    Log::Info("Ts_Buy_Crusher  Crusher: " + Dec(Crusher));
}

void FireBaseLog::LogUpgradeCar(int car, UpVehicleType upVehicle) {
    FirebaseManager::LogEvent("Ts_UpgradeCar",
                              {{"UpgradeCar", Dec(car)}, {"UpVehicleType", Name(upVehicle)}});
    // The upgrade type goes only into the event; this line names just the car.
    Log::Info("Ts_UpgradeCar  Car: " + Dec(car));
}

void FireBaseLog::LogUpgradeCrusher(int Crusher) {
    FirebaseManager::LogEvent("Ts_UpgradeCrusher", {{"UpgradeCrusher", Dec(Crusher)}});
    Log::Info("Ts_UpgradeCrusher  Crusher: " + Dec(Crusher));
}

void FireBaseLog::LogEarnMoney(const std::string& position, int number) {
    // The amount comes first in this call, the reverse of this method's own parameters.
    FirebaseManager::LogEarnVirtualCurrency(number, position);
    Log::Info("Ts_Earn_Coins  number: " + Dec(number) + " position: " + position);
}

void FireBaseLog::LogSpendMoney(const std::string& position, int number) {
    FirebaseManager::LogSpendVirtualCurrency(number, position);
    Log::Info("Ts_Spend_Coins  number: " + Dec(number) + " position: " + position);
}

void FireBaseLog::LogLevelUp(int level, const std::string& nameCar) {
    FirebaseManager::LogLevelUp(level, nameCar);
    Log::Info("Ts_Level_up  level: " + Dec(level) + " nameCar: " + nameCar);
}

}  // namespace wy
