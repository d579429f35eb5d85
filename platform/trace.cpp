#include "platform/trace.h"

#include <windows.h>

#include <cstring>
#include <exception>

namespace cue {

namespace {

constexpr char prefix[] = "quorvel: ";

// Appends as much of text as fits, keeping the NUL.
void append(char* line, std::size_t size, const char* text) {
    std::size_t used = std::strlen(line);
    while (*text && used + 1 < size) line[used++] = *text++;
    line[used] = '\0';
}

}  // namespace

void trace(const char* text) noexcept {
    // On the stack: a failure to report is often that memory has run out.
    char line[512] = {};
    append(line, sizeof line, prefix);
    append(line, sizeof line - 1, text ? text : "");  // room for the line end
    append(line, sizeof line, "\n");
    OutputDebugStringA(line);
}

void trace_failure(const char* where) noexcept {
    const char* what = "an exception of an unknown type";
    try {
        throw;
    } catch (const std::exception& failure) {
        what = failure.what();
    } catch (...) {
    }
    char line[480] = {};
    append(line, sizeof line, where);
    append(line, sizeof line, " failed: ");
    append(line, sizeof line, what);
    trace(line);
}

}  // namespace cue
