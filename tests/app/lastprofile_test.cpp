// The window loads the profile it loaded last, when its file is still there.
#include "app/lastprofile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/program.h"
#include "tests/app/windowtesting.h"

namespace {

// Building a Program is enough to load the remembered profile, so each test stages a program start
// by storing a name, calling Restart and reading the status line and buttons. The name is kept in
// the settings file of the work folder, which outlives the Program objects within a test. Loading
// in the dialog, creating a profile and calling LoadProfile are each expected to update it.
class LastProfileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder.WriteKnowledgeFiles();
        std::filesystem::create_directories(folder / "PROFILES");
        for (const char* name : {"alpha", "beta"}) {
            folder.WriteFile(std::string("PROFILES/") + name + ".ini", "[IRC]\r\n");
        }
    }
    void Restart() {
        // Assigning alone would construct the new Program while the old one still existed; the
        // reset makes the runs follow one another as real ones do.
        program.reset();
        program = std::make_unique<app::Program>();
    }
    void LoadThroughDialog(const char* name) {
        program->ProfileForm.show();
        program->ProfileForm.ProfileEdit()->setText(QString::fromLatin1(name));
        program->ProfileForm.LoadButton()->click();
    }
    QString Status() { return program->MainForm.StatusPanel()->text(); }

    windowtesting::WorkFolder folder;
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    // Declared last and therefore destroyed first, while the folder and the box recorders still
    // exist.
    std::unique_ptr<app::Program> program;
};

TEST_F(LastProfileTest, a_profile_loaded_in_the_dialog_is_loaded_again_at_the_next_start) {
    Restart();
    // Nothing has been remembered yet, although two profiles lie in the folder: none is picked by
    // default.
    EXPECT_EQ(Status(), QStringLiteral("Profile: [none]"));
    LoadThroughDialog("beta");
    EXPECT_EQ(app::ReadLastProfile(folder.Path()), "beta");
    EXPECT_NE(testsupport::ReadBytes(folder / "Parlo-M4T.ini").find("[Program]"),
              std::string::npos);

    Restart();
    EXPECT_EQ(program->State.CurrentProfile, "beta");
    EXPECT_EQ(Status(), QStringLiteral("Profile: beta"));
    EXPECT_TRUE(program->MainForm.OnlineButton()->isEnabled());
    EXPECT_TRUE(program->MainForm.Options1()->isEnabled());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(LastProfileTest, a_remembered_profile_is_not_loaded_when_it_cannot_be) {
    struct Case {
        const char* name;
        const char* remembered;
    };
    const Case cases[] = {
        {"its file was deleted", "gone"},
        {"a name the dialog refuses", "../alpha"},
        {"nothing remembered", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so each overwrites the name left by the row before.
        // "../alpha" would lead out of PROFILES.
        app::RememberLastProfile(folder.Path(), c.remembered);
        Restart();
        EXPECT_EQ(program->State.CurrentProfile, "");
        EXPECT_EQ(Status(), QStringLiteral("Profile: [none]"));
        EXPECT_FALSE(program->MainForm.OnlineButton()->isEnabled());
        EXPECT_FALSE(program->MainForm.Options1()->isEnabled());
    }
    // A name that cannot be loaded is passed over silently at the start, with no error box.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(LastProfileTest, a_profile_loaded_from_the_command_line_is_loaded_and_remembered) {
    app::RememberLastProfile(folder.Path(), "alpha");
    Restart();
    // The restart has already loaded alpha, so this also covers switching from one loaded profile
    // to another.
    program->LoadProfile("beta");
    EXPECT_EQ(program->State.CurrentProfile, "beta");
    EXPECT_EQ(Status(), QStringLiteral("Profile: beta"));
    EXPECT_TRUE(program->MainForm.OnlineButton()->isEnabled());
    EXPECT_EQ(app::ReadLastProfile(folder.Path()), "beta");
}

TEST_F(LastProfileTest, a_created_profile_is_remembered_as_loaded) {
    Restart();
    program->ProfileForm.show();
    // SetUp writes no file for gamma, so the remembered name can only come from the creation.
    program->ProfileForm.ProfileEdit()->setText(QStringLiteral("gamma"));
    program->ProfileForm.CreateButton()->click();
    EXPECT_EQ(app::ReadLastProfile(folder.Path()), "gamma");
}

}  // namespace
