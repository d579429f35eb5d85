// Installation of the hooks on the process's file functions and its open-file dialog,
// called once by the general purpose plug-in's initialisation. Each failure is reported at
// once in a message box, and installation goes on with the next hook.
#pragma once

namespace cue {

// CreateFileA, CreateFileW, GetFileAttributesA and GetFileAttributesW of kernel32.dll,
// in that order.
void install_file_hooks();

// GetOpenFileNameA of comdlg32.dll, which must be loaded already.
void install_open_dialog_hook();

}  // namespace cue
