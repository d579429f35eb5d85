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

bool worker_thread::post(std::function<void()> job) noexcept {
    bool start = false;
    bool wake = false;
    HANDLE ended = nullptr;
    {
        exclusive hold(lock_);
        try {
            jobs_.push_back(std::move(job));
        } catch (...) {
            return false;
        }
        if (!running_) {
            running_ = true;
            start = true;
            ended = std::exchange(thread_, nullptr);
        } else if (waiting_) {
            waiting_ = false;
            wake = true;
        }
    }
    if (wake) WakeConditionVariable(&work_);
    if (!start) return true;
    if (ended) CloseHandle(ended);
    // Only this thread touches library_ until the new thread has started and read it.
    library_ = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&worker_thread::run), &library_);
    HANDLE thread = CreateThread(nullptr, 0, &worker_thread::run, this, 0, nullptr);
    if (!thread) {
        trace("no thread for background work: its jobs are dropped");
        if (library_) FreeLibrary(library_);
        std::deque<std::function<void()>> dropped;
        exclusive hold(lock_);
        dropped.swap(jobs_);
        running_ = false;
        return false;
    }
    exclusive hold(lock_);
    thread_ = thread;
    return true;
}

void worker_thread::stop(DWORD wait_ms) noexcept {
    std::deque<std::function<void()>> dropped;
    HANDLE thread = nullptr;
    bool wake = false;
    {
        exclusive hold(lock_);
        thread = std::exchange(thread_, nullptr);
        if (running_) {
            stopping_ = true;
            dropped.swap(jobs_);
            wake = std::exchange(waiting_, false);
        }
    }
    if (wake) WakeConditionVariable(&work_);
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
    std::deque<std::function<void()>> dropped;
    exclusive hold(lock_);
    while (!stopping_) {
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            ReleaseSRWLockExclusive(&lock_);
            guarded_call("background job", [&job] { job(); });
            job = nullptr;
            AcquireSRWLockExclusive(&lock_);
            continue;
        }
        waiting_ = true;
        const bool woken = SleepConditionVariableSRW(&work_, &lock_, idle_ms_, 0);
        waiting_ = false;
        if (!woken && jobs_.empty()) break;
    }
    stopping_ = false;
    running_ = false;
    dropped.swap(jobs_);
}

}  // namespace cue
