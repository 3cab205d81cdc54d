#pragma once
// Date-times as ticks (100 ns units since 0001-01-01 00:00:00, local time), their parsing from
// text and the countdown text of timers.

#include <cstdint>
#include <string>
#include <string_view>

namespace wy {

class DateTimeConverter {
  public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    // The current local date-time.
    static int64_t NowTicks();
    // The date-time a text names ("2024-03-05", "2024-03-05 14:30:00", "2024-03-05T14:30:00",
    // "3/5/2024 2:30:00 PM"); 0 (year 1, January 1) when it names none.
    static int64_t ToDateTime(std::string_view time);
    // Ticks of a calendar date and time; 0 when it is not a real date.
    static int64_t Ticks(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0);
    // "HH:MM:SS", or "MM:SS" when under an hour is left (whole days are not shown); empty once
    // the point has passed.
    static std::string ToCountDown(int64_t pointTime);
    static std::string ToCountDown(int64_t pointTime, int64_t now);
};

}  // namespace wy
