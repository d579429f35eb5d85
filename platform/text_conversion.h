// Conversions between the system's ANSI code page, which every narrow text of the player
// uses, and UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cue {

std::wstring to_wide(const std::string& text);
std::string to_narrow(const std::wstring& text);
std::string to_narrow(const std::u16string& text);
std::string upper_case(std::string text);
// A character the code page cannot hold becomes its default character.
std::string utf8_to_ansi(std::string_view text);
std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const std::wstring& text);
// None when the code page cannot hold every character as it is (no default character,
// no nearest look-alike).
std::optional<std::string> to_narrow_exactly(const std::wstring& text);

}  // namespace cue
