// Program entry: the application object, the windows in their order, the event loop.
#include <QApplication>

#include "app/program.h"

int main(int argc, char* argv[]) {
    // The program takes no command line: the application object sees the program name only.
    int applicationArgc = argc > 0 ? 1 : 0;
    QApplication application(applicationArgc, argv);
    QApplication::setFont(app::ProgramFont());

    app::Program program;
    program.MainForm.show();
    application.exec();
    return 0;
}
