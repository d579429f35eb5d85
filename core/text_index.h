// Values found by the text each names, in one block with open addressing: a look-up reads
// the slot its hash leads to (and the next few) and, on a match, the value's own text; no
// chain of nodes lies between, each a miss of the processor's caches when a playlist jumps
// from sheet to sheet. KeyOf()(value) gives a view of the text a value names, which must
// stay as it is while the value is held. At most half the slots are used. A pointer that
// find gives is good until the next change of the index, which may move the values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace cue {

template <class Value, class KeyOf, class Hash = std::hash<std::string_view>>
class text_index {
public:
    // Null when no value names `key`.
    const Value* find(std::string_view key) const {
        const std::size_t at = slot_of(key);
        return at == none ? nullptr : &slots_[at].value;
    }

    // Room for one more value, so that the insert after it cannot fail.
    void make_room() {
        if ((count_ + 1) * 2 > slots_.size()) grow();
    }

    // The value must name a text that no held value names.
    void insert(Value value) {
        make_room();
        // Hashed before the value moves into its slot.
        const std::size_t hash = hash_of(KeyOf()(value));
        place(hash, std::move(value));
        ++count_;
    }

    void erase(std::string_view key) {
        std::size_t gap = slot_of(key);
        if (gap == none) return;
        // The values after it in its run move back over the gap when their home slot does
        // not lie between the gap and where they are, so that no search stops short.
        for (std::size_t at = next(gap); slots_[at].used; at = next(at)) {
            const std::size_t home = slots_[at].hash & mask();
            const bool in_place = gap < at ? gap < home && home <= at : gap < home || home <= at;
            if (!in_place) {
                slots_[gap] = std::move(slots_[at]);
                gap = at;
            }
        }
        slots_[gap] = slot();
        --count_;
    }

    // Lets go of the slots' block too.
    void clear() {
        std::vector<slot>().swap(slots_);
        count_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    struct slot {
        std::size_t hash = 0;
        bool used = false;
        Value value{};
    };
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    static std::size_t hash_of(std::string_view key) { return Hash()(key); }
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t next(std::size_t at) const { return (at + 1) & mask(); }

    std::size_t slot_of(std::string_view key) const {
        if (slots_.empty()) return none;
        const std::size_t hash = hash_of(key);
        for (std::size_t at = hash & mask(); slots_[at].used; at = next(at)) {
            if (slots_[at].hash == hash && KeyOf()(slots_[at].value) == key) return at;
        }
        return none;
    }

    void place(std::size_t hash, Value value) {
        std::size_t at = hash & mask();
        while (slots_[at].used) at = next(at);
        slots_[at] = slot{hash, true, std::move(value)};
    }

    // Twice the slots (a power of two), every value placed again.
    void grow() {
        std::vector<slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (slot& s : old) {
            if (s.used) place(s.hash, std::move(s.value));
        }
    }

    std::vector<slot> slots_;  // empty, or a power of two
    std::size_t count_ = 0;
};

}  // namespace cue
