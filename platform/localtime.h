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
// The locale's short date, e.g. "14.12.26" or "12/14/26".
std::string LocalShortDate();

// A time format without its time-zone part: every "t" token outside quoted text is removed with
// the blanks, comma or brackets that only frame it ("h:mm:ss AP, t", "HH:mm:ss (t)", "t HH:mm").
QString TimeFormatWithoutZone(const QString& format);

}  // namespace platform
