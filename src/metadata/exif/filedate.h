// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <string>

// File dates are kept as a day count in local time: whole days since
// 1899-12-30, the time of day as the fraction.

// The local time of t as a day count.
double LocalDayCount(std::time_t t);

// The date of a day count in the short date format of the user's locale
// (strftime "%x"), without the time of day.
std::string ShortDateText(double days);
