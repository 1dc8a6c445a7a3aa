// Creation and wiring of the program's windows.
#include "app/program.h"

namespace app {

QFont ProgramFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

Program::Program()
    : MainForm(State),
      AboutForm(&MainForm),
      ProfileForm(State.CurrentProfile, State.BaseDir,
                  profiles::ProfileFormHooks{
                      [this](const std::string& text) { MainForm.SetStatusText(text); },
                      [this](bool enabled) { MainForm.EnableOnlineAndOptions(enabled); },
                  },
                  &MainForm),
      OptionsForm(State.CurrentProfile, State.BaseDir, &MainForm) {
    MainForm.AttachDialogs(&AboutForm, &ProfileForm, &OptionsForm);
}

}  // namespace app
