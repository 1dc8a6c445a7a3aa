// Filling the persona's facts from the profile into answers.
#include "engine/placeholders.h"

#include "app/profilepersona.h"

#include <gtest/gtest.h>

#include "profiles/profilefile.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

// Shared by the tables of all three tests below, which hand their rows to Check.
struct Case {
    const char* name;
    const char* person;  // the lines of section Person; nullptr: no profile file at all
    const char* answer;
    const char* expected;
};

// Runs one row from file to answer: it writes the profile, reads it as a persona and fills the
// answer. Each call has its own folder, so no profile is left over from the row before.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "bot.ini";
    // Only nullptr leaves the file out; an empty text would still create one with the bare section
    // line.
    if (c.person)
        WriteBytes(path, std::string("[Person]\r\n") + c.person);
    const profiles::Profile profile(path);
    EXPECT_EQ(engine::FillPlaceholders(c.answer, app::ProfilePersona(profile)), c.expected);
}

// Each placeholder is replaced once, in a fixed order, and later ones also search the values
// already inserted. With Name=[AGE] the answer "[NAME]" first becomes "[AGE]" and then "20",
// whereas Hobbies=[NAME] stays as it is because the name's turn is over. For Name=[NAME]x the
// result is as if the value were put before the placeholder and the first "[NAME]" then removed:
// "Hi [NAME]x[NAME]!" becomes "Hi x[NAME]!".
TEST(FillPlaceholders, fills_the_first_occurrence_of_each_placeholder) {
    const Case cases[] = {
        {"empty answer", "Name=Mia\r\n", "", ""},
        {"no placeholder", "Name=Mia\r\n", "Hello there.", "Hello there."},
        {"name and location", "Name=Mia\r\nLocation=Bonn\r\n", "Hi, I am [NAME] from [LOCATION].",
         "Hi, I am Mia from Bonn."},
        {"only the first occurrence", "Age=20\r\n", "I am [AGE] and [AGE]", "I am 20 and [AGE]"},
        {"lower case is plain text", "Name=Mia\r\n", "[name] [ NAME ]", "[name] [ NAME ]"},
        {"values are inserted verbatim", "Location=K\xF6ln;  x\r\n", "[LOCATION]!", "K\xF6ln;  x!"},
        {"every placeholder with its value",
         "Name=n\r\nLocation=l\r\nSize=1,80\r\nEyeColor=e\r\nHairColor=h\r\nFigure=f\r\nAge=a\r\n"
         "Sex=0\r\nHobbies=ho\r\n",
         "[HOBBIES] [SEX] [AGE] [FIGURE] [HAIRCOLOR] [EYECOLOR] [SIZE] [LOCATION] [NAME]",
         "ho m\xE4nnlich a f h e 1,80 l n"},
        {"a value is searched by the placeholders after it", "Name=[AGE]\r\nAge=20\r\n", "[NAME]",
         "20"},
        {"a value is not searched by the placeholders before it", "Hobbies=[NAME]\r\nName=Mia\r\n",
         "[HOBBIES]", "[NAME]"},
        {"a value holding its own placeholder loses that copy", "Name=[NAME]x\r\n", "Hi [NAME]!",
         "Hi x[NAME]!"},
        {"an empty value removes the placeholder", "Name=\r\n", "I am [NAME].", "I am ."},
    };
    for (const auto& c : cases)
        Check(c);
}

TEST(FillPlaceholders, gives_the_defaults_when_the_profile_lacks_them) {
    // The bars keep the values apart, so a wrong or missing one shows up at its own place.
    const char* all =
        "[NAME]|[LOCATION]|[SIZE]|[EYECOLOR]|[HAIRCOLOR]|[FIGURE]|[AGE]|[SEX]|[HOBBIES]";
    const char* defaults = "Parlomat|Somewhere|1,70|blue|black|fat|18|weiblich|nothing";
    const Case cases[] = {
        {"no profile file", nullptr, all, defaults},
        {"no such keys", "Other=1\r\n", all, defaults},
    };
    for (const auto& c : cases)
        Check(c);
}

// The value is compared as text after blanks around it are trimmed, not as a number: "0" gives the
// male word, but "00" does not. Everything else, an empty or missing value included, gives
// "weiblich".
TEST(FillPlaceholders, calls_only_exactly_zero_male) {
    const Case cases[] = {
        {"zero", "Sex=0\r\n", "[SEX]", "m\xE4nnlich"},
        {"blanks around zero are not part of the value", "Sex= 0 \r\n", "[SEX]", "m\xE4nnlich"},
        {"one", "Sex=1\r\n", "[SEX]", "weiblich"},
        {"two", "Sex=2\r\n", "[SEX]", "weiblich"},
        {"a letter", "Sex=m\r\n", "[SEX]", "weiblich"},
        {"empty", "Sex=\r\n", "[SEX]", "weiblich"},
        {"two zeros", "Sex=00\r\n", "[SEX]", "weiblich"},
        {"missing", "Name=x\r\n", "[SEX]", "weiblich"},
    };
    for (const auto& c : cases)
        Check(c);
}

}  // namespace
