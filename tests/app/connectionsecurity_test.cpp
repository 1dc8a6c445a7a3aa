// TLS and the login as the operator meets them: the options dialog's TLS box and password
// field, the settings the robot takes into its client, and the password kept out of every
// place the operator or a log can read.
#include "app/connectionsecurity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/program.h"
#include "profiles/profilefile.h"
#include "profiles/secretfile.h"
#include "tests/app/windowtesting.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processevents.h"

namespace {

using profiles::Setting;
using testsupport::ProcessEventsUntil;
using testsupport::ReadBytes;

// Follows TLS settings, the login and the channel key from the options dialog and the profile's
// files into the client and onto the wire. The fixture builds a whole program on a temporary
// folder with the profile "bot"; tests write settings and the private file first and then press
// the program's own buttons. Those that go online talk to a loopback server in plain text, line by
// line, while the program's events are processed in the same thread. The private file must hold
// the secrets, and its mode decides whether they are used.
constexpr const char* kPassword = "s3cret-pass";
// base64 of "robotacc\0robotacc\0s3cret-pass", worked out apart from the code under test.
constexpr const char* kEncoded = "cm9ib3RhY2MAcm9ib3RhY2MAczNjcmV0LXBhc3M=";

class ConnectionSecurityTest : public testing::Test {
  protected:
    // Runs before each test, so every test starts with a folder and a program of its own. The
    // profile is selected by setting its name directly, without loading it through the window, and
    // the buttons are enabled by hand for the same reason.
    void SetUp() override {
        folder.WriteKnowledgeFiles();
        program = std::make_unique<app::Program>();
        std::filesystem::create_directories(folder / "PROFILES");
        program->State.CurrentProfile = "bot";
        program->MainForm.EnableOnlineAndOptions(true);
    }
    // Goes straight to the file through a Profile of its own. The program reads the file at each
    // use, so a running program meets the new value without being told.
    void Write(Setting setting, const std::string& value) {
        profiles::Profile(folder.Path(), "bot").Write(setting, value);
    }
    // The mode is set after writing, so it replaces the one WriteSecret chose, and chmod is not
    // narrowed by the process's umask.
    void WriteSecretWithMode(const std::string& password, mode_t mode) {
        profiles::WriteSecret(folder.Path(), "bot", password);
        ::chmod(profiles::SecretPath(folder.Path(), "bot").c_str(), mode);
    }
    app::TMainForm& Main() { return program->MainForm; }
    profiles::TOptionsForm& Options() { return program->OptionsForm; }
    // Gives null when the dialog has no widget of that name and type, so renaming one in the
    // dialog shows up here at run time and not when compiling.
    QLineEdit* Edit(const char* name) { return Options().findChild<QLineEdit*>(name); }
    QCheckBox* Check(const char* name) { return Options().findChild<QCheckBox*>(name); }
    std::string Memo() { return windowtesting::MemoText(Main().StatusMemo()).toStdString(); }

    windowtesting::WorkFolder folder;
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    std::unique_ptr<app::Program> program;
};

// Calls ApplyConnectionSecurity directly, without a window or a connection, and reads the result
// from the client's fields.
TEST_F(ConnectionSecurityTest, the_client_takes_tls_and_login_from_the_profile) {
    const std::string secretPath = profiles::SecretPath(folder.Path(), "bot");
    struct Case {
        const char* name;
        const char* tls;
        const char* verify;  // nullptr: not in the profile
        const char* account;
        // 0600 lets only the owner read and write the file; 0644 lets group and others read it as
        // well, which is what makes it refused.
        mode_t secretMode;
        bool verifies;
        std::string usedAccount;
        std::string usedPassword;
        std::vector<std::string> notes;
    };
    // The order matters: all rows write into the same profile, and nothing removes a key again.
    // The row without TLSVerify must stay first, or it would find the value of an earlier row
    // instead of the default.
    const Case cases[] = {
        {"the defaults: plain text, no login", "FALSE", nullptr, "", 0600, true, "", "", {}},
        {"TLS with the check and a login",
         "TRUE",
         "TRUE",
         "robotacc",
         0600,
         true,
         "robotacc",
         kPassword,
         {}},
        {"only the exact FALSE turns the check off",
         "TRUE",
         "FALSE",
         "robotacc",
         0600,
         false,
         "robotacc",
         kPassword,
         {}},
        {"a mistyped switch keeps the check",
         "TRUE",
         "false",
         "robotacc",
         0600,
         true,
         "robotacc",
         kPassword,
         {}},
        {"a password file others can read is refused, and no login is tried",
         "TRUE",
         "TRUE",
         "robotacc",
         0644,
         true,
         "",
         "",
         {"The password file " + secretPath +
          " can be read by other users, so it is not used. Make it private with: chmod 600 " +
          secretPath}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Setting::TLS, c.tls);
        if (c.verify != nullptr)
            Write(Setting::TLSVerify, c.verify);
        Write(Setting::TLSCAFile, "/etc/test-ca.pem");
        Write(Setting::SaslAccount, c.account);
        // Written for every row, also the one without an account: there the client's password must
        // stay empty although a usable file exists.
        WriteSecretWithMode(kPassword, c.secretMode);
        // A new client for each row, so no value can remain from the row before.
        irc::TIdIRC client;
        std::vector<std::string> notes;
        app::ApplyConnectionSecurity(profiles::Profile(folder.Path(), "bot"), folder.Path(), "bot",
                                     client,
                                     [&](const std::string& note) { notes.push_back(note); });
        EXPECT_EQ(client.Tls.enabled, std::string(c.tls) == "TRUE");
        // The check is on unless the value is exactly "FALSE", the reverse of the usual rule for
        // switches: "false" would read as off for others, but here a typing mistake must not drop
        // the check.
        EXPECT_EQ(client.Tls.verify, c.verifies);
        EXPECT_EQ(client.Tls.caFile, "/etc/test-ca.pem");
        // A refused file clears the account along with the password, so the client has no half
        // login to try.
        EXPECT_EQ(client.SaslAccount, c.usedAccount);
        EXPECT_EQ(client.SaslPassword, c.usedPassword);
        // Compares the whole list, so the accepted rows must not produce any note.
        EXPECT_EQ(notes, c.notes);
    }
}

// A question is due only when the box goes from unticked to ticked while the port is 6667; a yes
// then puts 6697 into the port field.
TEST_F(ConnectionSecurityTest, ticking_tls_on_the_plain_port_offers_the_tls_port) {
    struct Case {
        const char* name;
        const char* port;
        bool wasTicked;
        bool answer;
        int questions;
        const char* portAfter;
    };
    const Case cases[] = {
        {"yes on 6667", "6667", false, true, 1, "6697"},
        {"no on 6667", "6667", false, false, 1, "6667"},
        {"another port is the operator's choice", "7000", false, true, 0, "7000"},
        {"unticking asks nothing", "6667", true, true, 0, "6667"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings have to be in the file before the dialog is shown, since it fills its
        // fields from there.
        Write(Setting::Port, c.port);
        Write(Setting::TLS, c.wasTicked ? "TRUE" : "FALSE");
        dialogBoxes.shown.clear();
        // An answer is laid ready also for rows that expect no question. It is yes there, so a
        // question asked by mistake would be counted and could change the port too.
        dialogBoxes.answers = {c.answer};
        Options().show();
        EXPECT_TRUE(dialogBoxes.shown.empty()) << "filling the dialog asks nothing";
        // A click toggles the box, so wasTicked decides whether this ticks or unticks it.
        Check("TLSCheckBox")->click();
        EXPECT_EQ(static_cast<int>(dialogBoxes.shown.size()), c.questions);
        // Guards the index: without a question the list is empty, and the count above has already
        // judged that.
        if (!dialogBoxes.shown.empty()) {
            EXPECT_EQ(dialogBoxes.shown[0].kind, platform::BoxKind::Question);
            EXPECT_NE(dialogBoxes.shown[0].text.find("6697"), std::string::npos);
        }
        EXPECT_EQ(Edit("PortEdit")->text().toStdString(), c.portAfter);
        // Closes the dialog without applying it, so the next row shows and fills it anew.
        Options().CancelButton()->click();
    }
}

// Works through the dialog's own fields and Apply button and then reads the files from disk, so
// what counts is what was written and not what the dialog believes.
TEST_F(ConnectionSecurityTest, the_password_field_is_masked_and_writes_only_the_private_file) {
    Options().show();
    QLineEdit* password = Edit("SaslPasswordEdit");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    Edit("SaslAccountEdit")->setText("robotacc");
    password->setText(kPassword);
    Options().ApplyButton()->click();
    // No error box means that applying went through; the files are compared only after that.
    EXPECT_TRUE(boxes.texts.empty());

    const std::string secretPath = profiles::SecretPath(folder.Path(), "bot");
    EXPECT_EQ(ReadBytes(secretPath), std::string(kPassword) + "\n");
    // The word struct is needed because a function of the same name hides the type.
    struct stat status {};
    ASSERT_EQ(::stat(secretPath.c_str(), &status), 0);
    // The mask removes the bits for the type of file and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string profile = ReadBytes(folder / "PROFILES/bot.ini");
    // Finding the account shows that the profile was really written; without this, the missing
    // password on the next line would prove nothing.
    EXPECT_NE(profile.find("SaslAccount=robotacc"), std::string::npos);
    EXPECT_EQ(profile.find(kPassword), std::string::npos);

    // Shown again, the field does not give the password back; applied empty, it keeps it.
    Options().show();
    EXPECT_EQ(Edit("SaslPasswordEdit")->text(), QString());
    Options().ApplyButton()->click();
    EXPECT_EQ(ReadBytes(secretPath), std::string(kPassword) + "\n");
}

// The private file holds the password in its first line and the channel's key in its second. Each
// field replaces only its own line, and an empty field leaves its line as it is.
TEST_F(ConnectionSecurityTest,
       the_key_field_is_masked_and_fills_the_second_line_of_the_private_file) {
    const std::string secretPath = profiles::SecretPath(folder.Path(), "bot");
    WriteSecretWithMode(kPassword, 0600);  // a file of one line, from before the key
    Options().show();
    QLineEdit* key = Edit("CommandChannelKeyEdit");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    key->setText("sesame");
    Options().ApplyButton()->click();
    EXPECT_TRUE(boxes.texts.empty());
    // The password field was left empty, so the first line survives and the key is added behind
    // it.
    EXPECT_EQ(ReadBytes(secretPath), std::string(kPassword) + "\nsesame\n");
    struct stat status {};
    ASSERT_EQ(::stat(secretPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(folder / "PROFILES/bot.ini").find("sesame"), std::string::npos);

    // Shown again, neither field gives its secret back; a new password keeps the key.
    Options().show();
    EXPECT_EQ(Edit("CommandChannelKeyEdit")->text(), QString());
    Edit("SaslPasswordEdit")->setText("other-pass");
    Options().ApplyButton()->click();
    // The reverse of the first round: now the key field is empty, and its line has to survive the
    // new password.
    EXPECT_EQ(ReadBytes(secretPath), "other-pass\nsesame\n");
}

// Goes online once per row and looks at the JOIN that reaches the server, so the key is followed
// from the file to the wire.
TEST_F(ConnectionSecurityTest, the_key_from_the_secret_file_goes_with_the_command_channels_join) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        const char* join;
    };
    const Case cases[] = {
        {"no secret file", nullptr, "JOIN #robots"},
        {"an old one-line file", "pw\n", "JOIN #robots"},
        {"a key in the second line", "pw\nsesame\n", "JOIN #robots sesame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own server and so its own port, which is why the port is written again
        // every time. Lines from an earlier row cannot be counted.
        testsupport::LoopbackServer server;
        Write(Setting::NickName, "bot7");
        Write(Setting::Server, "127.0.0.1");
        Write(Setting::Port, std::to_string(server.Port()));
        Write(Setting::CommandChannel, "#robots");
        const std::string secretPath = profiles::SecretPath(folder.Path(), "bot");
        // Clears away the file of the row before; remove returns false without throwing when there
        // is none.
        std::filesystem::remove(secretPath);
        // The mode is set right after writing, because a file that others can read would be
        // refused and the key would never be used.
        if (c.bytes != nullptr) {
            testsupport::WriteBytes(secretPath, c.bytes);
            ::chmod(secretPath.c_str(), 0600);
        }
        Main().OnlineButton()->click();
        // The greeting is sent only after the client's first two lines have arrived, as a real
        // server answers a registration and does not anticipate it.
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
        server.SendLine(":irc.test 376 bot7 :End of MOTD");
        // Looks for one millisecond only and then returns to ProcessEventsUntil. The program runs
        // in this same thread, so a long wait here would keep it from sending the very line that
        // is awaited.
        const auto joined = [&] {
            return server
                .WaitForLine([](const std::string& l) { return l.rfind("JOIN ", 0) == 0; },
                             std::chrono::milliseconds(1))
                .has_value();
        };
        ASSERT_TRUE(ProcessEventsUntil(joined));
        const auto lines = server.Lines();
        // Compares complete lines and wants exactly one: without a key, "JOIN #robots" must not
        // carry a trailing blank, and no second JOIN may follow.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.join)), 1);
        Main().OfflineButton()->click();
    }
}

// Plays a complete SASL login over plain text with the debug log switched on, then searches every
// text that came of it. The password is looked for as typed and as the base64 form it travels in.
TEST_F(ConnectionSecurityTest, a_login_leaves_the_password_out_of_memo_debug_log_and_profile) {
    testsupport::LoopbackServer server;
    Write(Setting::NickName, "bot7");
    Write(Setting::Server, "127.0.0.1");
    Write(Setting::Port, std::to_string(server.Port()));
    Write(Setting::DebugMode, "TRUE");
    Write(Setting::SaslAccount, "robotacc");
    // Lets the login go ahead although the loopback connection has no TLS.
    Write(Setting::SaslWithoutTLS, "TRUE");
    WriteSecretWithMode(kPassword, 0600);

    Main().OnlineButton()->click();
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines()[0], "CAP LS 302");
    // Waits for one exact line from the client, processing events between short looks so that the
    // program can send it.
    const auto answered = [&](const std::string& line) {
        return ProcessEventsUntil([&] {
            return server
                .WaitForLine([&](const std::string& l) { return l == line; },
                             std::chrono::milliseconds(1))
                .has_value();
        });
    };
    // From here each server line is held back until the client has answered the one before: the
    // offer brings the request, the ACK the choice of PLAIN, and the "+" the credentials.
    server.SendLine(":irc.test CAP * LS :sasl");
    ASSERT_TRUE(answered("CAP REQ :sasl"));
    server.SendLine(":irc.test CAP * ACK :sasl");
    ASSERT_TRUE(answered("AUTHENTICATE PLAIN"));
    server.SendLine("AUTHENTICATE +");
    // Shows that the password was really sent; otherwise its absence from the texts below would
    // mean nothing.
    ASSERT_TRUE(answered(std::string("AUTHENTICATE ") + kEncoded));
    server.SendLine(":irc.test 900 bot7 bot7!u@h robotacc :You are now logged in as robotacc");
    server.SendLine(":irc.test 903 bot7 :SASL authentication successful");
    // Registration was held open during the login, and only CAP END lets the server go on to the
    // welcome.
    ASSERT_TRUE(answered("CAP END"));
    server.SendLine(":irc.test 001 robotacc :Welcome");
    // Waiting for this line in the memo makes sure that the login's messages have been handled
    // before the texts are collected.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return Memo().find("*** Logged in as robotacc") != std::string::npos; }));
    EXPECT_NE(Memo().find("*** Connected without TLS"), std::string::npos);

    // Taken while still online and after the login, so all three hold what the exchange left
    // behind.
    const std::string places[] = {Memo(), ReadBytes(folder / "Debug.log"),
                                  ReadBytes(folder / "PROFILES/bot.ini")};
    for (const std::string& text : places) {
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
        EXPECT_EQ(text.find(kEncoded), std::string::npos) << text;
    }
    EXPECT_NE(ReadBytes(folder / "Debug.log").find("You are now logged in"), std::string::npos)
        << "the debug log was written";
    Main().OfflineButton()->click();
}

// The refusal of the file must cost only the login: the robot still registers, and the operator
// reads the reason in the memo.
TEST_F(ConnectionSecurityTest, a_password_file_others_can_read_is_shown_and_the_robot_goes_on) {
    testsupport::LoopbackServer server;
    Write(Setting::NickName, "bot7");
    Write(Setting::Server, "127.0.0.1");
    Write(Setting::Port, std::to_string(server.Port()));
    Write(Setting::SaslAccount, "robotacc");
    Write(Setting::SaslWithoutTLS, "TRUE");
    // The mode is the one thing wrong here; account, password and the permission to log in without
    // TLS are all in place.
    WriteSecretWithMode(kPassword, 0644);

    Main().OnlineButton()->click();
    ASSERT_TRUE(server.WaitForLines(3));
    // NICK as the second line shows that registration goes on as usual.
    EXPECT_EQ(server.Lines()[1], "NICK bot7");
    // Only the part without the path is compared, as the path lies in a temporary folder.
    EXPECT_NE(Memo().find("can be read by other users, so it is not used. Make it private with: "
                          "chmod 600 "),
              std::string::npos)
        << Memo();
    // The note belongs in the memo: an error box would wait for somebody to close it.
    EXPECT_TRUE(boxes.texts.empty());
    Main().OfflineButton()->click();
}

}  // namespace
