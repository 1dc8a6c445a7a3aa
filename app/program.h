// The program's windows and shared state in the order of their creation: the main window first
// (its creation step loads the knowledge base), then the About box, the profile dialog and the
// options dialog, wired to one another.
#pragma once

#include <QFont>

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
    Program();

    AppState State;
    TMainForm MainForm;
    TAboutForm AboutForm;
    profiles::TProfileForm ProfileForm;
    profiles::TOptionsForm OptionsForm;
};

}  // namespace app
