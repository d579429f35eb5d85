// Replacements for the process's file functions that make a track address behave like
// the sheet file it belongs to: C:\m\a.cue,3 has the attributes of C:\m\a.cue and opens it.
// A name that is a file of its own is that file, and only an open that reads a file that
// is there is given the sheet: one that could write, delete or create keeps the name.
// Each has the signature of the function it replaces and reaches the real one through its
// trampoline; results and the thread's last-error value are the real function's.
#pragma once

#include <windows.h>

namespace cue {

extern const decltype(&::CreateFileA) trampoline_CreateFileA;
extern const decltype(&::CreateFileW) trampoline_CreateFileW;
extern const decltype(&::GetFileAttributesA) trampoline_GetFileAttributesA;
extern const decltype(&::GetFileAttributesW) trampoline_GetFileAttributesW;

HANDLE WINAPI hooked_CreateFileA(LPCSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                 DWORD flags, HANDLE template_file);
HANDLE WINAPI hooked_CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                 DWORD flags, HANDLE template_file);
DWORD WINAPI hooked_GetFileAttributesA(LPCSTR name);
DWORD WINAPI hooked_GetFileAttributesW(LPCWSTR name);

}  // namespace cue
