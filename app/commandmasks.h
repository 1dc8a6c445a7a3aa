// Who may command the robot: the profile's CommandMasks, a list of nick!user@host masks, checked
// against the sender of a command. Pure functions over Windows-1252 bytes.
#pragma once

#include <string_view>

namespace app {

// Whether sender ("nick!user@host") matches mask. "*" stands for any run of bytes, "?" for one
// byte; letters are compared by the client's rule for nicks (without regard to case, the
// Windows-1252 letters included). A mask without "!" or "@" names its missing parts as "*":
// "bob" is "bob!*@*", "bob!id" is "bob!id@*", "id@host" is "*!id@host".
bool MatchesMask(std::string_view mask, std::string_view sender);

// Whether sender may command the robot under masks, the masks separated by blanks: anybody when
// there is none, else whoever matches one of them.
bool MayCommand(std::string_view masks, std::string_view sender);

}  // namespace app
