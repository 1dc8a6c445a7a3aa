// The sending pace read from the profile: stored values, the default for a bad one, and one memo
// note per bad value however many lines are sent.
#include "app/sendpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/profilefile.h"
#include "tests/support/settingsmap.h"

namespace {

using profiles::Setting;

// Each test gets a fresh fixture, so the store, the reader and the collected notes start empty. A
// test stores text values, reads them through the one SendPaceSetting, and checks both the pace
// returned and the notes passed to the callback. The notes pile up from read to read, which is how
// repeats are counted.
class SendPaceTest : public testing::Test {
  protected:
    void Store(Setting setting, const std::string& value) { settings.Set(setting, value); }
    irc::SendPace Read() {
        return setting.Read(settings, [this](const std::string& note) { notes.push_back(note); });
    }

    testsupport::SettingsMap settings;
    app::SendPaceSetting setting;
    std::vector<std::string> notes;
};

TEST_F(SendPaceTest, stored_values_are_used_and_bad_ones_give_way_to_the_default_with_a_note) {
    struct Case {
        const char* name;
        const char* burst;     // nullptr: not stored
        const char* interval;  // nullptr: not stored
        std::int32_t expectedBurst;
        std::int32_t expectedInterval;
        std::vector<std::string> notes;
    };
    // Burst and interval are judged separately: "many" with "500" gives 5 and 500. The value
    // 4294968296 is 2^32 + 1000, so cutting it to 32 bits would also give 1000; only the expected
    // note tells a rejection from that.
    const Case cases[] = {
        {"nothing stored gives the defaults", nullptr, nullptr, 5, 1000, {}},
        {"stored counts", "3", "250", 3, 250, {}},
        {"zero turns pacing off", "0", "0", 0, 0, {}},
        {"letters",
         "many",
         "500",
         5,
         500,
         {"IRC/SendBurst: 'many' is not a whole number of 0 or more; 5 is used"}},
        {"a negative interval",
         "2",
         "-100",
         2,
         1000,
         {"IRC/SendInterval: '-100' is not a whole number of 0 or more; 1000 is used"}},
        {"an empty value",
         "",
         "",
         5,
         1000,
         {"IRC/SendBurst: '' is not a whole number of 0 or more; 5 is used",
          "IRC/SendInterval: '' is not a whole number of 0 or more; 1000 is used"}},
        {"beyond 32 bits",
         "1",
         "4294968296",
         1,
         1000,
         {"IRC/SendInterval: '4294968296' is not a whole number of 0 or more; 1000 is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture, so the values, the reader's memory of what it noted and
        // the notes are reset together.
        settings.Clear();
        setting = app::SendPaceSetting();
        notes.clear();
        // A missing value takes the default silently, while a stored empty string is a bad value
        // and is noted.
        if (c.burst != nullptr)
            Store(Setting::SendBurst, c.burst);
        if (c.interval != nullptr)
            Store(Setting::SendInterval, c.interval);
        const irc::SendPace pace = Read();
        EXPECT_EQ(pace.burst, c.expectedBurst);
        EXPECT_EQ(pace.intervalMs, c.expectedInterval);
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(SendPaceTest, a_bad_value_is_noted_once_however_often_it_is_read) {
    Store(Setting::SendInterval, "fast");
    for (int line = 0; line < 10; ++line)
        EXPECT_EQ(Read().intervalMs, 1000);
    EXPECT_EQ(notes.size(), 1u);

    // Another bad value is news; a good one in between makes the old one news again.
    Store(Setting::SendInterval, "faster");
    Read();
    Store(Setting::SendInterval, "400");
    // This read is needed as well as the store: the reader learns of the good value only by
    // reading it.
    EXPECT_EQ(Read().intervalMs, 400);
    Store(Setting::SendInterval, "faster");
    // The first read notes 'faster' again, the second stays silent, so three notes stand in all.
    Read();
    Read();
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "IRC/SendInterval: 'fast' is not a whole number of 0 or more; 1000 is used",
                  "IRC/SendInterval: 'faster' is not a whole number of 0 or more; 1000 is used",
                  "IRC/SendInterval: 'faster' is not a whole number of 0 or more; 1000 is used"}));
}

}  // namespace
