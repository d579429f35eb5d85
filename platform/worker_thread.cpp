#include "platform/worker_thread.h"

#include <utility>

#include "platform/guarded.h"
#include "platform/trace.h"

namespace cue {

namespace {

class exclusive {
public:
    explicit exclusive(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~exclusive() { ReleaseSRWLockExclusive(&lock_); }
    exclusive(const exclusive&) = delete;
    exclusive& operator=(const exclusive&) = delete;

private:
    SRWLOCK& lock_;
};

}  // namespace

worker_thread::~worker_thread() {
    if (thread_) CloseHandle(thread_);
}

// The thread is made under the lock, so that a stop finds it from the moment the worker
// counts as running; it waits for the lock before it does anything of ours.
bool worker_thread::wake() noexcept {
    exclusive hold(lock_);
    due_ = true;
    if (running_) {
        if (std::exchange(waiting_, false)) WakeConditionVariable(&woken_);
        return true;
    }
    if (thread_) CloseHandle(std::exchange(thread_, nullptr));
    stopping_ = false;
    library_ = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&worker_thread::run), &library_)) {
        trace("no reference to the library for a thread of its own");
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, &worker_thread::run, this, 0, nullptr);
    if (!thread) {
        trace("no thread for background work");
        FreeLibrary(library_);
        return false;
    }
    thread_ = thread;
    running_ = true;
    return true;
}

void worker_thread::stop(DWORD wait_ms) noexcept {
    HANDLE thread = nullptr;
    {
        exclusive hold(lock_);
        thread = std::exchange(thread_, nullptr);
        if (running_) {
            stopping_ = true;
            if (std::exchange(waiting_, false)) WakeConditionVariable(&woken_);
        }
    }
    if (!thread) return;
    WaitForSingleObject(thread, wait_ms);
    CloseHandle(thread);
}

DWORD WINAPI worker_thread::run(void* worker) {
    const HMODULE library = static_cast<worker_thread*>(worker)->serve();
    // Nothing of the library is touched after this: the last reference may go with it.
    FreeLibraryAndExitThread(library, 0);
}

HMODULE worker_thread::serve() {
    exclusive hold(lock_);
    while (!stopping_) {
        if (due_) {
            due_ = false;
            ReleaseSRWLockExclusive(&lock_);
            guarded_call("background work", work_);
            AcquireSRWLockExclusive(&lock_);
            continue;
        }
        waiting_ = true;
        const bool woken = SleepConditionVariableSRW(&woken_, &lock_, idle_ms_, 0);
        waiting_ = false;
        if (!woken && !due_) break;
    }
    stopping_ = false;
    running_ = false;
    // Read before the lock goes: a wake after it may start a thread with a new reference.
    return library_;
}

}  // namespace cue
