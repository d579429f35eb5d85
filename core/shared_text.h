// A text that many records hold at once, such as the album or the audio file's folder that
// every track of a sheet names: one block, whose copies cost a count rather than a block
// of their own. Never changed once made; empty takes no block at all.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace cue {

class shared_text {
public:
    shared_text() noexcept = default;
    // A block exactly as large as the text, as a cache counts what it holds.
    shared_text(std::string_view text)  // NOLINT: a text converts like a std::string
        : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}
    shared_text(const std::string& text) : shared_text(std::string_view(text)) {}
    shared_text(const char* text) : shared_text(view_of(text)) {}
    shared_text(std::nullptr_t) = delete;

    // Of a temporary, a copy: a reference would outlive the block.
    const std::string& str() const& noexcept { return text_ ? *text_ : empty_text(); }
    std::string str() const&& { return text_ ? *text_ : std::string(); }
    operator const std::string&() const& noexcept { return str(); }
    operator std::string() const&& { return text_ ? *text_ : std::string(); }
    operator std::string_view() const& noexcept { return str(); }
    operator std::string_view() const&& = delete;
    bool empty() const noexcept { return !text_; }
    std::size_t size() const noexcept { return text_ ? text_->size() : 0; }
    const char* c_str() const& noexcept { return str().c_str(); }
    const char* c_str() const&& = delete;

    // What tells two copies of one text from two equal texts: the block they share.
    const void* block() const noexcept { return text_.get(); }
    // The heap bytes of the block beside the text's own: the shared record and the string.
    static constexpr std::size_t block_record_bytes =
        3 * sizeof(void*) + sizeof(std::string);

    // Friends found only beside a shared_text, so that they take no part in comparing or
    // joining other texts.
    friend bool operator==(const shared_text& a, const shared_text& b) {
        return a.block() == b.block() || a.str() == b.str();
    }
    friend bool operator==(const shared_text& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const std::string& a, const shared_text& b) { return a == b.str(); }
    friend bool operator==(const shared_text& a, std::string_view b) {
        return std::string_view(a.str()) == b;
    }
    friend bool operator==(std::string_view a, const shared_text& b) {
        return a == std::string_view(b.str());
    }
    friend bool operator==(const shared_text& a, const char* b) {
        return std::string_view(a.str()) == view_of(b);
    }
    friend bool operator==(const char* a, const shared_text& b) { return b == a; }
    friend bool operator!=(const shared_text& a, const shared_text& b) { return !(a == b); }
    friend bool operator!=(const shared_text& a, const std::string& b) { return !(a == b); }
    friend bool operator!=(const std::string& a, const shared_text& b) { return !(a == b); }
    friend bool operator!=(const shared_text& a, std::string_view b) { return !(a == b); }
    friend bool operator!=(std::string_view a, const shared_text& b) { return !(a == b); }
    friend bool operator!=(const shared_text& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const shared_text& b) { return !(a == b); }

    friend std::ostream& operator<<(std::ostream& out, const shared_text& text) {
        return out << text.str();
    }

    friend std::string operator+(const shared_text& a, const shared_text& b) {
        return a.str() + b.str();
    }
    friend std::string operator+(const std::string& a, const shared_text& b) {
        return a + b.str();
    }
    friend std::string operator+(const shared_text& a, const std::string& b) {
        return a.str() + b;
    }
    friend std::string operator+(const char* a, const shared_text& b) { return a + b.str(); }
    friend std::string operator+(const shared_text& a, const char* b) { return a.str() + b; }

private:
    static std::string_view view_of(const char* text) noexcept {
        return text ? std::string_view(text) : std::string_view();
    }
    static const std::string& empty_text() noexcept {
        static const std::string none;
        return none;
    }
    std::shared_ptr<const std::string> text_;
};

}  // namespace cue
