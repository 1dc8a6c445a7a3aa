// The main window's remembered placement in the program's settings file, and which remembered
// positions still reach a screen.
#include "app/windowplacement.h"

#include <gtest/gtest.h>

#include "app/lastprofile.h"
#include "tests/support/tempfolder.h"

namespace {

using app::ScreenRect;
using app::WindowPlacement;

TEST(WindowPlacement, is_kept_beside_the_last_profile_and_read_back) {
    testsupport::TempFolder folder;
    app::RememberLastProfile(folder.Path(), "alpha");
    WindowPlacement placement;
    placement.geometry = ScreenRect{-20, 35, 900, 500};
    placement.maximized = true;
    placement.splitter = {300, 580};
    app::RememberWindowPlacement(folder.Path(), placement);

    const WindowPlacement read = app::ReadWindowPlacement(folder.Path());
    EXPECT_EQ(read.geometry, placement.geometry);
    EXPECT_TRUE(read.maximized);
    EXPECT_EQ(read.splitter, placement.splitter);
    EXPECT_EQ(app::ReadLastProfile(folder.Path()), "alpha");
    EXPECT_NE(testsupport::ReadBytes(folder / "Parlo-M4T.ini").find("MainWindow=-20,35,900,500"),
              std::string::npos);
}

TEST(WindowPlacement, a_missing_or_broken_value_means_the_first_placement) {
    struct Case {
        const char* name;
        const char* file;
        bool geometry;
        bool splitter;
    };
    const Case cases[] = {
        {"no file", nullptr, false, false},
        {"empty values", "[Program]\r\nMainWindow=\r\nMainSplitter=\r\n", false, false},
        {"too few numbers", "[Program]\r\nMainWindow=1,2,3\r\nMainSplitter=5\r\n", false, false},
        {"not numbers", "[Program]\r\nMainWindow=a,b,c,d\r\nMainSplitter=1,x\r\n", false, false},
        {"blank inside", "[Program]\r\nMainWindow=1, 2,3,4\r\n", false, false},
        {"no size", "[Program]\r\nMainWindow=10,10,0,300\r\nMainSplitter=-1,4\r\n", false, false},
        {"beyond 32 bits", "[Program]\r\nMainWindow=1,2,99999999999,4\r\n", false, false},
        {"good", "[Program]\r\nMainWindow=1,2,700,300\r\nMainSplitter=0,4\r\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        if (c.file != nullptr)
            testsupport::WriteBytes(folder / "Parlo-M4T.ini", c.file);
        const WindowPlacement read = app::ReadWindowPlacement(folder.Path());
        EXPECT_EQ(read.geometry.has_value(), c.geometry);
        EXPECT_EQ(!read.splitter.empty(), c.splitter);
        EXPECT_FALSE(read.maximized);
    }
}

TEST(ReachableOnScreens, needs_a_piece_of_the_title_bar_on_some_screen) {
    const std::vector<ScreenRect> screens = {{0, 0, 1280, 800}, {1280, 0, 1024, 768}};
    struct Case {
        const char* name;
        ScreenRect window;
        bool reachable;
    };
    const Case cases[] = {
        {"inside the first screen", {100, 100, 684, 272}, true},
        {"on the second screen", {1500, 200, 684, 272}, true},
        {"across both", {1000, 0, 684, 272}, true},
        {"mostly left of the screens", {-600, 10, 684, 272}, true},
        {"all but a sliver left of them", {-670, 10, 684, 272}, false},
        {"below the second screen's bottom", {1500, 780, 684, 272}, false},
        {"above every screen, only the bottom shows", {100, -200, 684, 272}, false},
        {"on a screen that is gone", {3000, 100, 684, 272}, false},
        {"near the limits of the numbers", {2147483000, 2147483000, 684, 272}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ReachableOnScreens(c.window, screens), c.reachable);
    }
    EXPECT_FALSE(app::ReachableOnScreens({0, 0, 684, 272}, {}));
}

}  // namespace
