// A text the records of a sheet share: equal by its letters whatever its block, and never a
// reference into a block that a temporary takes away with it.
#include "core/shared_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// The comparisons and joins stay beside shared texts: in the records' own namespace, texts of
// other kinds still compare and join as the standard library has them.
namespace cue::joining {
template <typename A, typename B, typename = void>
struct joins : std::false_type {};
template <typename A, typename B>
struct joins<A, B, std::void_t<decltype(std::declval<A>() + std::declval<B>())>>
    : std::true_type {};
static_assert(!joins<std::string, std::string_view>::value);
static_assert(joins<std::string, shared_text>::value);
}  // namespace cue::joining

namespace {

// A temporary's text is a copy; neither a view nor a pointer into its block can be had.
static_assert(std::is_same_v<decltype(std::declval<cue::shared_text>().str()), std::string>);
static_assert(std::is_same_v<decltype(std::declval<const cue::shared_text&>().str()),
                             const std::string&>);
static_assert(std::is_same_v<decltype(std::declval<const cue::shared_text>().str()), std::string>);
static_assert(!std::is_convertible_v<cue::shared_text, std::string_view>);
static_assert(!std::is_convertible_v<const cue::shared_text, std::string_view>);
static_assert(std::is_convertible_v<const cue::shared_text&, std::string_view>);
// A null pointer is no text.
static_assert(!std::is_constructible_v<cue::shared_text, std::nullptr_t>);

cue::shared_text album() { return std::string(40, 'a'); }

TEST(shared_text, copies_share_one_block_and_equal_texts_compare_equal) {
    const cue::shared_text one = album();
    const cue::shared_text copy = one;
    const cue::shared_text other = album();
    EXPECT_EQ(copy.block(), one.block());
    EXPECT_NE(other.block(), one.block());
    EXPECT_TRUE(other == one);
    EXPECT_TRUE(one == std::string(40, 'a'));
    EXPECT_TRUE(one == std::string_view(std::string(40, 'a')));
    EXPECT_TRUE(one != "a");
    const char* no_text = nullptr;
    EXPECT_TRUE(cue::shared_text(no_text).empty());
    EXPECT_TRUE(cue::shared_text() == no_text);
    EXPECT_EQ(one.str().capacity(), one.size()) << "no room to spare in the block";

    const cue::shared_text none = "";
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.block(), nullptr);
    EXPECT_TRUE(none == cue::shared_text());

    // A temporary's text outlives it.
    const std::string& kept = album().str();
    EXPECT_EQ(kept, std::string(40, 'a'));
}

}  // namespace
