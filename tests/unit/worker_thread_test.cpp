// The thread of ours that does background work: it runs the work on a thread of its own,
// once for any number of wakes, ends when idle and starts again at the next wake, and a
// stop waits for the work under way.
#include "platform/worker_thread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// What the work saw. Each run waits for `release`, which a test sets when it has looked.
struct work_log {
    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
    HANDLE started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};
work_log* log_of_work = nullptr;

void logged_work() {
    log_of_work->thread = GetCurrentThreadId();
    ++log_of_work->runs;
    SetEvent(log_of_work->started);
    WaitForSingleObject(log_of_work->release, 10000);
}

template <class Condition>
bool within(DWORD ms, Condition condition) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(5);
    }
    return true;
}

// Whether the thread of that id has ended, within a while.
bool ended(DWORD id) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!thread) return true;
    const bool done = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return done;
}

class worker_thread : public ::testing::Test {
protected:
    void SetUp() override { log_of_work = &log; }
    void TearDown() override {
        SetEvent(log.release);
        log_of_work = nullptr;
        CloseHandle(log.started);
        CloseHandle(log.release);
    }
    work_log log;
};

TEST_F(worker_thread, wakes_during_the_work_run_it_once_more_and_an_idle_thread_ends) {
    cue::worker_thread worker(&logged_work, 100);
    ASSERT_TRUE(worker.wake());
    ASSERT_EQ(WaitForSingleObject(log.started, 5000), WAIT_OBJECT_0);
    EXPECT_NE(log.thread.load(), GetCurrentThreadId());
    const DWORD first = log.thread;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(worker.wake());
    SetEvent(log.release);
    EXPECT_TRUE(within(5000, [&] { return log.runs == 2; }));
    EXPECT_TRUE(ended(first)) << "idle for longer than its 100 ms";
    EXPECT_EQ(log.runs, 2) << "three wakes during one run make one more run";

    ASSERT_TRUE(worker.wake());
    EXPECT_TRUE(within(5000, [&] { return log.runs == 3; })) << "a new thread";
    worker.stop(INFINITE);
}

TEST_F(worker_thread, a_stop_waits_for_the_work_under_way_and_a_later_wake_starts_a_new_thread) {
    cue::worker_thread worker(&logged_work, 10000);
    worker.stop(INFINITE);  // nothing started: nothing to wait for
    ASSERT_TRUE(worker.wake());
    ASSERT_EQ(WaitForSingleObject(log.started, 5000), WAIT_OBJECT_0);
    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        worker.stop(INFINITE);
        stopped = true;
    });
    Sleep(200);
    EXPECT_FALSE(stopped) << "returned while the work ran";
    EXPECT_TRUE(worker.wake());
    SetEvent(log.release);
    stopping.join();
    EXPECT_TRUE(ended(log.thread));
    EXPECT_EQ(log.runs, 1) << "the stopping thread ran the work again";

    ASSERT_TRUE(worker.wake());
    EXPECT_TRUE(within(5000, [&] { return log.runs == 2; })) << "a new thread";
    worker.stop(INFINITE);
}

}  // namespace
