#include "plugin/playback_lock.h"

#include <windows.h>

namespace cue {

namespace {
CRITICAL_SECTION lock;
bool lock_exists = false;
}  // namespace

void create_playback_lock() {
    if (lock_exists) return;
    InitializeCriticalSection(&lock);
    lock_exists = true;
}

void delete_playback_lock() {
    if (!lock_exists) return;
    lock_exists = false;
    DeleteCriticalSection(&lock);
}

playback_guard::playback_guard() { EnterCriticalSection(&lock); }
playback_guard::~playback_guard() { LeaveCriticalSection(&lock); }

}  // namespace cue
