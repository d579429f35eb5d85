/*
 * Wraps one process-wide exclusive lock in a scope guard: construction waits for it, destruction
 * releases it.
 */
#include "plugin/playback_lock.h"

#include <windows.h>

namespace cue {

namespace {
SRWLOCK lock = SRWLOCK_INIT;
}  // namespace

playback_guard::playback_guard() { AcquireSRWLockExclusive(&lock); }
playback_guard::~playback_guard() { ReleaseSRWLockExclusive(&lock); }

}  // namespace cue
