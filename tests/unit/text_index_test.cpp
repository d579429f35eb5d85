// The open-addressing index under hashes that collide on purpose: every value in one run,
// runs that wrap past the last slot, and runs that overlap. Values entered, erased and
// cleared at random are found exactly while they are held.
#include "core/text_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace {

struct own_text {
    std::string_view operator()(const std::string& value) const { return value; }
};

struct all_in_one_run {
    std::size_t operator()(std::string_view) const { return 0; }
};
struct from_the_last_slot {  // every run starts at the last slot and wraps
    std::size_t operator()(std::string_view) const { return static_cast<std::size_t>(-1); }
};
struct by_last_letter {  // a few overlapping runs, some across the end
    std::size_t operator()(std::string_view key) const {
        return static_cast<std::size_t>(-1) - static_cast<unsigned char>(key.back()) % 5;
    }
};

template <class Hash>
void found_exactly_while_held(const char* name) {
    cue::text_index<std::string, own_text, Hash> index;
    std::set<std::string> held;
    std::mt19937 random(11);
    const auto key = [](unsigned n) { return "sheet " + std::to_string(n); };
    for (int step = 0; step < 4000; ++step) {
        const std::string k = key(random() % 40);
        const unsigned what = random() % 100;
        if (what < 50) {
            if (!index.find(k)) index.insert(k);
            held.insert(k);
        } else if (what < 98) {
            index.erase(k);
            held.erase(k);
        } else {
            index.clear();
            held.clear();
        }
        ASSERT_EQ(index.size(), held.size()) << name << " at " << step;
        for (unsigned n = 0; n < 40; ++n) {
            const std::string* found = index.find(key(n));
            ASSERT_EQ(found != nullptr, held.count(key(n)) == 1)
                << name << ": " << key(n) << " at " << step;
            if (found) {
                ASSERT_EQ(*found, key(n)) << name;
            }
        }
    }
}

TEST(text_index, values_are_found_exactly_however_their_hashes_collide) {
    found_exactly_while_held<all_in_one_run>("one run");
    found_exactly_while_held<from_the_last_slot>("wrapping run");
    found_exactly_while_held<by_last_letter>("overlapping runs");
    found_exactly_while_held<std::hash<std::string_view>>("the usual hash");
}

}  // namespace
