// The error box: its text and the guard that every operator-triggered handler runs in.
#include "platform/errorbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/error.h"
#include "platform/messageboxes.h"
#include "tests/app/windowtesting.h"

namespace {

// Covers the way from an error to a message box: ErrorBoxText makes the sentence, and RunGuarded
// runs a handler, catches what it throws and shows that sentence. The first test calls the text
// rule directly; the second throws inside a guarded handler and compares the boxes collected.
TEST(ErrorBoxText, a_full_stop_is_appended_unless_the_text_ends_in_one) {
    struct Case {
        const char* name;
        const char* message;
        const char* expected;
    };
    // The last character alone decides, and nothing is trimmed or replaced: empty text becomes a
    // lone full stop, and "Really?" keeps its mark and gets a stop after it.
    const Case cases[] = {
        {"empty", "", "."},
        {"space", " ", " ."},
        {"plain", "File not found", "File not found."},
        {"already ends in a full stop", "Connection Closed Gracefully.",
         "Connection Closed Gracefully."},
        {"full stop inside only", "Unable to write to /a/b.ini", "Unable to write to /a/b.ini."},
        {"ends in another mark", "Really?", "Really?."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ErrorBoxText(c.message), c.expected);
    }
}

TEST(RunGuarded, an_error_leaving_the_handler_is_shown_once_and_ends_it_there) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"no error shows nothing", [] {}, {}},
        {"the program's error", [] { throw platform::FileNotFound(); }, {"File not found."}},
        {"a standard exception", [] { throw std::out_of_range("bad index"); }, {"bad index."}},
        {"text already ending in a full stop",
         [] { throw platform::Error("Not connected to server."); },
         {"Not connected to server."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowtesting::ErrorBoxes boxes;
        bool after = false;
        // The exception must end inside RunGuarded, or it would leave the test here. The flag is
        // set after the call that may throw, so it stays false exactly in the cases that expect a
        // box.
        platform::RunGuarded(nullptr, [&] {
            c.raise();
            after = true;
        });
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(after, c.boxes.empty());
    }
}

}  // namespace
