// The options dialog driven through its controls: what it shows for a profile and what "Apply"
// and "Cancel" leave in the file.
#include "profiles/optionsform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <map>
#include <memory>
#include <set>

#include "app/program.h"
#include "tests/app/windowtesting.h"
#include "tests/support/tempfolder.h"

namespace {

using profiles::Setting;
using testsupport::ReadBytes;

// What an empty profile shows and what "Apply" then writes, in the order of the file.
const char* const kDefaultsWritten =
    "[IRC]\r\n"
    "NickName=Parlomat\r\n"
    "Server=irc.libera.chat\r\n"
    "Port=6667\r\n"
    "RealName=Parlo-M4T 0.41, a chat robot\r\n"
    "Ident=ParloM4T\r\n"
    "CommandChannel=#Parlo-M4T\r\n"
    "AutoReconnect=TRUE\r\n"
    "Encoding=UTF-8\r\n"
    "SendBurst=5\r\n"
    "SendInterval=1000\r\n"
    "TLS=FALSE\r\n"
    "TLSVerify=TRUE\r\n"
    "TLSCAFile=\r\n"
    "SaslAccount=\r\n"
    "SaslWithoutTLS=FALSE\r\n"
    "CommandMasks=\r\n"
    "BotMode=TRUE\r\n"
    "SaslMechanism=PLAIN\r\n"
    "ClientCertificate=\r\n"
    "SaslRequired=FALSE\r\n"
    "[Person]\r\n"
    "Name=Parlomat\r\n"
    "Location=Somewhere\r\n"
    "Size=1,70\r\n"
    "EyeColor=blue\r\n"
    "HairColor=black\r\n"
    "Figure=fat\r\n"
    "Age=18\r\n"
    "Sex=1\r\n"
    "Hobbies=nothing\r\n"
    "[Misc]\r\n"
    "CharTime=300\r\n"
    "SpecificPatternsWin=TRUE\r\n"
    "RepairTypos=TRUE\r\n"
    "Dictionaries=en_US,de_DE\r\n"
    "[Debug]\r\n"
    "DebugMode=FALSE\r\n"
    "SaveUnknownReply=TRUE\r\n"
    "ShowRawLines=FALSE\r\nDebugLogKiB=10240\r\n"
    "[Command]\r\n"
    "PasteQuerys=FALSE\r\n"
    "[Protection]\r\n"
    "FloodMessages=5\r\n"
    "FloodSeconds=10\r\n"
    "IgnoreSeconds=60\r\n"
    "AnswerRobots=FALSE\r\n";

// Fixture that gives each test its own work folder, program and collected error boxes. A test
// writes the bytes of the profile, shows the dialog, which fills its controls from that file,
// changes controls by object name and clicks a button, then compares the file, the box texts and
// whether the dialog is still open.
class OptionsFormTest : public testing::Test {
  protected:
    // The current profile must be set before the dialog is shown, because it decides which file is
    // read and written. The PROFILES folder is created here since Apply cannot write without it;
    // bot.ini itself is left to the tests.
    void SetUp() override {
        folder.WriteKnowledgeFiles();
        program = std::make_unique<app::Program>();
        std::filesystem::create_directories(folder / "PROFILES");
        program->State.CurrentProfile = "bot";
    }
    // The same dialog object serves the whole test, so its controls keep their contents from one
    // showing to the next unless a refill replaces them.
    profiles::TOptionsForm& Dialog() { return program->OptionsForm; }
    // This path matches the profile name set in SetUp and does not follow a later change of
    // CurrentProfile.
    std::string File() { return folder / "PROFILES/bot.ini"; }
    // The bytes replace the whole former content; tests that write several profiles in a loop
    // depend on that.
    void WriteFile(const std::string& bytes) { folder.WriteFile("PROFILES/bot.ini", bytes); }
    // The lookup goes by object name and type through all descendants and gives nullptr when
    // nothing matches. Renaming a control in the dialog therefore breaks these tests at run time,
    // not when compiling.
    QLineEdit* Edit(const char* name) { return Dialog().findChild<QLineEdit*>(name); }
    QCheckBox* Check(const char* name) { return Dialog().findChild<QCheckBox*>(name); }
    QComboBox* Choice(const char* name) { return Dialog().findChild<QComboBox*>(name); }
    // The index is 0 for male, 1 for female and -1 when neither button is checked.
    profiles::TRadioGroup* Sex() {
        return Dialog().findChild<profiles::TRadioGroup*>("SexRadioGroup");
    }

    // Members are destroyed in reverse order, so the program with its dialog goes first, while the
    // folder and the box collector still exist. Keep the program declared last.
    windowtesting::WorkFolder folder;
    // Tests compare the whole list of texts, so a second, unexpected box fails them just as a
    // missing one does.
    windowtesting::ErrorBoxes boxes;
    // Held by pointer so that it can be built in SetUp, after the knowledge files are in place,
    // rather than together with the fixture.
    std::unique_ptr<app::Program> program;
};

// A file of zero bytes has no section at all, so what the controls show can only be defaults. They
// must agree with kDefaultsWritten, which the next test expects in the file.
TEST_F(OptionsFormTest, an_empty_profile_shows_every_default) {
    WriteFile("");
    Dialog().show();
    struct Case {
        const char* control;
        const char* text;
    };
    // The edits for the sending pace and the size of Debug.log are not in this table; their
    // defaults are covered by the bytes that Apply writes.
    const Case edits[] = {
        {"NickEdit", "Parlomat"},    {"ServerEdit", "irc.libera.chat"},
        {"PortEdit", "6667"},        {"RealNameEdit", "Parlo-M4T 0.41, a chat robot"},
        {"IdentEdit", "ParloM4T"},   {"CommandChannelEdit", "#Parlo-M4T"},
        {"NameEdit", "Parlomat"},    {"LocationEdit", "Somewhere"},
        {"SizeEdit", "1,70"},        {"EyeColorEdit", "blue"},
        {"HairColorEdit", "black"},  {"FigureEdit", "fat"},
        {"AgeEdit", "18"},           {"HobbiesEdit", "nothing"},
        {"CharEdit", "300"},         {"CommandMasksEdit", ""},
        {"FloodMessagesEdit", "5"},  {"FloodSecondsEdit", "10"},
        {"IgnoreSecondsEdit", "60"},
    };
    for (const Case& c : edits) {
        SCOPED_TRACE(c.control);
        // A misspelt name gives nullptr, which the next line would dereference; ASSERT ends the
        // test before that.
        ASSERT_NE(Edit(c.control), nullptr);
        EXPECT_EQ(Edit(c.control)->text().toStdString(), c.text);
    }
    EXPECT_FALSE(Check("DebugModeCheckBox")->isChecked());
    EXPECT_TRUE(Check("SaveUnknownReplyCheckBox")->isChecked());
    EXPECT_FALSE(Check("PasteQuerysCheckBox")->isChecked());
    EXPECT_EQ(Sex()->ItemIndex(), 1);
    EXPECT_TRUE(Sex()->Button(1)->isChecked());
    EXPECT_EQ(Sex()->Button(1)->text(), QStringLiteral("female"));
    EXPECT_TRUE(boxes.texts.empty());
}

// The comparison is byte for byte, so it fixes the order of sections and keys, the CR LF line ends
// and the upper-case TRUE and FALSE. Settings with an empty default are written too, as in
// "TLSCAFile=". A new setting needs its line in kDefaultsWritten.
TEST_F(OptionsFormTest, apply_on_an_empty_profile_writes_the_six_sections_in_order) {
    WriteFile("");
    Dialog().show();
    // click() runs the connected handler before it returns, so the file can be read right after it
    // without an event loop.
    Dialog().ApplyButton()->click();
    EXPECT_EQ(ReadBytes(File()), kDefaultsWritten);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(boxes.texts.empty());
}

// The stored number is limited to the range -1 to 1: 5 becomes 1 and -3 becomes -1. Apply then
// writes the index that is shown, not the text that was stored, so "+0" comes back as "0".
TEST_F(OptionsFormTest, sex_is_clamped_to_the_choices_and_written_back_as_shown) {
    struct Case {
        const char* name;
        const char* stored;
        // -1 means that no button is checked.
        int shownIndex;
        const char* written;
    };
    const Case cases[] = {
        {"male", "0", 0, "0"},
        {"female", "1", 1, "1"},
        {"two, the last choice", "2", 1, "1"},
        {"beyond the last", "5", 1, "1"},
        {"below none", "-3", -1, "-1"},
        {"none", "-1", -1, "-1"},
        {"with a plus sign", "+0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("[Person]\r\nSex=") + c.stored + "\r\n");
        Dialog().show();
        EXPECT_EQ(Sex()->ItemIndex(), c.shownIndex);
        // For index -1 this comparison and the next are both false, so both buttons must be
        // unchecked.
        EXPECT_EQ(Sex()->Button(0)->isChecked(), c.shownIndex == 0);
        EXPECT_EQ(Sex()->Button(1)->isChecked(), c.shownIndex == 1);
        Dialog().ApplyButton()->click();
        // The profile object is built after the click, so the value comes from what Apply wrote
        // and not from the controls.
        EXPECT_EQ(profiles::Profile(folder.Path(), "bot").Read(Setting::Sex), c.written);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(OptionsFormTest, edited_values_are_written_unchanged_and_cancel_writes_nothing) {
    // The bytes are deliberately untidy: a comment, a lower-case section and key, blanks around
    // "=", quotes and "True". The reader still finds bot7 without its quotes, and any rewriting of
    // the file after Cancel would show in the comparison.
    const std::string stored =
        "; robot\r\n[irc]\r\nnickname = \"bot7\"\r\nPort=abc\r\n[Debug]\r\nDebugMode=True\r\n";
    WriteFile(stored);
    Dialog().show();
    EXPECT_EQ(Edit("NickEdit")->text(), QStringLiteral("bot7"));
    EXPECT_EQ(Edit("PortEdit")->text(), QStringLiteral("abc"));  // shown as stored
    EXPECT_FALSE(Check("DebugModeCheckBox")->isChecked());       // only "TRUE" is on
    // This edit and the next must be lost with Cancel; at the end of the test the nick is still
    // expected to be bot7.
    Edit("NickEdit")->setText(QStringLiteral("changed"));
    Check("PasteQuerysCheckBox")->setChecked(true);
    Dialog().CancelButton()->click();
    EXPECT_EQ(ReadBytes(File()), stored);
    EXPECT_FALSE(Dialog().isVisible());

    // Showing the dialog again reads the file anew, which is what discards the edits made before
    // Cancel.
    Dialog().show();
    EXPECT_EQ(Edit("NickEdit")->text(), QStringLiteral("bot7"));  // refilled from the file
    // The two trailing blanks are there to show that Apply writes the text as typed, and the
    // umlaut that it is stored as the single byte 0xF6 instead of two UTF-8 bytes.
    Edit("LocationEdit")->setText(QString::fromUtf8("K\u00f6ln  "));
    Check("DebugModeCheckBox")->setChecked(true);
    // The stored port is no port: Apply names it and writes nothing until it is corrected.
    Dialog().ApplyButton()->click();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               "The port (IRC/Port) must be a whole number from 1 to 65535, "
                               "not 'abc'."});
    EXPECT_EQ(ReadBytes(File()), stored);
    EXPECT_TRUE(Dialog().isVisible());
    // Only the port is corrected here. The location and the debug box were changed before the
    // refused Apply and must still be in the controls, since the second Apply is expected to write
    // them.
    Edit("PortEdit")->setText(QStringLiteral("6667"));
    Dialog().ApplyButton()->click();
    const profiles::Profile profile(folder.Path(), "bot");
    EXPECT_EQ(profile.Read(Setting::Location), "K\xF6ln");  // the reader trims the blanks
    // Reading through the profile cannot show the blanks, so the raw bytes are searched for them.
    EXPECT_NE(ReadBytes(File()).find("Location=K\xF6ln  \r\n"), std::string::npos);
    EXPECT_EQ(profile.Read(Setting::DebugMode), "TRUE");
    EXPECT_EQ(profile.Read(Setting::Port), "6667");
    EXPECT_EQ(profile.Read(Setting::NickName), "bot7");
}

TEST_F(OptionsFormTest, the_encoding_is_one_of_two_choices_and_written_as_shown) {
    // The pointer is fetched once, before the first showing, and stays valid because the dialog
    // lives as long as the program.
    QComboBox* encoding = Choice("EncodingComboBox");
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->count(), 2);
    EXPECT_EQ(encoding->itemText(0), QStringLiteral("UTF-8"));
    EXPECT_EQ(encoding->itemText(1), QStringLiteral("Windows-1252"));
    // If the box could be edited, a text outside the two choices could reach the file.
    EXPECT_FALSE(encoding->isEditable());
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no such line
        const char* shown;
    };
    // The stored text must match a choice exactly, case included. "windows-1252" therefore falls
    // back to "UTF-8", and Apply then replaces the stored spelling with the one shown.
    const Case cases[] = {
        {"missing: the default", nullptr, "UTF-8"},
        {"empty: the default", "", "UTF-8"},
        {"UTF-8", "UTF-8", "UTF-8"},
        {"Windows-1252", "Windows-1252", "Windows-1252"},
        {"another spelling is not offered: the default", "windows-1252", "UTF-8"},
        {"an unknown encoding: the default", "Latin-1", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With nullptr the file is written empty, which differs from the row with "", where the
        // key exists but has no value.
        WriteFile(c.stored ? std::string("[IRC]\r\nEncoding=") + c.stored + "\r\n" : "");
        Dialog().show();
        EXPECT_EQ(encoding->currentText().toStdString(), c.shown);
        Dialog().ApplyButton()->click();
        EXPECT_EQ(profiles::Profile(folder.Path(), "bot").Read(Setting::Encoding), c.shown);
    }
    // A choice made in the dialog reaches the file.
    Dialog().show();
    // The last row left "UTF-8" in the file, so "Windows-1252" can only get there through this
    // choice.
    encoding->setCurrentIndex(1);
    Dialog().ApplyButton()->click();
    EXPECT_NE(ReadBytes(File()).find("Encoding=Windows-1252\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.texts.empty());
}

// The controls are filled in a fixed order, and the failed conversion of Sex ends the filling. Age
// comes before Sex and takes the new value; the hobbies, the time per character and the check
// boxes looked at below come after it and keep the old ones.
TEST_F(OptionsFormTest, a_sex_that_is_no_number_stops_the_refill_there) {
    WriteFile("");
    // This first showing puts known defaults into the controls, so that what is left over after
    // the failed refill can be told from newly read values.
    Dialog().show();
    Dialog().CancelButton()->click();
    // Each value after Sex differs from its default, for instance CharTime 5 against 300, so a
    // refill that went on would be noticed.
    WriteFile(
        "[Person]\r\nAge=44\r\nSex=x\r\nHobbies=chess\r\n[Misc]\r\nCharTime=5\r\n"
        "[Debug]\r\nDebugMode=TRUE\r\nSaveUnknownReply=FALSE\r\n[Command]\r\nPasteQuerys=TRUE\r\n");
    Dialog().show();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"'x' is not a valid integer value."});
    // The failed refill is reported in a box but does not keep the dialog from opening.
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Edit("AgeEdit")->text(), QStringLiteral("44"));
    // Left as the last showing left them.
    EXPECT_EQ(Sex()->ItemIndex(), 1);
    EXPECT_EQ(Edit("HobbiesEdit")->text(), QStringLiteral("nothing"));
    EXPECT_EQ(Edit("CharEdit")->text(), QStringLiteral("300"));
    EXPECT_FALSE(Check("DebugModeCheckBox")->isChecked());
    EXPECT_TRUE(Check("SaveUnknownReplyCheckBox")->isChecked());
    EXPECT_FALSE(Check("PasteQuerysCheckBox")->isChecked());
}

TEST_F(OptionsFormTest, apply_without_the_profile_folder_reports_and_stays_open) {
    // The name has to change before the dialog is shown. No ghost.ini exists, so the controls pass
    // the checks of Apply with their defaults, and only the writing itself fails.
    program->State.CurrentProfile = "ghost";
    std::filesystem::remove_all(folder / "PROFILES");
    Dialog().show();
    Dialog().ApplyButton()->click();
    // The folder's path is joined directly to "PROFILES", so Path() must end with a separator.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Unable to write to " + folder.Path() +
                                                    "PROFILES/ghost.ini."});
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(OptionsFormTest,
       a_value_its_setting_does_not_take_is_refused_in_place_and_nothing_is_written) {
    struct Case {
        const char* name;
        const char* edit;
        const char* typed;
        const char* refusal;  // nullptr: accepted and written as typed
    };
    // Zero is accepted for the burst, the interval, the flood messages and the log size, while the
    // port must be from 1 to 65535, hence the rows with 0 and 65536. An empty text is refused and
    // not replaced by the default, and 99999999999 is refused and not cut down to the largest
    // 32-bit number.
    const Case cases[] = {
        {"letters for the burst", "SendBurstEdit", "abc",
         "The burst of the sending pace (IRC/SendBurst) must be a whole number of 0 or more, not "
         "'abc'."},
        {"an empty burst", "SendBurstEdit", "",
         "The burst of the sending pace (IRC/SendBurst) must be a whole number of 0 or more, not "
         "''."},
        {"a negative interval", "SendIntervalEdit", "-1",
         "The interval of the sending pace (IRC/SendInterval) must be a whole number of 0 or more, "
         "not '-1'."},
        {"a fraction for the interval", "SendIntervalEdit", "1.5",
         "The interval of the sending pace (IRC/SendInterval) must be a whole number of 0 or more, "
         "not '1.5'."},
        {"an interval beyond 32 bits", "SendIntervalEdit", "99999999999",
         "The interval of the sending pace (IRC/SendInterval) must be a whole number of 0 or more, "
         "not "
         "'99999999999'."},
        {"letters for the flood messages", "FloodMessagesEdit", "five",
         "The number of messages of a flood (Protection/FloodMessages) must be a whole number of 0 "
         "or more, not 'five'."},
        {"negative flood seconds", "FloodSecondsEdit", "-10",
         "The seconds of a flood (Protection/FloodSeconds) must be a whole number of 0 or more, "
         "not '-10'."},
        {"an empty ignoring time", "IgnoreSecondsEdit", "",
         "The seconds a flooder is ignored (Protection/IgnoreSeconds) must be a whole number of 0 "
         "or more, not ''."},
        {"letters for the port", "PortEdit", "abc",
         "The port (IRC/Port) must be a whole number from 1 to 65535, not 'abc'."},
        {"port 0", "PortEdit", "0",
         "The port (IRC/Port) must be a whole number from 1 to 65535, not '0'."},
        {"a port beyond 65535", "PortEdit", "65536",
         "The port (IRC/Port) must be a whole number from 1 to 65535, not '65536'."},
        {"a time per character in words", "CharEdit", "slow",
         "The time per character (Misc/CharTime) must be a whole number of 0 or more, not "
         "'slow'."},
        {"a debug log size in words", "DebugLogKiBEdit", "big",
         "The size of Debug.log (Debug/DebugLogKiB) must be a whole number of 0 or more, not "
         "'big'."},
        {"the TLS port", "PortEdit", "6697", nullptr},
        {"no limit on Debug.log", "DebugLogKiBEdit", "0", nullptr},
        {"flood messages 0, nobody ignored", "FloodMessagesEdit", "0", nullptr},
        {"a longer ignoring time", "IgnoreSecondsEdit", "3600", nullptr},
        {"a burst of 0", "SendBurstEdit", "0", nullptr},
        {"an interval of 0, no pacing", "SendIntervalEdit", "0", nullptr},
        {"a shorter interval", "SendIntervalEdit", "250", nullptr},
    };
    // The settings missing here get valid defaults, so the one typed value is the only possible
    // cause of a refusal.
    const std::string stored = "[IRC]\r\nNickName=bot7\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(stored);
        // The refusal of the previous row would otherwise still be in the list and fail the
        // comparison of the whole list.
        boxes.texts.clear();
        Dialog().show();
        // A second, valid change goes along with each typed value. If a refused Apply wrote
        // settings one by one, this nick would turn up in the file.
        Edit("NickEdit")->setText(QStringLiteral("changed"));
        Edit(c.edit)->setText(QString::fromLatin1(c.typed));
        Dialog().ApplyButton()->click();
        if (c.refusal != nullptr) {
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(Dialog().isVisible());
            EXPECT_EQ(ReadBytes(File()), stored);
            // The refused Apply left the dialog open. show() does nothing on a visible dialog, so
            // without closing it the next row would not be filled from its own file.
            Dialog().CancelButton()->click();
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_FALSE(Dialog().isVisible());
            const profiles::Profile profile(folder.Path(), "bot");
            EXPECT_EQ(profile.Read(Setting::NickName), "changed");
            // Only rows without a refusal get here. An accepted row for an edit that is not in
            // this map, such as CharEdit, needs an entry first, because at() throws for an unknown
            // name.
            const std::map<std::string, Setting> settingOf = {
                {"SendBurstEdit", Setting::SendBurst},
                {"SendIntervalEdit", Setting::SendInterval},
                {"FloodMessagesEdit", Setting::FloodMessages},
                {"FloodSecondsEdit", Setting::FloodSeconds},
                {"IgnoreSecondsEdit", Setting::IgnoreSeconds},
                {"PortEdit", Setting::Port},
                {"DebugLogKiBEdit", Setting::DebugLogKiB},
            };
            const Setting setting = settingOf.at(c.edit);
            EXPECT_EQ(profile.Read(setting), c.typed);
        }
    }
}

// The test walks all keys of kSettingKeys and asks the dialog for the control of each. The dialog
// need not be shown, as its controls exist once the program is built.
TEST_F(OptionsFormTest, every_setting_has_exactly_one_control) {
    std::set<const void*> seen;
    for (const profiles::SettingKey& key : profiles::kSettingKeys) {
        SCOPED_TRACE(key.key);
        const auto& control = Dialog().ControlOf(key.setting);
        // The control is a variant of pointers to different widget types. The stated return type
        // makes each alternative give the same type, as std::visit requires, and lets the
        // addresses share one set.
        const void* widget = std::visit([](auto* w) -> const void* { return w; }, control);
        ASSERT_NE(widget, nullptr);
        // insert() reports false for an address that is already there, which means that two
        // settings share a control.
        EXPECT_TRUE(seen.insert(widget).second);
    }
}

// The dialog has a fixed size; a size below what its groups need squeezes the smaller ones (the
// two radio buttons of "Sex" went first) until they can no longer be read.
TEST_F(OptionsFormTest, every_group_and_control_gets_at_least_the_height_it_needs) {
    WriteFile("");
    Dialog().show();
    // Pending layout work has to run before the heights are read.
    QCoreApplication::processEvents();
    // The count guards against a loop that skips everything and so passes without having looked at
    // a single control.
    int looked = 0;
    for (QWidget* widget : Dialog().findChildren<QWidget*>()) {
        // Unnamed widgets are left out, so a new control is checked here only if it has an object
        // name.
        if (!widget->isVisible() || widget->objectName().isEmpty())
            continue;
        SCOPED_TRACE(widget->objectName().toStdString());
        // A widget that gives no minimum hint reports a height of -1 and so passes without any
        // demand.
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height());
        ++looked;
    }
    EXPECT_GT(looked, 30);  // the groups, their edits, boxes and buttons
    Dialog().reject();
}

// A screen lower than the groups (any laptop at 200 % scaling) must not push Cancel and Apply off
// its bottom edge: the groups scroll, the buttons stay in sight, and every group can be reached.
TEST_F(OptionsFormTest, on_a_low_screen_the_groups_scroll_and_the_buttons_stay_on_it) {
    WriteFile("");
    const int screenHeight = 500;  // 1000 pixels shown at 200 %
    // The height is passed in before showing, so the result does not depend on the screen the test
    // runs on.
    Dialog().FitToScreenHeight(screenHeight);
    Dialog().show();
    QCoreApplication::processEvents();
    auto* area = Dialog().findChild<QScrollArea*>("GroupsArea");
    ASSERT_NE(area, nullptr);
    // This is the precondition of the test: if the groups fitted into 500 pixels, nothing would
    // have to scroll and the checks below would prove nothing.
    ASSERT_GT(area->widget()->sizeHint().height(), screenHeight);
    EXPECT_LE(Dialog().height(), screenHeight);
    for (QPushButton* button : {Dialog().CancelButton(), Dialog().ApplyButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->isVisible());
        // The point (0, height) is the button's lower edge, mapped into the dialog. A button 30
        // pixels high at y 460 would end at 490 and fit into a dialog of 500.
        EXPECT_LE(button->mapTo(&Dialog(), QPoint(0, button->height())).y(), Dialog().height());
    }
    // The last group at the bottom of the page comes into view when scrolled to.
    auto* pace = Dialog().findChild<QGroupBox*>("SendPaceGroupBox");
    ASSERT_NE(pace, nullptr);
    area->ensureWidgetVisible(pace);
    QCoreApplication::processEvents();
    // The position is taken relative to the viewport, the visible part of the scroll area. A top
    // of at least 0 and a bottom within its height together mean that the whole group is in view,
    // not just a part.
    const QPoint top = pace->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + pace->height(), area->viewport()->height());
    Dialog().reject();
}

}  // namespace
