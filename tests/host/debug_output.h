// Reads what the code under test sends to the debug output (OutputDebugString), as a
// debugger or DebugView would: a vectored exception handler sees the debug-print
// exception that OutputDebugString raises, before the system's own handler takes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// One at a time in a process.
class debug_output {
public:
    debug_output();
    ~debug_output();
    debug_output(const debug_output&) = delete;
    debug_output& operator=(const debug_output&) = delete;

    // The narrow lines sent from any thread of the process since this object was made,
    // each as sent (with its line end).
    std::vector<std::string> lines() const;

private:
    static LONG CALLBACK handler(EXCEPTION_POINTERS* exception);

    void* handler_ = nullptr;
};

}  // namespace host
