// The player's visualisation and DSP functions, as it puts them into every input module
// record. They record what reaches them, so tests can check the timestamps a delegate
// passes on and which fixture frames the visualisation was shown. The DSP is off unless a
// test turns on its slow-down effect, which plays every frame twice.
#pragma once

#include <atomic>

#include "platform/winamp_sdk.h"

namespace host {

struct visualisation_log {
    std::atomic<int> sa_pcm_calls{0};
    std::atomic<int> vsa_pcm_calls{0};
    std::atomic<int> last_sa_timestamp{-1};
    std::atomic<int> last_vsa_timestamp{-1};
    std::atomic<int> sa_add_calls{0};
    std::atomic<int> vsa_add_calls{0};
    // Of the fixture frames in the PCM blocks shown (16-bit stereo, silence left out).
    std::atomic<long long> lowest_frame_shown{-1};
    std::atomic<long long> highest_frame_shown{-1};
    std::atomic<bool> dsp_doubles{false};
    std::atomic<int> dsp_calls{0};
};

visualisation_log& visualisation();
// Forgets the frames shown.
void reset_frames_shown();

// Fills the eleven visualisation and DSP fields and SetInfo, as the player does.
void fill_visualisation(In_Module& module);

}  // namespace host
