// The terminal commands that set up a profile without a window: --set, --show, --password and
// the --configure wizard, driven through string streams as a pipe would drive them.
#include "app/profilecommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "profiles/profilefile.h"
#include "profiles/secretfile.h"
#include "tests/support/tempfolder.h"

namespace {

using profiles::Setting;

// Exit status and the two output streams of one command. The streams stay apart because the tests
// check both sides: a refusal must leave standard output empty, and a success is reported with its
// error text if the status is wrong.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Google Test builds a new fixture for each test, so every test starts with a temporary folder of
// its own. Within one test the calls share that folder: what Set saves, a later Show, Password or
// Read with the same name finds.
class ProfileCommandsTest : public ::testing::Test {
  protected:
    // Assignments go in as the operator would type them after --set, SECTION/KEY=VALUE. They are
    // handed over in one call, which matters for the tests where a good value stands before a
    // refused one.
    Outcome Set(const std::vector<std::string>& assignments, const std::string& name = "home") {
        std::ostringstream out, err;
        const int status = app::SetProfileValues(folder_.Path(), name, assignments, out, err);
        return {status, out.str(), err.str()};
    }
    Outcome Show(const std::string& name = "home") {
        std::ostringstream out, err;
        const int status = app::ShowProfile(folder_.Path(), name, out, err);
        return {status, out.str(), err.str()};
    }
    // The string is the whole of standard input, and its end is the end of the input. So "" means
    // that no line came at all, while "\n" means one empty line, and the command treats the two
    // differently.
    Outcome Password(const std::string& input, const std::string& name = "home") {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = app::ReadProfilePassword(folder_.Path(), name, in, out, err);
        return {status, out.str(), err.str()};
    }
    // The default name here is "srv", not "home" as in the other helpers, so a test that runs the
    // wizard must read its results back under "srv".
    Outcome Configure(const std::string& input, const std::string& name = "srv") {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = app::ConfigureProfile(folder_.Path(), name, in, out, err);
        return {status, out.str(), err.str()};
    }
    // A Profile object is made for every call, so a test never gets an answer from an object it
    // kept since before the command ran.
    std::string Read(const std::string& name, Setting setting) {
        return profiles::Profile(folder_.Path(), name).Read(setting);
    }
    // Takes the file name with its extension, such as "home.ini", where the other helpers take the
    // bare profile name.
    std::string File(const std::string& name) { return folder_ / ("PROFILES/" + name); }

    testsupport::TempFolder folder_;
};

TEST_F(ProfileCommandsTest, set_makes_a_new_profile_with_every_default_written_out) {
    // The second assignment spells section and key in small letters, and the value must still
    // arrive as Setting::Port: names are matched without regard to case. Values are not, as the
    // refusal of "true" for a switch shows further down.
    const Outcome outcome = Set({"IRC/Server=127.0.0.1", "irc/port=6697"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Created " + File("home.ini") + " with every default.\n");
    EXPECT_EQ(Read("home", Setting::Server), "127.0.0.1");
    EXPECT_EQ(Read("home", Setting::Port), "6697");
    // Every other key stands in the file with its default, for the operator to edit.
    const std::string text = testsupport::ReadBytes(File("home.ini"));
    // Going through the key table means that a setting added there is checked here without a
    // change to the test.
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        if (key.setting == Setting::Server || key.setting == Setting::Port) {
            continue;
        }
        SCOPED_TRACE(key.key);
        // The line ends on both sides make the match a whole line: a key that is only the tail of
        // a longer key, or a value with something after it, is not taken for a hit. They also pin
        // the file to CR LF line ends.
        EXPECT_NE(text.find(std::string("\r\n") + key.key + "=" + key.defaultValue + "\r\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(ProfileCommandsTest, show_prints_every_setting_in_the_dialogs_order_with_changed_values) {
    ASSERT_EQ(Set({"Person/Name=Ann Lee", "IRC/Encoding=Windows-1252"}).status, 0);
    // A second call on a profile that now exists. It must leave the name and the encoding from the
    // first call alone, since the expected text below holds all four changed values. The byte F6
    // is o with two dots in Windows-1252; shown as UTF-8 it becomes the two bytes C3 B6.
    ASSERT_EQ(Set({"Person/Location=K\xF6ln", "Misc/CharTime=0"}).status, 0);
    const Outcome outcome = Show();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string expected;
    // The expected text follows the order of the key table, and a key that was not set stands with
    // its default.
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        std::string value = key.defaultValue;
        if (key.setting == Setting::Name)
            value = "Ann Lee";
        if (key.setting == Setting::Encoding)
            value = "Windows-1252";
        if (key.setting == Setting::Location)
            value = "K\xC3\xB6ln";  // UTF-8 on the terminal
        if (key.setting == Setting::CharTime)
            value = "0";
        expected += std::string(key.section) + "/" + key.key + "=" + value + "\n";
        // The password has no entry in the key table, so its line is added by hand right after the
        // account. It is empty because no password was saved in this test; with one saved, four
        // stars stand there.
        if (key.setting == Setting::SaslAccount) {
            expected += "IRC/SaslPassword=\n";
        }
    }
    // The whole output is compared, so an extra line, another order or a refusal mark behind a
    // good value fails the test.
    EXPECT_EQ(outcome.out, expected);
}

TEST_F(ProfileCommandsTest, refused_values_and_unknown_keys_exit_2_and_write_nothing) {
    struct Case {
        const char* name;
        std::vector<std::string> assignments;
        std::string err;  // the first line
    };
    // The port is tried just outside both ends of its range, 0 and 65536 for 1 to 65535. The case
    // with two assignments shows that all of them are checked before anything is written:
    // IRC/Server=x is acceptable alone, but must not reach the file when IRC/SendBurst=1.5 beside
    // it is refused.
    const Case cases[] = {
        {"letters for the port",
         {"IRC/Port=abc"},
         "parlom4t: IRC/Port: 'abc' is refused; accepted: a whole number from 1 to 65535."},
        {"port 0",
         {"IRC/Port=0"},
         "parlom4t: IRC/Port: '0' is refused; accepted: a whole number from 1 to 65535."},
        {"port above 65535",
         {"IRC/Port=65536"},
         "parlom4t: IRC/Port: '65536' is refused; accepted: a whole number from 1 to 65535."},
        {"a switch in other words",
         {"IRC/TLS=yes"},
         "parlom4t: IRC/TLS: 'yes' is refused; accepted: TRUE or FALSE."},
        {"a switch in small letters",
         {"Debug/DebugMode=true"},
         "parlom4t: Debug/DebugMode: 'true' is refused; accepted: TRUE or FALSE."},
        {"an encoding the list does not offer",
         {"IRC/Encoding=latin1"},
         "parlom4t: IRC/Encoding: 'latin1' is refused; accepted: UTF-8 or Windows-1252."},
        {"a negative count",
         {"IRC/SendInterval=-1"},
         "parlom4t: IRC/SendInterval: '-1' is refused; accepted: a whole number of 0 or more."},
        {"an empty typing time",
         {"Misc/CharTime="},
         "parlom4t: Misc/CharTime: '' is refused; accepted: a whole number of 0 or more."},
        {"a sex beyond the radio buttons",
         {"Person/Sex=2"},
         "parlom4t: Person/Sex: '2' is refused; accepted: 0 or 1."},
        {"a good value before a refused one",
         {"IRC/Server=x", "IRC/SendBurst=1.5"},
         "parlom4t: IRC/SendBurst: '1.5' is refused; accepted: a whole number of 0 or more."},
        {"an unknown key",
         {"IRC/Bogus=1"},
         "parlom4t: There is no setting 'IRC/Bogus'; the settings are IRC/NickName, "
         "IRC/Server, "},
        {"an unknown section", {"Bogus/Port=1"}, "parlom4t: There is no setting 'Bogus/Port';"},
        {"no section", {"Port=1"}, "parlom4t: There is no setting 'Port';"},
        {"no value", {"IRC/Port"}, "parlom4t: --set takes SECTION/KEY=VALUE, not 'IRC/Port'."},
        {"the password",
         {"IRC/SaslPassword=hunter2"},
         "parlom4t: The SASL password is not set with --set: use --password, which reads it "
         "from standard input."},
    };
    // Once on a profile that does not exist (it must not be made) and once on one that does
    // (it must keep its bytes).
    for (const bool exists : {false, true}) {
        // The round without a profile has to come first, because this call creates home.ini and
        // the other round expects that there is no such file.
        if (exists) {
            ASSERT_EQ(Set({"IRC/NickName=kept"}).status, 0);
        }
        // Taken once before the cases, not before each one, so bytes changed by one refused call
        // would show up in the later cases as well.
        const std::string before = exists ? testsupport::ReadBytes(File("home.ini")) : "";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (exists ? ", existing profile" : ", new profile"));
            const Outcome outcome = Set(c.assignments);
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            // rfind with position 0 can match only at the very start, so this asks whether the
            // error begins with the expected text. That lets the unknown-key case stop after the
            // second setting name, without repeating the whole list of settings.
            EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << outcome.err;
            EXPECT_NE(outcome.err.find("\nNothing was written.\n"), std::string::npos);
            // Other refusals quote the value they refuse. The one for the password must not, or
            // the password would end up on the terminal or in a log of the error stream.
            EXPECT_EQ(outcome.err.find("hunter2"), std::string::npos);
            if (exists) {
                EXPECT_EQ(testsupport::ReadBytes(File("home.ini")), before);
            } else {
                EXPECT_FALSE(testsupport::FileExists(File("home.ini")));
            }
        }
    }
}

TEST_F(ProfileCommandsTest, refuses_a_profile_name_that_would_leave_the_profile_folder) {
    for (const char* name : {"../evil", "..", "a/b"}) {
        SCOPED_TRACE(name);
        // The assignment is a valid one, port 1 being the lowest accepted, so that only the
        // profile name can be the cause of the refusal.
        const Outcome outcome = Set({"IRC/Port=1"}, name);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, std::string("parlom4t: Cannot use the profile name '") + name +
                                   "': Invalid filename.\n");
        EXPECT_EQ(Configure("", name).status, 2);
    }
    // The temporary folder must still be empty: the name is turned down before anything is created
    // in it.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
}

TEST_F(ProfileCommandsTest, password_goes_to_a_file_only_its_owner_reads_and_show_masks_it) {
    // The password command refuses a name without a profile, so the profile has to be there first.
    // The account is set to check that its line stands directly above the masked password.
    ASSERT_EQ(Set({"IRC/SaslAccount=robotacc"}).status, 0);
    struct Case {
        const char* name;
        std::string input;
        std::string saved;
    };
    // The end of the first line is cut off, whether LF or CR LF, and the end of the input also
    // ends a line. A blank inside the password is kept, as in "s3cret pass".
    const Case cases[] = {
        {"a line", "hunter2\n", "hunter2"},
        {"a line from a terminal of another system", "s3cret pass\r\n", "s3cret pass"},
        {"no line end", "last", "last"},
        {"only the first line", "first\nsecond\n", "first"},
    };
    // The cases run one after the other on the same profile, so each one also replaces the
    // password of the case before. "last" after the longer "s3cret pass" shows that nothing of the
    // old text stays behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Password(c.input);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(profiles::ReadSecret(folder_.Path(), "home"), c.saved);
        struct stat info {};
        ASSERT_EQ(::stat(profiles::SecretPath(folder_.Path(), "home").c_str(), &info), 0);
        // The mask drops the file type, which st_mode carries in its higher bits. What is left
        // must be exactly 0600: read and write for the owner, nothing for the group and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const Outcome shown = Show();
        // The mask is four stars for every case, though the passwords have 7, 11, 4 and 5
        // characters, so the output does not give away the length.
        EXPECT_NE(shown.out.find("\nIRC/SaslAccount=robotacc\nIRC/SaslPassword=****\n"),
                  std::string::npos)
            << shown.out;
        // This searches the entire output, so a password added to the cases must not be a word
        // that --show prints anyway, such as a key or a default.
        EXPECT_EQ(shown.out.find(c.saved), std::string::npos);
    }
    // An empty line removes the password; no line at all is refused and changes nothing.
    EXPECT_EQ(Password("\n").status, 0);
    EXPECT_FALSE(testsupport::FileExists(profiles::SecretPath(folder_.Path(), "home")));
    // Saves a password again after the removal, so that the refused call that follows has
    // something it could damage.
    ASSERT_EQ(Password("again\n").status, 0);
    const Outcome nothing = Password("");
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.err, "parlom4t: No password on standard input; nothing was written.\n");
    EXPECT_EQ(profiles::ReadSecret(folder_.Path(), "home"), "again");
}

TEST_F(ProfileCommandsTest, show_and_password_need_an_existing_profile) {
    // Both commands must give this same text, with the full path of the file they looked for.
    const std::string missing =
        "parlom4t: Cannot load the profile 'ghost': there is no file " + File("ghost.ini") + ".\n";
    const Outcome shown = Show("ghost");
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(shown.err, missing);
    const Outcome password = Password("pw\n", "ghost");
    EXPECT_EQ(password.status, 2);
    EXPECT_EQ(password.err, missing);
    // The profile is looked for before the password is stored. Otherwise a secret would be left
    // behind for a profile that does not exist.
    EXPECT_FALSE(testsupport::FileExists(profiles::SecretPath(folder_.Path(), "ghost")));
}

TEST_F(ProfileCommandsTest, wizard_reads_its_answers_from_a_pipe_and_prints_the_start_command) {
    // Server, TLS, port (empty: the TLS port), nick, channel (kept), account, password,
    // persona's name.
    const Outcome outcome = Configure("irc.example.net\nyes\n\nbotty\n\nrobotacc\ns3cret\nAnn\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Read("srv", Setting::Server), "irc.example.net");
    EXPECT_EQ(Read("srv", Setting::TLS), "TRUE");
    // The port was answered with an empty line, which takes the value offered in the prompt. After
    // "yes" to TLS that is 6697.
    EXPECT_EQ(Read("srv", Setting::Port), "6697");
    EXPECT_EQ(Read("srv", Setting::NickName), "botty");
    EXPECT_EQ(Read("srv", Setting::CommandChannel), "#Parlo-M4T");
    EXPECT_EQ(Read("srv", Setting::SaslAccount), "robotacc");
    EXPECT_EQ(Read("srv", Setting::Name), "Ann");
    EXPECT_EQ(profiles::ReadSecret(folder_.Path(), "srv"), "s3cret");
    EXPECT_NE(outcome.out.find("IRC server [irc.libera.chat]: "), std::string::npos);
    EXPECT_NE(outcome.out.find("Port [6697]: "), std::string::npos);  // TLS offers its port
    // The answers come through a pipe, and the wizard must not repeat the password in what it
    // prints.
    EXPECT_EQ(outcome.out.find("s3cret"), std::string::npos);
    const std::string start = "  systemctl --user enable --now parlom4t@srv\n";
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw for a start beyond the end.
    ASSERT_GE(outcome.out.size(), start.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - start.size()), start);

    // Run again, the answers shown are the saved ones; empty answers keep them, the password
    // too.
    const Outcome again = Configure("\nno\n\n\n\n\n\n\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("IRC server [irc.example.net]: "), std::string::npos);
    EXPECT_NE(again.out.find("Nick [botty]: "), std::string::npos);
    EXPECT_EQ(Read("srv", Setting::TLS), "FALSE");
    // Switching TLS off does not move the port by itself: the saved 6697 is kept by the empty
    // answer.
    EXPECT_EQ(Read("srv", Setting::Port), "6697");
    EXPECT_EQ(Read("srv", Setting::Name), "Ann");
    EXPECT_EQ(profiles::ReadSecret(folder_.Path(), "srv"), "s3cret");
}

// A script's answers land on the questions they were written for whatever it answered before:
// the password question is asked without an account too, and input that ends early or an answer
// that is refused writes nothing.
TEST_F(ProfileCommandsTest, wizard_asks_every_question_in_one_order_and_refuses_short_input) {
    struct Case {
        const char* name;
        const char* input;
        int status;
        const char* err;      // the whole error stream
        const char* nick;     // written, when the status is 0
        const char* persona;  // written, when the status is 0
        const char* password;
    };
    // The wizard asks eight questions, so a complete input has eight lines, empty ones included.
    // The number in the error is what is missing from eight: "h", "no", an empty port, "botty",
    // "#c" and an empty account make six answers, which leaves 2 questions unanswered.
    const Case cases[] = {
        {"complete, with an account", "h\nno\n\nbotty\n#c\nacc\npw\nAnn\n", 0, "", "botty", "Ann",
         "pw"},
        {"complete, without an account: the password takes an empty line",
         "h\nno\n\nbotty\n#c\n\n\nAnn\n", 0, "", "botty", "Ann", ""},
        {"without an account, a line typed for the password is not taken",
         "h\nno\n\nbotty\n#c\n\nnot-a-password\nAnn\n", 0, "", "botty", "Ann", ""},
        {"short by one, with an account", "h\nno\n\nbotty\n#c\nacc\npw\n", 2,
         "parlom4t: configuration not finished: 1 question unanswered; nothing was written.\n", "",
         "", ""},
        {"short by one, without an account", "h\nno\n\nbotty\n#c\n\n\n", 2,
         "parlom4t: configuration not finished: 1 question unanswered; nothing was written.\n", "",
         "", ""},
        {"short by the password and the name", "h\nno\n\nbotty\n#c\n\n", 2,
         "parlom4t: configuration not finished: 2 questions unanswered; nothing was written.\n", "",
         "", ""},
        {"no input at all", "", 2,
         "parlom4t: configuration not finished: 8 questions unanswered; nothing was written.\n", "",
         "", ""},
        {"a refused port is not asked again from a pipe", "h\nno\nabc\nbotty\n#c\n\n\nAnn\n", 2,
         "parlom4t: IRC/Port: 'abc' is refused; accepted: a whole number from 1 to 65535.\n"
         "Nothing was written.\n",
         "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the index; with a copy it would have no meaning. Each case gets its own profile, p0, p1
        // and so on, because answers saved by one case would be the values offered to the next.
        const std::string name = "p" + std::to_string(&c - cases);
        const Outcome outcome = Configure(c.input, name);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        if (c.status != 0) {
            // Neither file may exist after a failure, even where nearly all the answers were good:
            // the wizard writes only once it has them all.
            EXPECT_FALSE(testsupport::FileExists(File(name + ".ini")));
            EXPECT_FALSE(testsupport::FileExists(profiles::SecretPath(folder_.Path(), name)));
            continue;
        }
        EXPECT_EQ(Read(name, Setting::Server), "h");
        EXPECT_EQ(Read(name, Setting::NickName), c.nick);
        EXPECT_EQ(Read(name, Setting::CommandChannel), "#c");
        EXPECT_EQ(Read(name, Setting::Name), c.persona);
        EXPECT_EQ(profiles::ReadSecret(folder_.Path(), name), c.password);
        // The prompt must appear in the cases without an account too. Were it left out there, the
        // persona's name would be read from the line meant for the password.
        EXPECT_NE(outcome.out.find("SASL password ("), std::string::npos);
    }
}

TEST_F(ProfileCommandsTest, show_marks_a_stored_value_that_would_be_refused) {
    ASSERT_EQ(Set({"IRC/Server=irc.example.net"}).status, 0);
    // Writes straight through the profile, which takes values that --set would refuse. This is how
    // a file edited by hand comes to hold them.
    profiles::Profile(folder_.Path(), "home").Write(Setting::Port, "abc");
    profiles::Profile(folder_.Path(), "home").Write(Setting::TLS, "yes");
    const Outcome shown = Show();
    // A bad stored value is not an error of the command: it is shown with a mark, and the status
    // stays 0.
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\nIRC/Port=abc    # refused: accepted: a whole number from 1 to "
                             "65535\n"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("\nIRC/TLS=yes    # refused: accepted: TRUE or FALSE\n"),
              std::string::npos);
    EXPECT_NE(shown.out.find("\nIRC/Server=irc.example.net\n"), std::string::npos);
    // Two marks, one for the port and one for TLS, and the sign in front of the command channel's
    // default name. A mark on any other setting would raise the count above three.
    EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '#'), 2 + 1);  // + the channel's
}

}  // namespace
