// The player's output module, playing into memory. What a plug-in writes waits in a
// bounded buffer, as in a sound card's; the player's clock moves it on (`advance`), and
// what has been played is kept, so a test can tell which frames reached the listener.
// Flush drops what waits and restarts the clock at the given time, as a real output does.
// Its clock counts whole frames at any rate, as a sound card's does.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/winamp_sdk.h"

namespace host {

struct output_state {
    std::mutex mutex;
    bool open = false;
    int opens = 0;
    int sample_rate = 0;
    int channels = 0;
    int bits_per_sample = 0;
    std::vector<char> waiting;  // written, not yet played
    std::vector<char> played;   // every byte played since the last Open
    std::vector<std::vector<char>> earlier;  // what was played in the last earlier openings
    long long carry = 0;  // of the frames the clock owes: ms * rate not yet a whole frame
    long long played_since_flush = 0;
    int flushed_at = 0;  // ms the clock restarted at
    std::vector<int> flushes;
    int volume = -1;
    int pan = 0;
    bool paused = false;
    std::size_t capacity = 8192;
};

// The record, with the given description ("N.O.P." makes it the kind of output that the
// plug-in wraps with its own).
Out_Module& memory_output(const char* description = "Memory output");
output_state& memory_output_state();

// Plays up to `ms` of what waits; returns the ms actually played.
int advance_output(int ms);

// The indexes of the fixture frames played since the last Open, in order.
std::vector<std::uint32_t> frames_heard();
// The same for the last few openings, the current one last.
std::vector<std::vector<std::uint32_t>> frames_heard_by_opening();

}  // namespace host
