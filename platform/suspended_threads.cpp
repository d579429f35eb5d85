/*
 * Lists the process's other threads, opens them all, then suspends them one by one and records
 * their registers. The object's lifetime is the suspension: callers check all_held(), read or move
 * instruction pointers by index, and the destructor lets the threads run again. A failure clears
 * all_held_ but does not stop the loop.
 */
#include "platform/suspended_threads.h"

#include <tlhelp32.h>

namespace cue {

namespace {

constexpr DWORD thread_access =
    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_INFORMATION;

// False when the system gives no list.
bool other_thread_ids(std::vector<DWORD>& ids) {
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more;
         more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
            ids.push_back(entry.th32ThreadID);
        }
        // The call may overwrite dwSize with the bytes it wrote, and the next one needs it set.
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return true;
}

bool has_ended(HANDLE thread) {
    DWORD code = 0;
    // A thread that ended with the code STILL_ACTIVE (259) counts as running, which errs towards
    // all_held() being false.
    return GetExitCodeThread(thread, &code) && code != STILL_ACTIVE;
}

}  // namespace

suspended_threads::suspended_threads() {
    std::vector<DWORD> ids;
    if (!other_thread_ids(ids)) {
        all_held_ = false;
        return;
    }
    threads_.reserve(ids.size());
    for (DWORD id : ids) {
        // A thread that is gone already needs no holding.
        if (HANDLE handle = OpenThread(thread_access, FALSE, id)) {
            threads_.push_back({handle, false, {}});
        }
    }
    for (held_thread& thread : threads_) {
        thread.suspended = SuspendThread(thread.handle) != static_cast<DWORD>(-1);
        if (!thread.suspended) {
            if (!has_ended(thread.handle)) all_held_ = false;
            continue;
        }
        // Suspension is asynchronous; reading the registers waits until it has happened.
        thread.context.ContextFlags = CONTEXT_CONTROL;
        if (!GetThreadContext(thread.handle, &thread.context)) all_held_ = false;
    }
}

suspended_threads::~suspended_threads() {
    for (held_thread& thread : threads_) {
        if (thread.suspended) ResumeThread(thread.handle);
        CloseHandle(thread.handle);
    }
}

std::uint32_t suspended_threads::instruction_pointer(std::size_t thread) const {
    const held_thread& held = threads_[thread];
    // The 0 for a thread not held matches no code: less a function at 0x10001000 it wraps to
    // 0xEFFFF000, far outside the moved bytes.
    return held.suspended ? static_cast<std::uint32_t>(held.context.Eip) : 0;
}

bool suspended_threads::move(std::size_t thread, std::uint32_t at) {
    held_thread& held = threads_[thread];
    if (!held.suspended) return false;
    // Works on a copy, so the recorded pointer changes only once the system has accepted the new
    // one.
    CONTEXT moved = held.context;
    moved.Eip = at;
    if (!SetThreadContext(held.handle, &moved)) return false;
    held.context = moved;
    return true;
}

}  // namespace cue
