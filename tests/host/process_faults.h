// A fault on any thread of a test process fails it at once. Left to Wine's debugger,
// faults on several threads together can end the process with exit code 0, which CTest
// reads as a pass.
#pragma once

#include <windows.h>

#include <cstdio>

namespace test {

inline LONG WINAPI fail_the_process(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    std::fprintf(stderr, "fault %08lX at %p\n", record.ExceptionCode, record.ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

inline void fail_on_any_fault() { SetUnhandledExceptionFilter(fail_the_process); }

}  // namespace test
