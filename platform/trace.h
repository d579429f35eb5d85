// The plug-in's one trace channel: lines for a debugger or a debug-output viewer such as
// DebugView, each beginning with "quorvel: ". Nothing is kept or written to a file.
#pragma once

namespace cue {

// Sends one line. Safe on any thread and when memory has run out; a long text is cut.
void trace(const char* text) noexcept;

// Sends "<where> failed: <what the exception says>". Only inside a catch block.
void trace_failure(const char* where) noexcept;

}  // namespace cue
