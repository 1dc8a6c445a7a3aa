// Local time and date texts: the locale's formats without a time zone.
#include "platform/localtime.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include "platform/cp1252.h"

namespace {

// The zone goes together with the blank, comma or brackets that would otherwise be left dangling:
// "h:mm:ss AP, t" becomes "h:mm:ss AP" and "HH:mm:ss (t)" becomes "HH:mm:ss". A t inside single
// quotes is literal text in a Qt format, so the one in 'at' has to stay.
TEST(TimeFormatWithoutZone, takes_the_zone_and_only_what_frames_it_out_of_a_format) {
    const struct {
        const char* name;
        const char* format;
        const char* expected;
    } cases[] = {
        {"empty", "", ""},
        {"no zone", "HH:mm:ss", "HH:mm:ss"},
        {"zone behind", "HH:mm:ss t", "HH:mm:ss"},
        {"long zone name", "HH:mm:ss tttt", "HH:mm:ss"},
        {"zone behind the day-half mark", "h:mm:ss AP t", "h:mm:ss AP"},
        {"zone in front", "t HH:mm:ss", "HH:mm:ss"},
        {"zone after a comma", "h:mm:ss AP, t", "h:mm:ss AP"},
        {"zone in brackets", "HH:mm:ss (t)", "HH:mm:ss"},
        {"zone in square brackets", "APh:mm:ss [t]", "APh:mm:ss"},
        {"quoted t is text", "HH 'at' mm t", "HH 'at' mm"},
        {"doubled quote is a literal quote", "HH''mm t", "HH''mm"},
        {"quoted text before the zone kept", "H 'h' mm 'min' ss 's' t", "H 'h' mm 'min' ss 's'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::TimeFormatWithoutZone(QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.expected));
    }
}

// The formats come from Qt's own locale data, so this checks the removal on patterns not written
// for the test. The result is compared as formatted text, not as a pattern.
TEST(TimeFormatWithoutZone, gives_hours_minutes_and_seconds_in_real_locales) {
    const struct {
        const char* locale;
        const char* expected;  // 14:05:09 in that locale
    } cases[] = {
        {"C", "14:05:09"},
        {"de_DE", "14:05:09"},
        {"en_US", "2:05:09 PM"},
        {"zh_CN", "14:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString format =
            platform::TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
        EXPECT_EQ(locale.toString(QTime(14, 5, 9), format), QString::fromLatin1(c.expected));
    }
}

TEST(LocalLongTime, is_the_current_time_without_a_zone) {
    const QLocale locale = QLocale::system();
    const QString format = platform::TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    const QTime before = QTime::currentTime();
    const std::string text = platform::LocalLongTime();
    // The text is turned back from CP1252 and parsed with the same zone-free format; a leftover
    // zone or any other extra text would make the parsed time invalid.
    const QTime parsed = locale.toTime(platform::FromCp1252(text), format);
    ASSERT_TRUE(parsed.isValid()) << text;
    // Seconds resolution and a possible midnight between the two readings.
    const int gap = std::abs(before.secsTo(parsed));
    // If the first reading is 23:59:59 and the second 00:00:00, the gap is 86399 seconds and not
    // 1, so values near a whole day count as close too.
    EXPECT_TRUE(gap <= 2 || gap >= 86400 - 2) << text;
    const QByteArray zone =
        QTimeZone::systemTimeZone().abbreviation(QDateTime::currentDateTime()).toLatin1();
    // Some zones have no letters but an offset such as +03 for an abbreviation; these and an empty
    // one are left out of the search.
    if (!zone.isEmpty() && !zone.startsWith('+') && !zone.startsWith('-')) {
        EXPECT_EQ(text.find(zone.constData()), std::string::npos) << text;
    }
}

TEST(LocalShortDate, is_todays_date_in_the_short_format) {
    const QDate before = QDate::currentDate();
    const std::string text = platform::LocalShortDate();
    // The date is read on both sides of the call, so a midnight in between cannot fail the test:
    // the text has to match one of the two days.
    const QDate after = QDate::currentDate();
    const QString expectedBefore = QLocale::system().toString(before, QLocale::ShortFormat);
    const QString expectedAfter = QLocale::system().toString(after, QLocale::ShortFormat);
    const QString got = platform::FromCp1252(text);
    EXPECT_TRUE(got == expectedBefore || got == expectedAfter) << text;
    EXPECT_FALSE(text.empty());
}

}  // namespace
