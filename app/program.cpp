// Creation and wiring of the program's windows.
#include "app/program.h"

#include "app/commandline.h"
#include "app/lastprofile.h"
#include "platform/messageboxes.h"

namespace app {

QFont ProgramFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

// Members are built in the order the class declares them, whatever this list says: State must come
// first because the windows are handed it or its fields, and MainForm before the dialogs that take
// its address. Destruction runs backwards, so the dialogs go before the main window.
Program::Program()
    : MainForm(State),
      AboutForm(&MainForm),
      ProfileForm(State.CurrentProfile, State.BaseDir,
                  profiles::ProfileFormHooks{
                      [this](const std::string& text) { MainForm.SetStatusText(text); },
                      [this](bool enabled) { MainForm.EnableOnlineAndOptions(enabled); },
                      [this](const std::string& name) { RememberLastProfile(State.BaseDir, name); },
                  },
                  &MainForm),
      OptionsForm(State.CurrentProfile, State.BaseDir, &MainForm) {
    MainForm.AttachDialogs(&AboutForm, &ProfileForm, &OptionsForm);
    platform::RunGuarded(&MainForm, [this] {
        const std::string last = ReadLastProfile(State.BaseDir);
        // An empty problem text means the profile can be used; otherwise the program starts with
        // none loaded.
        if (!last.empty() && StartProfileProblem(State.BaseDir, last).empty()) {
            ProfileForm.LoadProfile(last);
            MainForm.EnableOnlineAndOptions(true);
        }
    });
}

// The name is remembered last, so a load that throws leaves the previously remembered profile in
// place.
void Program::LoadProfile(const std::string& name) {
    ProfileForm.LoadProfile(name);
    MainForm.EnableOnlineAndOptions(true);
    RememberLastProfile(State.BaseDir, name);
}

}  // namespace app
