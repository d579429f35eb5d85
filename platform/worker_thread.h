// A thread of the library's own that does one kind of work whenever it is woken, so that
// whoever wakes it never waits for that work. `work` runs once after any number of wakes
// that came while the thread was busy or asleep, and is to take whatever has piled up.
// The thread starts at the first wake and ends after idle_ms without one. While it runs
// it holds a reference to the library, so a FreeLibrary leaves the code in place until the
// thread is gone. No lock of the worker's is held while the work runs; work that throws is
// traced, and the next wake runs it again.
#pragma once

#include <windows.h>

namespace cue {

class worker_thread {
public:
    worker_thread(void (*work)(), DWORD idle_ms) : work_(work), idle_ms_(idle_ms) {}
    // Only once no thread runs: a worker of the library's lives as long as the library,
    // which its thread holds; any other is stopped first.
    ~worker_thread();
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Has the work run soon, starting the thread when none runs. False when no thread
    // could be started (the work is then the caller's to do); the next wake tries again.
    // Never called under the loader lock (DllMain, a TLS callback): a start takes it.
    bool wake() noexcept;

    // Ends the thread, after the work it is doing, waiting up to wait_ms for that. A wake
    // that comes meanwhile is kept for the next thread. Never called from the work, from
    // DllMain or with a lock held that the work takes.
    void stop(DWORD wait_ms) noexcept;

private:
    static DWORD WINAPI run(void* worker);
    // Runs the work until stopped or idle; the library reference the thread holds.
    HMODULE serve();

    void (*const work_)();
    const DWORD idle_ms_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE woken_ = CONDITION_VARIABLE_INIT;
    HANDLE thread_ = nullptr;    // the last thread started, until stop or the next start
    HMODULE library_ = nullptr;  // the reference the waking thread hands the new one
    bool due_ = false;           // woken since the work last began
    bool running_ = false;
    bool waiting_ = false;
    bool stopping_ = false;
};

}  // namespace cue
