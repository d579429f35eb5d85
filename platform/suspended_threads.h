// The process's other threads, held still while code they may be running is rewritten.
// Everything that allocates or takes the loader lock happens before the first thread is
// suspended: a suspended thread may hold the heap's lock or the loader's. A thread that
// starts after the list was taken is not held.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cue {

class suspended_threads {
public:
    // Suspends every other thread of the process and reads where each stands.
    suspended_threads();
    // Resumes them, at the instruction pointers set meanwhile.
    ~suspended_threads();
    suspended_threads(const suspended_threads&) = delete;
    suspended_threads& operator=(const suspended_threads&) = delete;

    // False when the list could not be taken, or a thread that still runs could not be
    // suspended or its registers read: then nothing is known about where it stands.
    bool all_held() const { return all_held_; }
    std::size_t count() const { return threads_.size(); }
    std::uint32_t instruction_pointer(std::size_t thread) const;
    // The thread goes on at `at` when it resumes. False when the registers cannot be set.
    bool move(std::size_t thread, std::uint32_t at);

private:
    struct held_thread {
        HANDLE handle;
        bool suspended;
        CONTEXT context;
    };
    std::vector<held_thread> threads_;
    bool all_held_ = true;
};

}  // namespace cue
