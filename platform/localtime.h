// Local date and time texts in the system locale's formats (no time zone).
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace platform {

// Hours, minutes and seconds with the locale's separator (and its morning/afternoon mark on a
// 12-hour clock), e.g. "14:05:09".
std::string LocalLongTime();
// The same text for the moment msFromNow milliseconds from now (a time something is due).
std::string LocalLongTimeIn(std::int64_t msFromNow);
// Hours and minutes in the locale's short time format, msFromNow milliseconds from now, e.g.
// "13:05" or "1:05 PM".
std::string LocalShortTimeIn(std::int64_t msFromNow);
// The locale's short date, e.g. "14.12.26" or "12/14/26".
std::string LocalShortDate();

// Makes the C library read the system's time zone once per run instead of looking at its file
// again for every local time it works out. Call it at program start, before any thread runs;
// a TZ the user set is left as it is.
void ReadTimeZoneOnce();

// A time format without its time-zone part: every "t" token outside quoted text is removed with
// the blanks, comma or brackets that only frame it ("h:mm:ss AP, t", "HH:mm:ss (t)", "t HH:mm").
QString TimeFormatWithoutZone(const QString& format);

}  // namespace platform
