// Conversions between the system's ANSI code page, which every narrow text of the player
// uses, and UTF-16.
#pragma once

#include <string>

namespace cue {

std::wstring to_wide(const std::string& text);
std::string to_narrow(const std::wstring& text);
std::string to_narrow(const std::u16string& text);
std::string upper_case(std::string text);
// A character the code page cannot hold becomes its default character.
std::string utf8_to_ansi(const std::string& text);
std::string ansi_to_utf8(const std::string& text);

}  // namespace cue
