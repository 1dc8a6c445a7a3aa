// A counted hold on a user record for the length of a scope: the sender of the line being
// handled, a kicked user, the sender of a CTCP request.
#pragma once

#include <cstdint>
#include <string_view>

#include "irc/users.h"

namespace irc {

class UserHold {
  public:
    UserHold(TIdIRCUsers& users, std::string_view nick, std::string_view address)
        : users_(users), user_(users.Acquire(nick, address)), generation_(users.Generation()) {}
    // A handler that opened a new connection has emptied the table, and with it this record.
    ~UserHold() {
        if (TablesKept())
            users_.Release(user_);
    }
    UserHold(const UserHold&) = delete;
    UserHold& operator=(const UserHold&) = delete;

    TIdIRCUser* get() const { return user_; }
    // False once the user table was emptied while the hold was open.
    bool TablesKept() const { return users_.Generation() == generation_; }

  private:
    TIdIRCUsers& users_;
    TIdIRCUser* user_;
    std::uint64_t generation_;
};

}  // namespace irc
