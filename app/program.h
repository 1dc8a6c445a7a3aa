// The program's windows and shared state in the order of their creation: the main window first
// (its creation step loads the knowledge base), then the About box, the profile dialog and the
// options dialog, wired to one another; then the last profile is loaded again.
#pragma once

#include <QFont>
#include <string>

#include "app/aboutform.h"
#include "app/appstate.h"
#include "app/mainform.h"
#include "profiles/optionsform.h"
#include "profiles/profileform.h"

namespace app {

// Every window of the program uses this font.
QFont ProgramFont();

class Program {
  public:
    // Loads the last profile the window loaded when its file is still there.
    Program();

    // Loads a profile as the profile dialog's Load does and lets the operator go online.
    void LoadProfile(const std::string& name);

    AppState State;
    TMainForm MainForm;
    TAboutForm AboutForm;
    profiles::TProfileForm ProfileForm;
    profiles::TOptionsForm OptionsForm;
};

}  // namespace app
