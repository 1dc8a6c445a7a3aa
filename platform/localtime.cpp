// Local date and time texts for logs and the CTCP TIME answer. The locale's long time format
// carries a time zone, which the logs never showed, so it is taken out of the format.
#include "platform/localtime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cstdlib>

#include "platform/cp1252.h"

namespace platform {
namespace {

bool IsLeadIn(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('(') ||
           c == QLatin1Char('[');
}

bool IsClosingBracket(QChar c) {
    return c == QLatin1Char(')') || c == QLatin1Char(']');
}

}  // namespace

QString TimeFormatWithoutZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;  // "''" toggles twice and so stays literal text
            result.append(c);
            ++i;
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            result.append(c);
            ++i;
            continue;
        }
        // The zone token goes together with what only belongs to it: the blanks and the comma
        // or bracket in front of it and a closing bracket behind it, as in "HH:mm:ss (t)".
        while (i < format.size() && format[i] == QLatin1Char('t')) {
            ++i;
        }
        while (i < format.size() && IsClosingBracket(format[i])) {
            ++i;
        }
        while (!result.isEmpty() && IsLeadIn(result.back())) {
            result.chop(1);
        }
        if (result.isEmpty()) {
            while (i < format.size() && IsLeadIn(format[i])) {
                ++i;
            }
        }
    }
    return result.trimmed();
}

std::string LocalLongTime() {
    return LocalLongTimeIn(0);
}

std::string LocalLongTimeIn(std::int64_t msFromNow) {
    const QLocale locale = QLocale::system();
    const QString format = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    return ToCp1252(
        locale.toString(QDateTime::currentDateTime().addMSecs(msFromNow).time(), format));
}

std::string LocalShortTimeIn(std::int64_t msFromNow) {
    const QLocale locale = QLocale::system();
    const QString format = TimeFormatWithoutZone(locale.timeFormat(QLocale::ShortFormat));
    return ToCp1252(
        locale.toString(QDateTime::currentDateTime().addMSecs(msFromNow).time(), format));
}

void ReadTimeZoneOnce() {
    // Without TZ the C library looks at /etc/localtime each time it works out a local time, to
    // notice a change; TZ naming that file (the leading colon means "a file") makes it read the
    // zone at the first use and trust it after that.
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
}

std::string LocalShortDate() {
    const QLocale locale = QLocale::system();
    return ToCp1252(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
}

}  // namespace platform
