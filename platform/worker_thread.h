// A thread of the library's own that runs the jobs posted to it one after another, so that
// whoever posts never waits for them. It starts at the first post and ends after idle_ms
// without work. While it runs it holds a reference to the library, so a FreeLibrary leaves
// the code in place until the thread is gone. No lock of the worker's is held while a job
// runs; a job that throws is traced and the next one runs.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

namespace cue {

class worker_thread {
public:
    explicit worker_thread(DWORD idle_ms) : idle_ms_(idle_ms) {}
    ~worker_thread();
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Queues the job, starting the thread when none runs. False when the job could not be
    // queued or the thread not started: the job is dropped.
    bool post(std::function<void()> job) noexcept;

    // Drops the jobs not begun and waits up to wait_ms for the thread to end, after the job
    // it is running. Jobs posted until the thread has ended are dropped too. Never called
    // from a job, from DllMain or with a lock held that a job takes.
    void stop(DWORD wait_ms) noexcept;

private:
    static DWORD WINAPI run(void* worker);
    void serve();

    const DWORD idle_ms_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;
    std::deque<std::function<void()>> jobs_;
    HANDLE thread_ = nullptr;   // the last thread started, until stop or the next start
    HMODULE library_ = nullptr;  // the reference the running thread holds
    bool running_ = false;
    bool waiting_ = false;
    bool stopping_ = false;
};

}  // namespace cue
