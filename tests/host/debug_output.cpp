/*
 * Collects debug-print exceptions in one list shared by the whole process. The constructor empties
 * it before registering the handler, which appends on the raising thread; lines() returns a copy.
 * One mutex guards all three.
 */
#include "debug_output.h"

#include <mutex>

namespace host {

namespace {

// DBG_PRINTEXCEPTION_C: OutputDebugStringA raises it with the length (NUL included) and
// the text.
constexpr DWORD debug_print = 0x40010006;

std::mutex lock;
std::vector<std::string> seen;

}  // namespace

debug_output::debug_output() {
    {
        std::lock_guard<std::mutex> hold(lock);
        seen.clear();
    }
    handler_ = AddVectoredExceptionHandler(1, handler);
}

debug_output::~debug_output() {
    RemoveVectoredExceptionHandler(handler_);
}

std::vector<std::string> debug_output::lines() const {
    std::lock_guard<std::mutex> hold(lock);
    return seen;
}

LONG CALLBACK debug_output::handler(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != debug_print || record.NumberParameters < 2 ||
        !record.ExceptionInformation[1]) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
    // The length counts the NUL: "abc" arrives as 4 and is kept as 3 characters. A length of 0
    // gives an empty line instead of wrapping round.
    const std::string line(reinterpret_cast<const char*>(record.ExceptionInformation[1]),
                           length ? length - 1 : 0);
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(line);
    return EXCEPTION_CONTINUE_SEARCH;  // the system's own handling goes on
}

}  // namespace host
