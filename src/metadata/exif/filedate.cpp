// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/filedate.h"

#include <chrono>
#include <cmath>

namespace {

// Day count 0 is this date, so 1 is 1899-12-31.
constexpr std::chrono::sys_days kDayZero = std::chrono::year{1899} / std::chrono::December / 30;

}  // namespace

double LocalDayCount(std::time_t t)
{
    std::tm local{};
    // When the local time cannot be worked out, the result is 0, which is day zero.
    if (!localtime_r(&t, &local))
        return 0;
    using namespace std::chrono;
    const sys_days day = year{local.tm_year + 1900} / month(local.tm_mon + 1) / local.tm_mday;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // Local noon on 1900-01-01 gives 2 + 43200 / 86400 = 2.5.
    return static_cast<double>((day - kDayZero).count()) + seconds / 86400.0;
}

std::string ShortDateText(double days)
{
    using namespace std::chrono;
    // A count that is not finite, or is more than 3e6 days from day zero, becomes day zero, which
    // keeps the year that follows in range.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        days = 0;
    // floor drops the time of day and rounds down for negative counts: -0.5 becomes day -1,
    // 1899-12-29.
    const year_month_day ymd{kDayZero + std::chrono::days(static_cast<long>(std::floor(days)))};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // c_encoding counts from Sunday as 0, as tm_wday does.
    tm.tm_wday = weekday(sys_days(ymd)).c_encoding();
    char text[64];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, "%x", &tm);
    return std::string(text, n);
}
