#pragma once
// How an item is unlocked or paid for; shared across the player data and the currency manager.

#include <cstdint>
#include <string_view>

namespace wy {

enum class CurrencyType : int32_t { Level = 0, Ad = 1, Soft = 2, Hard = 3, VIP = 4, Other = 5 };

constexpr std::string_view Name(CurrencyType value) {
    switch (value) {
        case CurrencyType::Level:
            return "Level";
        case CurrencyType::Ad:
            return "Ad";
        case CurrencyType::Soft:
            return "Soft";
        case CurrencyType::Hard:
            return "Hard";
        case CurrencyType::VIP:
            return "VIP";
        case CurrencyType::Other:
            return "Other";
    }
    return {};
}

}  // namespace wy
