// An ordered table of named entries, the shape shared by the user table, the channel table and
// each channel's member list. Entries keep the order in which they were added; a name finds the
// first entry of that name, letter case folded as SameNameCp1252 folds it; and an entry leaves
// without moving the entries behind it.
//
// Three parts work together:
// - Slots hold the entries in the order of adding. An entry that leaves leaves a hole; holes are
//   squeezed out only once they outnumber the entries, so that a netsplit costs the same per quit
//   in a channel of ten or of ten thousand.
// - A count tree over the slots turns a slot into a position and back in log time: positions
//   (what the events report and At() takes) count entries, not holes.
// - A hash index from the folded name to the slots of that name finds an entry without a scan.
//   Two entries may share a name (a nick change onto a nick the table holds); the lookup then
//   answers the earlier one, as a scan from the start would.
//
// The plain linear lookups stay beside the keyed ones: a table set to Lookup::Scan answers every
// lookup and every position by walking the slots from the start, and the tests run both kinds
// of table on the same traffic and compare them line by line.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irc/samename.h"

namespace irc {

enum class Lookup { Keyed, Scan };

// Naming::Name(entry) gives the entry's name, as const or as changeable text.
template <typename Entry, typename Naming>
class NameTable {
  public:
    using Slot = std::uint32_t;
    static constexpr Slot kNoSlot = 0xFFFFFFFFu;

    // ---- entries by position, in order

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    const Entry& operator[](std::size_t position) const { return slots_[SlotAt(position)]; }

    class const_iterator {
      public:
        const_iterator(const NameTable* table, std::size_t slot) : table_(table), slot_(slot) {
            SkipHoles();
        }
        const Entry& operator*() const { return table_->slots_[slot_]; }
        const Entry* operator->() const { return &table_->slots_[slot_]; }
        const_iterator& operator++() {
            ++slot_;
            SkipHoles();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return slot_ == other.slot_; }

      private:
        void SkipHoles() {
            while (slot_ < table_->slots_.size() && table_->alive_[slot_] == 0)
                ++slot_;
        }
        const NameTable* table_;
        std::size_t slot_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, slots_.size()); }

    // ---- lookups

    void SetLookup(Lookup lookup) { lookup_ = lookup; }
    Lookup GetLookup() const { return lookup_; }

    // The slot of the first entry (in table order) whose name equals name; kNoSlot when none.
    Slot FirstSlot(std::string_view name) const { return FirstSlot(name, NameKey(name)); }
    // The same, with the name's NameKey worked out by the caller (once for many tables).
    Slot FirstSlot(std::string_view name, std::uint32_t key) const {
        return FirstSlotWhere(name, key, [](const Entry&) { return true; });
    }
    // The first slot of that name whose entry also passes test: tells apart entries that share
    // a name.
    template <typename Test>
    Slot FirstSlotWhere(std::string_view name, std::uint32_t key, Test test) const {
        if (lookup_ == Lookup::Scan) {
            for (Slot s = 0; s < slots_.size(); ++s) {
                if (alive_[s] != 0 && SameNameCp1252(Naming::Name(slots_[s]), name) &&
                    test(slots_[s]))
                    return s;
            }
            return kNoSlot;
        }
        if (buckets_.empty())
            return kNoSlot;
        const std::size_t mask = buckets_.size() - 1;
        Slot first = kNoSlot;
        // Entries of equal names have equal keys and so share a run of buckets: the whole run
        // is read to answer the earliest of them.
        for (std::size_t i = Home(key); buckets_[i].slot != kNoSlot; i = (i + 1) & mask) {
            const Bucket& b = buckets_[i];
            if (b.key == key && b.slot < first &&
                SameNameCp1252(Naming::Name(slots_[b.slot]), name) && test(slots_[b.slot])) {
                first = b.slot;
            }
        }
        return first;
    }
    // Position of the entry in slot; the number of entries before it.
    std::size_t PositionOf(Slot slot) const {
        if (lookup_ == Lookup::Keyed)
            return CountBefore(slot);
        std::size_t position = 0;
        for (Slot s = 0; s < slot; ++s)
            position += alive_[s];
        return position;
    }
    // Slot of the entry at position (position < size()).
    Slot SlotAt(std::size_t position) const {
        if (lookup_ == Lookup::Keyed)
            return SelectLive(position);
        for (Slot s = 0;; ++s) {
            if (alive_[s] != 0 && position-- == 0)
                return s;
        }
    }
    // Position of the first entry of that name; npos when none.
    std::size_t IndexOf(std::string_view name) const {
        const Slot slot = FirstSlot(name);
        return slot == kNoSlot ? std::string_view::npos : PositionOf(slot);
    }

    Entry& AtSlot(Slot slot) { return slots_[slot]; }
    const Entry& AtSlot(Slot slot) const { return slots_[slot]; }

    // ---- changes

    // Adds entry at the end; returns its slot.
    Slot Append(Entry entry) {
        if (slots_.size() == treeSize_)
            GrowTree();
        const Slot slot = static_cast<Slot>(slots_.size());
        const std::uint32_t key = NameKey(Naming::Name(entry));
        slots_.push_back(std::move(entry));
        alive_.push_back(1);
        keys_.push_back(key);
        ++live_;
        TreeAdd(slot, +1);
        IndexInsert(key, slot);
        return slot;
    }

    // Destroys the entry in slot.
    void Erase(Slot slot) {
        IndexRemove(keys_[slot], slot);
        TreeAdd(slot, -1);
        alive_[slot] = 0;
        slots_[slot] = Entry();
        --live_;
        ++holes_;
        // Holes at the end cost nothing to drop: the common case of a record made for one line
        // and gone at its end.
        while (!alive_.empty() && alive_.back() == 0) {
            slots_.pop_back();
            alive_.pop_back();
            keys_.pop_back();
            --holes_;
        }
        if (holes_ > live_ && holes_ >= kMinHolesToSqueeze)
            Squeeze();
    }

    // Gives the entry in slot a new name.
    void Rename(Slot slot, std::string_view name) {
        IndexRemove(keys_[slot], slot);
        Naming::Name(slots_[slot]).assign(name.data(), name.size());
        keys_[slot] = NameKey(Naming::Name(slots_[slot]));
        IndexInsert(keys_[slot], slot);
    }

    void Clear() {
        slots_.clear();
        alive_.clear();
        keys_.clear();
        tree_.clear();
        buckets_.clear();
        treeSize_ = 0;
        live_ = 0;
        holes_ = 0;
        bucketBits_ = 0;
    }

  private:
    static constexpr std::size_t kMinHolesToSqueeze = 32;

    struct Bucket {
        std::uint32_t key;
        Slot slot;  // kNoSlot: empty
    };

    // ---- count tree (a Fenwick tree over the slots; tree_[i] covers slots (i - lowbit i, i])

    void TreeAdd(Slot slot, int delta) {
        for (std::size_t i = slot + 1; i <= treeSize_; i += i & (~i + 1))
            tree_[i] = static_cast<std::uint32_t>(static_cast<int>(tree_[i]) + delta);
    }

    std::size_t CountBefore(Slot slot) const {
        std::size_t sum = 0;
        for (std::size_t i = slot; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

    Slot SelectLive(std::size_t position) const {
        std::size_t index = 0;
        std::size_t rest = position;
        for (std::size_t step = treeSize_; step > 0; step >>= 1) {
            if (index + step <= treeSize_ && tree_[index + step] <= rest) {
                index += step;
                rest -= tree_[index];
            }
        }
        return static_cast<Slot>(index);
    }

    // Room for twice as many slots; the tree is built afresh from the live marks.
    void GrowTree() { BuildTree(treeSize_ == 0 ? 16 : treeSize_ * 2); }

    void BuildTree(std::size_t size) {
        treeSize_ = size;
        tree_.assign(treeSize_ + 1, 0);
        for (std::size_t i = 1; i <= treeSize_; ++i) {
            if (i <= alive_.size())
                tree_[i] += alive_[i - 1];
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= treeSize_)
                tree_[parent] += tree_[i];
        }
    }

    // ---- hash index (open addressing with linear probing, at most half full)

    std::size_t Home(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 2654435769u) >> (32 - bucketBits_));
    }

    // The entry in slot is already counted in live_.
    void IndexInsert(std::uint32_t key, Slot slot) {
        if (live_ * 2 > buckets_.size())
            Rehash(std::max<std::size_t>(4, std::bit_width(live_ * 2 + 1)));
        else
            Place(key, slot);
    }

    void Place(std::uint32_t key, Slot slot) {
        const std::size_t mask = buckets_.size() - 1;
        std::size_t i = Home(key);
        while (buckets_[i].slot != kNoSlot)
            i = (i + 1) & mask;
        buckets_[i] = Bucket{key, slot};
    }

    void IndexRemove(std::uint32_t key, Slot slot) {
        const std::size_t mask = buckets_.size() - 1;
        std::size_t hole = Home(key);
        while (buckets_[hole].slot != slot)
            hole = (hole + 1) & mask;
        // Later buckets of the run move back into the hole unless that would put one before
        // its home bucket, so every entry stays reachable from its home without markers.
        for (std::size_t i = (hole + 1) & mask; buckets_[i].slot != kNoSlot; i = (i + 1) & mask) {
            const std::size_t home = Home(buckets_[i].key);
            const bool homeInGap =
                hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!homeInGap) {
                buckets_[hole] = buckets_[i];
                hole = i;
            }
        }
        buckets_[hole].slot = kNoSlot;
    }

    // An index with room for twice the live entries, every live slot placed in it.
    void Rehash(std::size_t bits) {
        bucketBits_ = static_cast<unsigned>(bits);
        buckets_.assign(std::size_t{1} << bucketBits_, Bucket{0, kNoSlot});
        for (Slot s = 0; s < slots_.size(); ++s) {
            if (alive_[s] != 0)
                Place(keys_[s], s);
        }
    }

    // Drops the holes, keeping the order; slots are renumbered, so tree and index are rebuilt.
    void Squeeze() {
        std::size_t to = 0;
        for (std::size_t from = 0; from < slots_.size(); ++from) {
            if (alive_[from] == 0)
                continue;
            if (to != from) {
                slots_[to] = std::move(slots_[from]);
                keys_[to] = keys_[from];
            }
            ++to;
        }
        slots_.resize(to);
        keys_.resize(to);
        alive_.assign(to, 1);
        holes_ = 0;
        BuildTree(std::max<std::size_t>(16, std::bit_ceil(to + 1)));
        Rehash(std::max<std::size_t>(4, std::bit_width(live_ * 2 + 1)));
    }

    std::vector<Entry> slots_;
    std::vector<std::uint8_t> alive_;  // 1 for an entry, 0 for a hole
    std::vector<std::uint32_t> keys_;  // NameKey of each slot's name
    std::vector<std::uint32_t> tree_;  // 1-based; tree_[0] unused
    std::size_t treeSize_ = 0;         // slots the tree covers, a power of two (or 0)
    std::vector<Bucket> buckets_;
    unsigned bucketBits_ = 0;
    std::size_t live_ = 0;
    std::size_t holes_ = 0;
    Lookup lookup_ = Lookup::Keyed;
};

}  // namespace irc
