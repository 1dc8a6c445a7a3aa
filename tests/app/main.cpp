// Entry of the application tests: the windows need an application object, here on the offscreen
// platform so that no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/program.h"

int main(int argc, char** argv) {
    // Test discovery runs the program without the test environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setFont(app::ProgramFont());
    QApplication::setQuitOnLastWindowClosed(false);  // tests close main windows often
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
