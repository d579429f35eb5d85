#include "core/cue_scanner.h"

#include <climits>
#include <cstring>

namespace cue {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view between(const char* begin, const char* end) {
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// Two decimal digits.
bool two_digits(const char* p, std::uint64_t& value) {
    if (!is_digit(p[0]) || !is_digit(p[1])) return false;
    value = static_cast<std::uint64_t>((p[0] - '0') * 10 + (p[1] - '0'));
    return true;
}

}  // namespace

std::string_view cue_scanner::read_word_in_line() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    return read_word();
}

void cue_scanner::find_line_end() {
    if (p_ == end_) return;
    const void* line_end = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
    p_ = line_end ? static_cast<const char*>(line_end) + 1 : end_;
}

std::string_view cue_scanner::read_quoted_value() {
    skip_space();
    if (p_ == end_) return {};
    if (*p_++ != '"') return {};
    const char* start = p_;
    const auto left = static_cast<std::size_t>(end_ - start);
    // The closing quote, unless the line ends first.
    const auto* quote = static_cast<const char*>(left ? std::memchr(start, '"', left) : nullptr);
    const char* limit = quote ? quote : end_;
    const auto* line_end = static_cast<const char*>(
        limit != start ? std::memchr(start, '\n', static_cast<std::size_t>(limit - start)) : nullptr);
    if (line_end) {
        p_ = line_end;
        const char* stop = line_end;
        if (stop != start && stop[-1] == '\r') --stop;  // the CR of a CR LF line end
        return between(start, stop);
    }
    if (!quote) {
        p_ = end_;
        return {};
    }
    p_ = quote + 1;
    return between(start, quote);
}

std::string_view cue_scanner::read_remark_value() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    if (p_ != end_ && *p_ == '"') return read_quoted_value();
    const char* start = p_;
    if (p_ == end_) return {};
    const void* line_end = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
    p_ = line_end ? static_cast<const char*>(line_end) : end_;
    const char* stop = p_;
    while (stop != start && is_cue_space(stop[-1])) --stop;
    return between(start, stop);
}

long long cue_scanner::read_digits() {
    long long value = 0;
    for (; p_ != end_ && is_digit(*p_); ++p_) {
        if (value <= INT_MAX) value = value * 10 + (*p_ - '0');
    }
    return value;
}

int cue_scanner::read_track_number() {
    skip_space();
    if (p_ == end_) return 0;
    if (!is_digit(*p_)) {
        ++p_;
        return 0;
    }
    const long long value = read_digits();
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool cue_scanner::read_integer(int& value) {
    skip_space();
    const char* start = p_;
    bool negative = false;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
    if (p_ == end_ || !is_digit(*p_)) {
        p_ = start;
        return false;
    }
    const long long magnitude = read_digits();
    const long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > INT_MAX || signed_value < INT_MIN) return false;
    value = static_cast<int>(signed_value);
    return true;
}

std::uint64_t cue_scanner::read_cue_time() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    // Nearly every time is written mm:ss:ff, two digits each: read at once.
    const auto left = end_ - p_;
    std::uint64_t m = 0, s = 0, f = 0;
    if (left >= 8 && p_[2] == ':' && p_[5] == ':' && two_digits(p_, m) && two_digits(p_ + 3, s) &&
        two_digits(p_ + 6, f) && (left == 8 || !is_digit(p_[8]))) {
        p_ += 8;
        return (m * 60 + s) * 75 + f;
    }
    long long parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        parts[i] = read_digits();
        if (i == 2 || p_ == end_ || *p_ != ':') break;
        ++p_;
    }
    const auto part = [&parts](int i) { return static_cast<std::uint64_t>(parts[i]); };
    return (part(0) * 60 + part(1)) * 75 + part(2);
}

}  // namespace cue
