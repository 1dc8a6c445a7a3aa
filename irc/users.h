// The client's user table: reference-counted records of the people the client hears from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "irc/nametable.h"

namespace irc {

struct TIdIRCUser {
    std::string Nick;     // of a record in the table, changed only through TIdIRCUsers::Rename
    std::string Address;  // user name and host from the user's prefix
    std::string Reason;   // last PART/KICK/QUIT text, or an away text
    int RefCount = 1;     // number of holders
};

class TIdIRCUsers {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    TIdIRCUser* At(int index) const { return items_[static_cast<std::size_t>(index)].get(); }

    // Position of the first record whose Nick equals nick without regard to case; -1 when none.
    int IndexOf(std::string_view nick) const;
    // That record or nullptr; holders are not counted.
    TIdIRCUser* Find(std::string_view nick) const;
    // The found record (Address replaced when address is non-empty and different) with one
    // holder more, or a new record at the end.
    TIdIRCUser* Acquire(std::string_view nick, std::string_view address);
    // One holder less; at 0 the record leaves the table when IndexOf(its Nick) finds this very
    // record (with two records whose nicks compare equal, the later one stays with RefCount 0).
    void Release(TIdIRCUser* user);
    // Gives a record of the table a new nick.
    void Rename(TIdIRCUser* user, std::string_view nick);
    // Destroys every record.
    void Clear();
    // Grows with every Clear(): a holder that let a handler run can tell that its record is gone.
    std::uint64_t Generation() const { return generation_; }

    // Keyed lookups (the default) or the plain scans they replace.
    void SetLookup(Lookup lookup) { items_.SetLookup(lookup); }

  private:
    struct Naming {
        static const std::string& Name(const std::unique_ptr<TIdIRCUser>& user) {
            return user->Nick;
        }
        static std::string& Name(std::unique_ptr<TIdIRCUser>& user) { return user->Nick; }
    };
    using Table = NameTable<std::unique_ptr<TIdIRCUser>, Naming>;

    // The slot of this very record, found through its nick; kNoSlot when it is not in the table.
    Table::Slot SlotOf(const TIdIRCUser* user) const;

    Table items_;
    std::uint64_t generation_ = 0;
};

}  // namespace irc
