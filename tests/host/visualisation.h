// The player's visualisation and DSP functions, as it puts them into every input module
// record. They record what reaches them, so tests can check the timestamps a delegate
// passes on.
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
};

visualisation_log& visualisation();

// Fills the eleven visualisation and DSP fields and SetInfo, as the player does.
void fill_visualisation(In_Module& module);

}  // namespace host
