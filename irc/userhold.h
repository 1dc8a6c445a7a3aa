// A counted hold on a user record for the length of a scope: the sender of the line being
// handled, a kicked user, the sender of a CTCP request. The hold watches the tables, since a
// record that a new connection has emptied away must not be released again.
#pragma once

#include <string_view>

#include "irc/tablewatch.h"
#include "irc/users.h"

namespace irc {

class UserHold : public TableWatch {
  public:
    UserHold(TIdIRCUsers& users, std::string_view nick, std::string_view address)
        : TableWatch(users), users_(users), user_(users.Acquire(nick, address)) {}
    ~UserHold() {
        if (TablesKept())
            users_.Release(user_);
    }
    UserHold(const UserHold&) = delete;
    UserHold& operator=(const UserHold&) = delete;

    TIdIRCUser* get() const { return user_; }

  private:
    TIdIRCUsers& users_;
    TIdIRCUser* user_;
};

}  // namespace irc
