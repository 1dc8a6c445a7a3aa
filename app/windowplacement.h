// Where the main window was and how it was divided, kept in the base folder's "Parlo-M4T.ini"
// (section Program) so that the next start shows it the same way:
//   MainWindow   = left,top,width,height   (the window's normal geometry)
//   MainMaximized = TRUE or FALSE
//   MainSplitter = width,width              (the conversations list and the memo)
// A missing or hand-broken value means the first size and the window system's placement.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct WindowPlacement {
    std::optional<ScreenRect> geometry;
    bool maximized = false;
    std::vector<int> splitter;  // empty: the first division
};

WindowPlacement ReadWindowPlacement(const std::string& baseDir);
// Raises UnableToWrite when the file cannot be written.
void RememberWindowPlacement(const std::string& baseDir, const WindowPlacement& placement);

// Whether the window's title bar would be on one of the screens, so that the operator can reach
// it: a position remembered from a screen that is gone no longer counts.
bool ReachableOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens);

}  // namespace app
