// The language the plug-in speaks to its user: Russian when the user's Windows shows
// Russian, English otherwise. Decided once, at the first call (the input module's Init),
// so that every dialog and message of the process is in the same language.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

bool russian_user_interface();

// A text of the library's string table in that language, or in English when the Russian
// table has none of its own; empty when the text is missing.
std::wstring ui_text(unsigned id);

// A dialog template of the library in that language; null when it is missing.
const DLGTEMPLATE* dialog_template(int resource);

}  // namespace cue
