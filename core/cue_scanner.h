// The lexical rules of CUE text: words, quoted values, numbers and times, read from a
// cursor over the sheet's bytes. A line ends with LF (a CR before it is white space), so
// CR LF and LF sheets read alike everywhere. Every rule here consumes at least what it
// looks at and never reads past the end, so any input is read in linear time. Texts come
// back as views into the bytes scanned: nothing is copied until a caller keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cue {

// White space by one table look-up: the scanner asks it of nearly every byte.
struct cue_space_table {
    bool space[256] = {};
    constexpr cue_space_table() {
        for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
            space[static_cast<unsigned char>(c)] = true;
        }
    }
};
inline constexpr cue_space_table cue_spaces;

inline bool is_cue_space(char c) { return cue_spaces.space[static_cast<unsigned char>(c)]; }

class cue_scanner {
public:
    cue_scanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool at_end() const { return p_ == end_; }
    const char* position() const { return p_; }

    // White space, line ends included. Both are asked at every statement: inline.
    void skip_space() {
        while (p_ != end_ && is_cue_space(*p_)) ++p_;
    }
    // The characters up to the next white space.
    std::string_view read_word() {
        const char* start = p_;
        while (p_ != end_ && !is_cue_space(*p_)) ++p_;
        return std::string_view(start, static_cast<std::size_t>(p_ - start));
    }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    // Past n characters of the input; there are as many.
    void skip(std::size_t n) { p_ += n; }
    // A word after spaces and tabs of the same line; empty at the line's end.
    std::string_view read_word_in_line();
    // Everything up to and including the next line end. Most statements are read up to
    // their line end or a CR before it: those are passed here, without a search.
    void discard_line() {
        if (p_ != end_ && *p_ == '\n') {
            ++p_;
        } else if (end_ - p_ >= 2 && p_[0] == '\r' && p_[1] == '\n') {
            p_ += 2;
        } else {
            find_line_end();
        }
    }

    // A double-quoted value; there is no escape. An unquoted value is empty (its first
    // character is consumed); an unclosed one ends with its line, or is empty when the
    // input ends first.
    std::string_view read_quoted_value();
    // A run of decimal digits after white space; 0 when none starts there (the character
    // seen is consumed).
    int read_track_number();
    // An integer as a stream extracts one: white space, a sign, digits. False when none
    // can be read, or when it does not fit; the caller then treats the input as ended.
    bool read_integer(int& value);
    // The value of a REM line: quoted as read_quoted_value reads it, or else the rest of
    // the line without its surrounding white space.
    std::string_view read_remark_value();
    // mm:ss:ff after spaces and tabs, in CD frames. A part without digits counts 0; a
    // missing colon ends the time, the parts not reached count 0. No range is enforced.
    std::uint64_t read_cue_time();

private:
    long long read_digits();
    void find_line_end();

    const char* p_;
    const char* end_;
};

// The word equals the keyword, written in upper-case letters A to Z only, in any case of
// its letters. Clearing the case bit maps only 'A' to 'Z' and 'a' to 'z' onto those letters.
inline bool is_keyword(std::string_view word, std::string_view upper_keyword) {
    if (word.size() != upper_keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((word[i] & ~0x20) != upper_keyword[i]) return false;
    }
    return true;
}

}  // namespace cue
