#pragma once
// The game's own analytics moments: level start and win, garage and result-screen clicks, coin
// income and spending, purchases and upgrades. Each call sends one event through the analytics
// front and writes one log line.

#include <string>

#include "core/Catalogues.h"

namespace wy {

class FireBaseLog {
  public:
    static void LogLevelStartAll(int level);
    static void LogLevelStart(int level, const std::string& nameCar);
    static void LogLevelWinAll(int level);
    static void LogLevelWin(int level, const std::string& nameCar);
    static void LogHomeClick(const std::string& position);
    static void LogWinClick(const std::string& position);
    static void LogBuyCar(int car);
    static void LogBuyCrusher(int Crusher);
    static void LogUpgradeCar(int car, UpVehicleType upVehicle);
    static void LogUpgradeCrusher(int Crusher);
    static void LogEarnMoney(const std::string& position, int number);
    static void LogSpendMoney(const std::string& position, int number);
    static void LogLevelUp(int level, const std::string& nameCar);
};

}  // namespace wy
