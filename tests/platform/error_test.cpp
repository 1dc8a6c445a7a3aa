// The program's error texts, character for character.
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Each row builds an error through one of the factory functions and compares its text. FromErrno
// is tried with four codes: ENOENT gives the same text as FileNotFound, EACCES and EPERM share one
// text, and ENOSPC takes the wording of the system, which is asked of strerror rather than written
// out.
TEST(Error, texts_are_the_programs_own_wording) {
    const struct {
        const char* name;
        platform::Error error;
        const char* message;
    } cases[] = {
        {"file not found", platform::FileNotFound(), "File not found"},
        {"invalid integer", platform::NotAValidInteger("x1"), "'x1' is not a valid integer value"},
        {"out of range", platform::NotANumberFrom1To1000("1001"),
         "'1001' is not a number from 1 to 1000"},
        {"list index", platform::ListIndexOutOfBounds(-1), "List index out of bounds (-1)"},
        {"unable to write", platform::UnableToWrite("/a/b.ini"), "Unable to write to /a/b.ini"},
        {"missing file from errno", platform::FromErrno(ENOENT), "File not found"},
        {"refused access", platform::FromErrno(EACCES), "Access denied"},
        {"refused operation", platform::FromErrno(EPERM), "Access denied"},
        {"other errors give the system text", platform::FromErrno(ENOSPC), std::strerror(ENOSPC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(c.error.what(), c.message);
    }
}

}  // namespace
