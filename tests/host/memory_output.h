// The player's output module, playing into memory: what is written is kept, and the
// clock is driven by the bytes written, as a sound card's would be by the bytes played.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/winamp_sdk.h"

namespace host {

struct output_state {
    std::mutex mutex;
    bool open = false;
    int sample_rate = 0;
    int channels = 0;
    int bits_per_sample = 0;
    std::vector<char> written;       // every byte since the last Open
    long long bytes_since_flush = 0;  // drives the clock
    int flushed_at = 0;               // ms the clock restarted at
    int flushes = 0;
    int volume = -1;
    int pan = 0;
    bool paused = false;
};

// The record, with the given description ("N.O.P." makes it the kind of output that the
// plug-in wraps with its own).
Out_Module& memory_output(const char* description = "Memory output");
output_state& memory_output_state();

}  // namespace host
