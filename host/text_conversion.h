// Conversions between the system's ANSI code page, which every narrow text of the player
// uses, and UTF-16.
#pragma once

#include <string>

namespace cue {

std::wstring to_wide(const std::string& text);
std::string to_narrow(const std::wstring& text);
std::string to_narrow(const std::u16string& text);
std::string upper_case(std::string text);

}  // namespace cue
