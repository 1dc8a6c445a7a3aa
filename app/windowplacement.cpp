// The main window's remembered geometry.
#include "app/windowplacement.h"

#include <algorithm>

#include "app/lastprofile.h"
#include "platform/wholenumber.h"

namespace app {
namespace {

// The height of a title bar and the width of it that must show to be grabbed with the mouse.
constexpr int kTitleHeight = 24;
constexpr int kGrabWidth = 48;

// Whole numbers separated by commas; none at all when any part is not one.
std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    if (text.empty())
        return numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For the last part comma is npos, and npos - start still exceeds what is left, so substr
        // simply runs to the end of the text.
        const std::optional<std::int32_t> number =
            platform::TryParseWholeNumber(text.substr(start, comma - start));
        // One bad part also drops the numbers already read, so the callers' size checks fail and
        // the default stays.
        if (!number)
            return {};
        numbers.push_back(*number);
        if (comma == std::string::npos)
            return numbers;
        start = comma + 1;
    }
}

// The inverse of Numbers: {10, 20, 800, 600} becomes "10,20,800,600".
std::string Joined(const std::vector<int>& numbers) {
    std::string text;
    for (const int number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

}  // namespace

// Each value is checked on its own, so a broken geometry does not cost the splitter or the
// maximized state.
WindowPlacement ReadWindowPlacement(const std::string& baseDir) {
    const platform::IniFile file = ProgramSettings(baseDir);
    WindowPlacement placement;
    const std::vector<int> geometry = Numbers(file.ReadString(kProgramSection, "MainWindow", ""));
    // Left and top may be negative, as on a screen left of the main one; only the size must be
    // positive.
    if (geometry.size() == 4 && geometry[2] > 0 && geometry[3] > 0)
        placement.geometry = ScreenRect{geometry[0], geometry[1], geometry[2], geometry[3]};
    placement.maximized = file.ReadString(kProgramSection, "MainMaximized", "FALSE") == "TRUE";
    const std::vector<int> splitter = Numbers(file.ReadString(kProgramSection, "MainSplitter", ""));
    if (splitter.size() == 2 && splitter[0] >= 0 && splitter[1] >= 0)
        placement.splitter = splitter;
    return placement;
}

// An absent geometry or an empty splitter is not written, which leaves the value stored earlier in
// place.
void RememberWindowPlacement(const std::string& baseDir, const WindowPlacement& placement) {
    platform::IniFile file = ProgramSettings(baseDir);
    if (placement.geometry) {
        const ScreenRect& g = *placement.geometry;
        file.WriteString(kProgramSection, "MainWindow", Joined({g.left, g.top, g.width, g.height}));
    }
    file.WriteString(kProgramSection, "MainMaximized", placement.maximized ? "TRUE" : "FALSE");
    if (!placement.splitter.empty())
        file.WriteString(kProgramSection, "MainSplitter", Joined(placement.splitter));
}

bool ReachableOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
    // In 64 bits: a hand-edited position near the limits must not wrap onto a screen.
    using Wide = long long;
    // Intersects the title bar strip with each screen in turn; without screens the result is
    // false.
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& screen) {
        const Wide left = std::max<Wide>(window.left, screen.left);
        const Wide right =
            std::min<Wide>(Wide{window.left} + window.width, Wide{screen.left} + screen.width);
        const Wide top = std::max<Wide>(window.top, screen.top);
        const Wide bottom =
            std::min<Wide>(Wide{window.top} + kTitleHeight, Wide{screen.top} + screen.height);
        // On a screen spanning 0 to 1920, an 800 wide window at left 1872 shows 48 and passes, at
        // 1900 it shows 20 and fails. A window narrower than kGrabWidth must show its whole width.
        // One visible row of the title bar is enough.
        return right - left >= std::min(kGrabWidth, window.width) && bottom > top;
    });
}

}  // namespace app
