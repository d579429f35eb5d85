// The one way the plug-in tells its user something: a message box captioned "Quorvel"
// with a text of the library's string table.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace cue {

// Shows message `id`, its %1 to %9 replaced by `fields` (texts in the ANSI code page; a
// field not given is left out), over `owner` with `buttons` (MB_OK, MB_RETRYCANCEL...).
// Returns the button pressed, or 0 when the text is missing or the box could not be shown.
int show_message(HWND owner, unsigned id, UINT buttons,
                 std::initializer_list<std::string> fields = {});

}  // namespace cue
