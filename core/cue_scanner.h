// The lexical rules of CUE text: words, quoted values, numbers and times, read from a
// cursor over the sheet's bytes. A line ends with LF (a CR before it is white space), so
// CR LF and LF sheets read alike everywhere. Every rule here consumes at least what it
// looks at and never reads past the end, so any input is read in linear time. Texts come
// back as views into the bytes scanned: nothing is copied until a caller keeps it.
//
// The reader asks these rules of every line: they are inline, so that the cursor stays in
// a register, and they search eight bytes at a time (see byte_words.h).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_words.h"

namespace cue {

// White space by one table look-up.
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

namespace scan {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline std::string_view between(const char* begin, const char* end) {
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The first LF or double quote from p on, or end.
inline const char* line_end_or_quote(const char* p, const char* end) {
    while (end - p >= 8) {
        const words::word w = words::load(p);
        const words::word found = words::bytes_equal(w, '\n') | words::bytes_equal(w, '"');
        if (found) return p + words::first_marked(found);
        p += 8;
    }
    while (p != end && *p != '\n' && *p != '"') ++p;
    return p;
}

// The first LF from p on, or end.
inline const char* line_end(const char* p, const char* end) {
    while (end - p >= 8) {
        const words::word found = words::bytes_equal(words::load(p), '\n');
        if (found) return p + words::first_marked(found);
        p += 8;
    }
    while (p != end && *p != '\n') ++p;
    return p;
}

}  // namespace scan

class cue_scanner {
public:
    cue_scanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool at_end() const { return p_ == end_; }
    const char* position() const { return p_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    // Past n characters of the input; there are as many.
    void skip(std::size_t n) { p_ += n; }

    // White space, line ends included. A byte at a time: the runs are short, mostly an
    // indent or a single space.
    void skip_space() {
        while (p_ != end_ && is_cue_space(*p_)) ++p_;
    }
    // The characters up to the next white space.
    std::string_view read_word() {
        const char* start = p_;
        while (p_ != end_ && !is_cue_space(*p_)) ++p_;
        return scan::between(start, p_);
    }
    // Spaces and tabs of the same line.
    void skip_blanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    }
    // Everything up to and including the next line end.
    void discard_line() {
        p_ = scan::line_end(p_, end_);
        if (p_ != end_) ++p_;
    }

    // A double-quoted value; there is no escape. An unquoted value is empty (its first
    // character is consumed); an unclosed one ends with its line, or is empty when the
    // input ends first.
    std::string_view read_quoted_value() {
        skip_space();
        if (p_ == end_ || *p_++ != '"') return {};
        const char* start = p_;
        const char* stop = scan::line_end_or_quote(start, end_);
        if (stop == end_) {
            p_ = end_;
            return {};
        }
        if (*stop == '"') {
            p_ = stop + 1;
            return scan::between(start, stop);
        }
        p_ = stop;
        if (stop != start && stop[-1] == '\r') --stop;  // the CR of a CR LF line end
        return scan::between(start, stop);
    }
    // A run of decimal digits after white space; 0 when none starts there (the character
    // seen is consumed).
    int read_track_number() {
        skip_space();
        if (p_ == end_) return 0;
        if (!scan::is_digit(*p_)) {
            ++p_;
            return 0;
        }
        const long long value = read_digits();
        return value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    // An integer as a stream extracts one: white space, a sign, digits. False when none
    // can be read, or when it does not fit; the caller then treats the input as ended.
    bool read_integer(int& value) {
        skip_space();
        const char* start = p_;
        bool negative = false;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
        if (p_ == end_ || !scan::is_digit(*p_)) {
            p_ = start;
            return false;
        }
        const long long magnitude = read_digits();
        const long long signed_value = negative ? -magnitude : magnitude;
        if (signed_value > INT_MAX || signed_value < INT_MIN) return false;
        value = static_cast<int>(signed_value);
        return true;
    }
    // The value of a REM line: quoted as read_quoted_value reads it, or else the rest of
    // the line without its surrounding white space.
    std::string_view read_remark_value() {
        skip_blanks();
        if (p_ != end_ && *p_ == '"') return read_quoted_value();
        if (p_ == end_) return {};
        const char* start = p_;
        p_ = scan::line_end(p_, end_);
        const char* stop = p_;
        while (stop != start && is_cue_space(stop[-1])) --stop;
        return scan::between(start, stop);
    }
    // mm:ss:ff after spaces and tabs, in CD frames. A part without digits counts 0; a
    // missing colon ends the time, the parts not reached count 0. No range is enforced.
    std::uint64_t read_cue_time() {
        skip_blanks();
        // Nearly every time is written mm:ss:ff, two digits each: read at once.
        const std::ptrdiff_t left = end_ - p_;
        if (left >= 8 && p_[2] == ':' && p_[5] == ':' && (left == 8 || !scan::is_digit(p_[8]))) {
            const unsigned m = two_digits(p_);
            const unsigned s = two_digits(p_ + 3);
            const unsigned f = two_digits(p_ + 6);
            if ((m | s | f) < 100) {
                p_ += 8;
                return (std::uint64_t{m} * 60 + s) * 75 + f;
            }
        }
        return read_cue_time_in_parts();
    }

private:
    long long read_digits() {
        long long value = 0;
        for (; p_ != end_ && scan::is_digit(*p_); ++p_) {
            if (value <= INT_MAX) value = value * 10 + (*p_ - '0');
        }
        return value;
    }
    // Two decimal digits, or 100 or more when they are not both digits.
    static unsigned two_digits(const char* p) {
        const unsigned tens = static_cast<unsigned char>(p[0] - '0');
        const unsigned units = static_cast<unsigned char>(p[1] - '0');
        return tens > 9 || units > 9 ? 100 : tens * 10 + units;
    }
    std::uint64_t read_cue_time_in_parts();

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
