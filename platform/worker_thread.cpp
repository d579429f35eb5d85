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

bool worker_thread::wake() noexcept {
    HANDLE ended = nullptr;
    {
        exclusive hold(lock_);
        due_ = true;
        if (running_) {
            if (std::exchange(waiting_, false)) WakeConditionVariable(&woken_);
            return true;
        }
        running_ = true;
        ended = std::exchange(thread_, nullptr);
    }
    if (ended) CloseHandle(ended);
    // Only this thread touches library_ until the new thread has started and read it. The
    // thread starts suspended, so that a stop finds its handle from the start.
    library_ = nullptr;
    HANDLE thread = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&worker_thread::run), &library_)) {
        thread = CreateThread(nullptr, 0, &worker_thread::run, this, CREATE_SUSPENDED, nullptr);
        if (!thread) FreeLibrary(library_);
    }
    if (!thread) {
        trace("no thread for background work");
        exclusive hold(lock_);
        running_ = false;
        stopping_ = false;
        return false;
    }
    // Resumed under the lock, so that no stop or later start closes the handle first.
    exclusive hold(lock_);
    thread_ = thread;
    ResumeThread(thread);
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
    auto* self = static_cast<worker_thread*>(worker);
    HMODULE library = self->library_;
    self->serve();
    // Nothing of the library is touched after this: the last reference may go with it.
    if (library) FreeLibraryAndExitThread(library, 0);
    return 0;
}

void worker_thread::serve() {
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
}

}  // namespace cue
