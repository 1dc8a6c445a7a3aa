// The profile dialog driven through its controls, wired to the main window as in the program.
#include "profiles/profileform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "tests/app/windowtesting.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadBytes;

// Runs the real program object with its windows, so a click in the dialog goes the whole way to
// the program's state and the main window. Members are destroyed in reverse order: the program
// goes first, while the box recorders and the work folder are still there.
class ProfileFormTest : public testing::Test {
  protected:
    // The program is made here and not as a plain member because the knowledge files must be in
    // the work folder before it is constructed.
    void SetUp() override {
        folder.WriteKnowledgeFiles();
        program = std::make_unique<app::Program>();
    }
    profiles::TProfileForm& Dialog() { return program->ProfileForm; }
    void Show() { Dialog().show(); }
    // Replaces the whole text in one step, and the buttons follow just as after typing. Only the
    // first test sends single key presses.
    void Type(const QString& text) { Dialog().ProfileEdit()->setText(text); }
    // Adds to what is in the folder and does not empty it. The files get some content on purpose,
    // so that a test can tell a profile that was overwritten, which is empty, from one left
    // untouched.
    void MakeProfiles(std::initializer_list<const char*> names) {
        std::filesystem::create_directories(folder / "PROFILES");
        for (const char* name : names) {
            folder.WriteFile(std::string("PROFILES/") + name + ".ini", "[IRC]\r\nNickName=x\r\n");
        }
    }
    std::string ProfileFile(const std::string& name) {
        return folder / ("PROFILES/" + name + ".ini");
    }
    QStringList Items() {
        QStringList items;
        for (int i = 0; i < Dialog().ProfileListBox()->count(); ++i) {
            items << Dialog().ProfileListBox()->item(i)->text();
        }
        return items;
    }
    QString Status() { return program->MainForm.StatusPanel()->text(); }
    bool OnlineEnabled() { return program->MainForm.OnlineButton()->isEnabled(); }
    bool OptionsEnabled() { return program->MainForm.Options1()->isEnabled(); }

    windowtesting::WorkFolder folder;
    // Two recorders for two kinds of box. Refused names and file system errors arrive here as bare
    // texts; the dialog's own questions and its error about a missing profile arrive in
    // dialogBoxes with kind, title and text, and the questions take their answers from there.
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    std::unique_ptr<app::Program> program;
};

TEST_F(ProfileFormTest, without_a_profile_folder_create_makes_folder_and_file_and_loads_it) {
    Show();
    // With nothing to list, a placeholder line stands in the list, and the list is disabled so
    // that the line cannot be picked as a profile.
    EXPECT_EQ(Items(), QStringList{"No profiles found..."});
    EXPECT_FALSE(Dialog().ProfileListBox()->isEnabled());
    EXPECT_FALSE(Dialog().CreateButton()->isEnabled());
    EXPECT_FALSE(Dialog().LoadButton()->isEnabled());
    EXPECT_FALSE(Dialog().DeleteButton()->isEnabled());
    // The three buttons depend only on there being text in the field: none of them is enabled
    // while it is empty, and all of them are after typing.
    QTest::keyClicks(Dialog().ProfileEdit(), "bot");
    EXPECT_TRUE(Dialog().CreateButton()->isEnabled());
    EXPECT_TRUE(Dialog().LoadButton()->isEnabled());
    EXPECT_TRUE(Dialog().DeleteButton()->isEnabled());
    Dialog().CreateButton()->click();
    EXPECT_TRUE(FileExists(ProfileFile("bot")));
    // Create writes an empty file and no defaults; the settings come into it later.
    EXPECT_EQ(ReadBytes(ProfileFile("bot")), "");
    EXPECT_EQ(program->State.CurrentProfile, "bot");
    EXPECT_EQ(Status(), QStringLiteral("Profile: bot"));
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(OnlineEnabled());
    EXPECT_TRUE(OptionsEnabled());
    // Loading a profile opens the way to go online but does not connect, so there is nothing to
    // take offline yet.
    EXPECT_FALSE(program->MainForm.OfflineButton()->isEnabled());
    EXPECT_TRUE(dialogBoxes.shown.empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ProfileFormTest, lists_every_ini_entry_sorted_without_regard_to_case) {
    // The last name is given in single bytes, E9 being e with an acute accent, as a file name in
    // an old one-byte encoding would have it. The list must show it as proper text.
    MakeProfiles({"c", "B", "a", ".hidden", "\xE9t\xE9"});
    // Only the name of an entry counts, so a folder called dir.ini is listed like a profile. The
    // ending has to be .ini in small letters, which leaves out upper.INI as well as notes.txt.
    std::filesystem::create_directories(folder / "PROFILES/dir.ini");
    folder.WriteFile("PROFILES/notes.txt", "");
    folder.WriteFile("PROFILES/upper.INI", "");
    Show();
    // In plain byte order "B" would stand before "a". Here it comes between "a" and "c", the dot
    // sorts before the letters, and the accented name comes last.
    EXPECT_EQ(Items(),
              (QStringList{".hidden", "a", "B", "c", "dir", QString::fromUtf8("\u00e9t\u00e9")}));
    EXPECT_TRUE(Dialog().ProfileListBox()->isEnabled());
    EXPECT_EQ(Dialog().ProfileEdit()->text(), QString());
}

TEST_F(ProfileFormTest, clicking_an_item_names_it_and_double_clicking_loads_it) {
    MakeProfiles({"alpha", "beta"});
    Show();
    QListWidget* list = Dialog().ProfileListBox();
    // The rectangle is in the coordinates of the list's viewport, so the mouse events below go to
    // the viewport and not to the list itself. The dialog is shown first so that the items have
    // been laid out.
    const QRect second = list->visualItemRect(list->item(1));
    // One click only copies the name into the field and leaves the dialog open. The double click
    // at the same place loads the profile and closes it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Dialog().ProfileEdit()->text(), QStringLiteral("beta"));
    EXPECT_TRUE(Dialog().isVisible());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(program->State.CurrentProfile, "beta");
    EXPECT_EQ(Status(), QStringLiteral("Profile: beta"));
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(ProfileFormTest, create_over_an_equal_name_asks_and_no_changes_nothing) {
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* typed;
        bool answer;
        const char* emptiedFile;  // nullptr: no file is touched
    };
    // A typed name is compared with the list without regard to case, but the file is made under
    // the name as typed. With B.ini present, "b" and Yes therefore makes an empty b.ini and leaves
    // B.ini with its content. The last case has an empty folder: the typed name equals the
    // placeholder line of the list except for case, so the question comes although there is no
    // such profile.
    const Case cases[] = {
        {"other case, No", {"B"}, "b", false, nullptr},
        {"same name, No", {"B"}, "B", false, nullptr},
        {"same name, Yes", {"B"}, "B", true, "B"},
        {"other case, Yes creates the name as typed", {"B"}, "b", true, "b"},
        {"placeholder text in another case",
         {},
         "no PROFILES found...",
         true,
         "no PROFILES found..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "PROFILES");
        std::filesystem::create_directories(folder / "PROFILES");
        for (const char* name : c.existing) {
            MakeProfiles({name});
        }
        // A marker, not the name of a file: after No it must still be there, which shows that no
        // profile was loaded.
        program->State.CurrentProfile = "before";
        dialogBoxes.shown.clear();
        dialogBoxes.answers = {c.answer};
        Show();
        Type(c.typed);
        Dialog().CreateButton()->click();
        ASSERT_EQ(dialogBoxes.shown.size(), 1u);
        EXPECT_EQ(dialogBoxes.shown[0].kind, platform::BoxKind::Question);
        EXPECT_EQ(dialogBoxes.shown[0].title, "Profile exists");
        EXPECT_EQ(dialogBoxes.shown[0].text,
                  "The Profile already exists. Do you want to overwrite it?");
        for (const char* name : c.existing) {
            // The names are compared as strings, since comparing the two pointers would not
            // compare their text.
            const bool emptied = c.emptiedFile && std::string(name) == c.emptiedFile;
            EXPECT_EQ(ReadBytes(ProfileFile(name)), emptied ? "" : "[IRC]\r\nNickName=x\r\n");
        }
        // A case answered with Yes must name its emptiedFile, because the path below is built from
        // it and a null pointer cannot become a string.
        if (c.answer) {
            EXPECT_EQ(ReadBytes(ProfileFile(c.emptiedFile)), "");
            EXPECT_TRUE(FileExists(ProfileFile(c.emptiedFile)));
            EXPECT_EQ(program->State.CurrentProfile, c.typed);
            EXPECT_FALSE(Dialog().isVisible());
        } else {
            EXPECT_EQ(program->State.CurrentProfile, "before");
            EXPECT_TRUE(Dialog().isVisible());
            // The default-made iterator is the end, so the distance is the number of entries. It
            // must equal the files made for the case: No creates nothing under the typed name
            // either.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "PROFILES"),
                                    std::filesystem::directory_iterator()),
                      static_cast<std::ptrdiff_t>(c.existing.size()));
            // After No the dialog is still open. It is closed here so that Show in the next case
            // really opens it again and reads the folder anew.
            Dialog().CancelButton()->click();
        }
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ProfileFormTest, load_takes_a_name_without_a_file_and_creates_nothing) {
    Show();
    // Load does not look for the file. Not even the profile folder exists here, and the name still
    // becomes the current profile.
    Type("ghost");
    Dialog().LoadButton()->click();
    EXPECT_EQ(program->State.CurrentProfile, "ghost");
    EXPECT_EQ(Status(), QStringLiteral("Profile: ghost"));
    EXPECT_FALSE(FileExists(ProfileFile("ghost")));
    EXPECT_FALSE(FileExists(folder / "PROFILES"));
    EXPECT_TRUE(OnlineEnabled());
    EXPECT_TRUE(OptionsEnabled());
}

TEST_F(ProfileFormTest, delete_removes_the_file_once_confirmed_and_leaves_no_profile_loaded) {
    struct Case {
        const char* name;
        const char* loaded;
        const char* deleted;
        QStringList remaining;
    };
    const Case cases[] = {
        {"the loaded profile", "a", "a", {"b"}},
        {"another profile", "a", "b", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "PROFILES");
        // Made anew for each case, since the case before has deleted one of the two files.
        MakeProfiles({"a", "b"});
        Show();
        Type(c.loaded);
        Dialog().LoadButton()->click();
        // Load has closed the dialog, so it has to be opened again before the deletion.
        Show();
        Type(c.deleted);
        dialogBoxes.shown.clear();
        dialogBoxes.answers = {true};
        Dialog().DeleteButton()->click();
        ASSERT_EQ(dialogBoxes.shown.size(), 1u);
        EXPECT_EQ(dialogBoxes.shown[0].kind, platform::BoxKind::Question);
        EXPECT_EQ(dialogBoxes.shown[0].text, std::string("Delete profile ") + c.deleted + "?");
        EXPECT_FALSE(FileExists(ProfileFile(c.deleted)));
        EXPECT_EQ(Items(), c.remaining);
        EXPECT_EQ(Dialog().ProfileEdit()->text(), QString());
        EXPECT_FALSE(Dialog().DeleteButton()->isEnabled());
        // Deleting any profile unloads the current one: in the second case "b" is deleted while
        // "a" was loaded, and afterwards no profile is loaded although a.ini still exists.
        EXPECT_EQ(program->State.CurrentProfile, "");
        EXPECT_EQ(Status(), QStringLiteral("Profile: [none]"));
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_TRUE(OnlineEnabled());  // unchanged until the dialog closes
        Dialog().close();              // through the title bar
        EXPECT_FALSE(OnlineEnabled());
        EXPECT_FALSE(OptionsEnabled());
    }
}

TEST_F(ProfileFormTest, delete_answered_with_no_keeps_the_file_and_the_loaded_profile) {
    MakeProfiles({"a", "b"});
    Show();
    Type("a");
    Dialog().LoadButton()->click();
    Show();
    Type("a");
    dialogBoxes.answers = {false};
    Dialog().DeleteButton()->click();
    // The list of boxes was not emptied after Load, so the count of one also shows that loading
    // asked nothing.
    ASSERT_EQ(dialogBoxes.shown.size(), 1u);
    EXPECT_EQ(dialogBoxes.shown[0].text, "Delete profile a?");
    EXPECT_TRUE(FileExists(ProfileFile("a")));
    EXPECT_EQ(Items(), (QStringList{"a", "b"}));
    EXPECT_EQ(program->State.CurrentProfile, "a");
    EXPECT_EQ(Status(), QStringLiteral("Profile: a"));
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(ProfileFormTest, delete_of_a_name_without_file_shows_the_error_and_keeps_the_profile) {
    MakeProfiles({"a"});
    Show();
    Type("a");
    Dialog().LoadButton()->click();
    Show();
    Type("ghost");
    // No answer is prepared, because no question may come: the missing file is noticed before the
    // confirmation, and the only box is the error.
    Dialog().DeleteButton()->click();
    ASSERT_EQ(dialogBoxes.shown.size(), 1u);
    EXPECT_EQ(dialogBoxes.shown[0].kind, platform::BoxKind::Error);
    EXPECT_EQ(dialogBoxes.shown[0].title, "Error");
    EXPECT_EQ(dialogBoxes.shown[0].text, "The Profile does not exist.");
    EXPECT_EQ(program->State.CurrentProfile, "a");
    EXPECT_EQ(Status(), QStringLiteral("Profile: a"));
    EXPECT_TRUE(FileExists(ProfileFile("a")));
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(ProfileFormTest, a_name_that_is_no_plain_file_name_is_refused_and_changes_nothing) {
    struct Case {
        const char* name;
        QString typed;
        const char* box;
    };
    // The first five names are refused by the dialog itself. The sixth has no forbidden part, but
    // 300 characters and the ending are more than the 255 bytes that usual file systems allow for
    // a name, so the error comes from the system. The NUL case passes its length of 3, without
    // which the string would end after "a".
    const Case cases[] = {
        {"parent folder", "../evil", "Invalid filename."},
        {"absolute path", "/tmp/evil", "Invalid filename."},
        {"dot", ".", "Invalid filename."},
        {"dot dot", "..", "Invalid filename."},
        {"NUL inside", QString::fromUtf16(u"a\0b", 3), "Invalid filename."},
        {"too long for the file system", QString(300, QLatin1Char('x')), "File name too long."},
    };
    MakeProfiles({"kept"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs every name through each of the three buttons by way of pointers to the functions
        // that return them, so the refusal is checked for loading and deleting as well as for
        // creating.
        for (QPushButton* (profiles::TProfileForm::*button)() const :
             {&profiles::TProfileForm::CreateButton, &profiles::TProfileForm::LoadButton,
              &profiles::TProfileForm::DeleteButton}) {
            const bool fileSystemRefuses = std::string(c.box) != "Invalid filename.";
            if (fileSystemRefuses && button != &profiles::TProfileForm::CreateButton) {
                continue;  // only creating a file asks the file system
            }
            boxes.texts.clear();
            // Set again for each button, so that a change made by one press cannot hide behind the
            // next.
            program->State.CurrentProfile = "kept";
            Show();
            Type(c.typed);
            (Dialog().*button)()->click();
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
            EXPECT_EQ(program->State.CurrentProfile, "kept");
            EXPECT_TRUE(Dialog().isVisible());
            Dialog().CancelButton()->click();
        }
    }
    // From the PROFILES folder, "../evil" would lead to evil.ini one level up, which is where this
    // looks.
    EXPECT_FALSE(FileExists(folder / "evil.ini"));
    // Only kept.ini may be in the folder after all the presses.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "PROFILES"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(dialogBoxes.shown.empty());
}

}  // namespace
