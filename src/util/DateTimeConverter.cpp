/*
 * Converts between calendar fields, text and a single count of ticks, so date-times can be
 * compared and subtracted as integers. Ticks validates the fields and does the arithmetic,
 * ToDateTime scans text and hands the fields to it, and NowTicks shifts the system clock to local
 * time. ToCountDown formats the gap between two such values, so both must be in local time.
 */
#include "util/DateTimeConverter.h"

#include <fmt/format.h>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace wy {

namespace {

constexpr int64_t kUnixEpochTicks = 621355968000000000;

// Days from 0001-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysFromYearOne(int year, int month, int day) {
    static constexpr int kCumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t y = year - 1;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // For 2024-03-05, y is 2023: 738395 + 505 - 20 + 5 gives 738885 days before the year, then 59
    // + 1 + 4 brings it to 738949.
    return y * 365 + y / 4 - y / 100 + y / 400 + kCumulative[month - 1] + (leap && month > 2) +
           (day - 1);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

int64_t DateTimeConverter::NowTicks() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // tm_gmtoff is in seconds east of UTC, daylight saving included, so at UTC+2 it adds 7200
    // seconds before microseconds become ticks.
    return kUnixEpochTicks + (micros + int64_t{local.tm_gmtoff} * 1000000) * 10;
}

int64_t DateTimeConverter::Ticks(int year, int month, int day, int hour, int minute, int second) {
    // The month is checked before DaysInMonth uses it as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return 0;
    const int64_t seconds =
        DaysFromYearOne(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * kTicksPerSecond;
}

int64_t DateTimeConverter::ToDateTime(std::string_view time) {
    const std::string text(time);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    char sep = 0;
    char ampm[3] = {};
    // ISO forms: the date alone, or with a time after a space or a "T".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3) {
        if (used == static_cast<int>(text.size())) return Ticks(y, mo, d);
        int more = 0;
        if (std::sscanf(text.c_str() + used, "%c%2d:%2d:%2d%n", &sep, &h, &mi, &s, &more) == 4 &&
            (sep == ' ' || sep == 'T') && used + more == static_cast<int>(text.size()))
            return Ticks(y, mo, d, h, mi, s);
        return 0;
    }
    // The "en-US" form: month/day/year, optionally with a 12-hour time.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &mo, &d, &y, &used) == 3) {
        if (used == static_cast<int>(text.size())) return Ticks(y, mo, d);
        int more = 0;
        if (std::sscanf(text.c_str() + used, " %2d:%2d:%2d %2[AMP]%n", &h, &mi, &s, ampm, &more) ==
                4 &&
            used + more == static_cast<int>(text.size()) && h >= 1 && h <= 12) {
            const std::string half(ampm);
            if (half != "AM" && half != "PM") return 0;
            // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
            h = h % 12 + (half == "PM" ? 12 : 0);
            return Ticks(y, mo, d, h, mi, s);
        }
    }
    return 0;
}

std::string DateTimeConverter::ToCountDown(int64_t pointTime) {
    return ToCountDown(pointTime, NowTicks());
}

std::string DateTimeConverter::ToCountDown(int64_t pointTime, int64_t now) {
    const int64_t remaining = pointTime - now;
    if (remaining <= 0) return {};
    // Part seconds are cut off, so the last second shows as 00:00. A gap of 90061 seconds, which
    // is one day and 01:01:01, shows as 01:01:01.
    const int64_t totalSeconds = remaining / kTicksPerSecond;
    const int64_t hours = totalSeconds / 3600 % 24;
    const int64_t minutes = totalSeconds / 60 % 60;
    const int64_t seconds = totalSeconds % 60;
    if (hours == 0) return fmt::format("{:02}:{:02}", minutes, seconds);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

}  // namespace wy
